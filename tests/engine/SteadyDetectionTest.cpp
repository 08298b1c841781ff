/*
 * Plays scripted desks through playDesk and scores the hits against the taps. With the second
 * argument true, each desk must give one hit per tap and nothing else; with false, the described
 * detector still plays ghosts and tilts. match pairs hits with taps within 15 ms, and quietDesk
 * builds a desk with only taps. The last test drives SteadyDetection directly and checks how its
 * busy floor rises after a small bump, holds through a pause and decays.
 */
#include "engine/SteadyDetection.h"
#include "sensor/platform/DeskActivity.h"
#include "support/DeskPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace bopwell;

namespace
{
// The hits' onsets that fall within 15 ms of a tap, one hit per tap, and those that do not.
struct Matched
{
    int taps = 0;
    int missed = 0;
    int extra = 0;
};

// Greedy pairing: each hit, in order, claims the first unclaimed tap within 15 ms. Two hits near
// one tap therefore count one as extra, and taps left unclaimed count as missed.
Matched match (const PlayedDesk& played)
{
    Matched m;
    m.taps = static_cast<int> (played.tapMs.size());
    std::vector<bool> taken (played.tapMs.size(), false);
    for (const double hit : played.hitMs)
    {
        bool found = false;
        for (size_t i = 0; i < played.tapMs.size() && ! found; ++i)
            if (! taken[i] && std::abs (played.tapMs[i] - hit) <= 15.0)
                taken[i] = found = true;
        m.extra += found ? 0 : 1;
    }
    for (const bool t : taken)
        m.missed += t ? 0 : 1;
    return m;
}

DeskPlay quietDesk (std::vector<DeskTap> taps, double seconds = 6.0)
{
    DeskPlay play;
    play.taps = std::move (taps);
    play.playSeconds = seconds;
    return play;
}
} // namespace

TEST (SteadyDetection, EachDeskGivesOneHitPerTapAndNothingElse)
{
    struct Case
    {
        std::string name;
        DeskPlay play;
        // Unheard, the first keystroke after a quiet desk is a soft tap as far as anyone can tell.
        int firstKeystrokes = 0;
    };
    DeskPlay tiltAlone = quietDesk ({});
    tiltAlone.tilts = { { 1.0, 2.0, { 0.02, 0.0, 0.0 } }, { 3.5, 1.0, { 0.0, -0.05, 0.0 } } };
    DeskPlay tapDuringTilt = quietDesk ({ { 2.0, 0.02 } });
    tapDuringTilt.tilts = { { 1.0, 2.0, { 0.03, 0.0, 0.0 } } };
    DeskPlay typingHeard = quietDesk ({}, 20.0);
    typingHeard.keystrokes = typing (20.0, 3);
    typingHeard.hearsKeys = true;
    DeskPlay firmTapWhileTyping = quietDesk ({ { 5.03, 0.12 } }, 10.0);
    firmTapWhileTyping.keystrokes = typing (10.0, 4);
    DeskPlay firmTapWhileTypingHeard = firmTapWhileTyping;
    firmTapWhileTypingHeard.hearsKeys = true;
    // A light tap a second and a half after the last keystroke: the typing's floor is gone.
    DeskPlay lightTapAfterTyping = quietDesk ({ { 4.0, 0.008 } });
    for (double t = 0.5; t < 2.5; t += 0.15)
        lightTapAfterTyping.keystrokes.push_back ({ t, 0.002 });

    const std::vector<Case> cases {
        { "five taps on a quietly calibrated desk, whose ghosts 64 ms later the described detector plays",
          quietDesk ({ { 0.5 }, { 1.5 }, { 2.5 }, { 3.5 }, { 4.5 } }) },
        { "a roll of even taps 60 ms apart", quietDesk ({ { 1.0, 0.03 }, { 1.06, 0.03 }, { 1.12, 0.03 }, { 1.18, 0.03 } }) },
        { "a soft tap right after a firm one", quietDesk ({ { 1.0, 0.12 }, { 1.07, 0.012 } }) },
        { "tilts alone", tiltAlone },
        { "a tap during a tilt", tapDuringTilt },
        { "typing alone, its keys heard", typingHeard },
        { "a firm tap inside a burst of typing", firmTapWhileTyping, 1 },
        { "a firm tap inside a burst of typing, its keys heard", firmTapWhileTypingHeard },
        { "a light tap a second and a half after typing stops", lightTapAfterTyping, 1 },
    };
    // The desk must calibrate before its hits mean anything. After that, no tap may be missed, and
    // extra hits are allowed only up to firstKeystrokes.
    for (const auto& c : cases)
    {
        const auto played = playDesk (c.play, true);
        ASSERT_TRUE (played.calibrated) << c.name;
        const auto m = match (played);
        EXPECT_EQ (m.missed, 0) << c.name;
        EXPECT_EQ (m.extra, c.firstKeystrokes) << c.name;
    }
}

TEST (SteadyDetection, TheDescribedDetectorStillPlaysTheGhostsAndTheTilts)
{
    auto ghosts = quietDesk ({ { 0.5 }, { 1.5 }, { 2.5 }, { 3.5 }, { 4.5 } });
    // With false, the same five taps give five extra hits, one ghost per tap, while no tap is
    // missed.
    const auto described = match (playDesk (ghosts, false));
    EXPECT_EQ (described.missed, 0);
    EXPECT_EQ (described.extra, 5);

    auto tilting = quietDesk ({});
    tilting.tilts = { { 3.5, 1.0, { 0.0, -0.05, 0.0 } } };
    // A tilt alone is enough for at least one extra hit from this detector.
    EXPECT_GT (match (playDesk (tilting, false)).extra, 0);
}

TEST (SteadyDetection, AFloorRaisedBySmallEventsHoldsThroughPausesAndIsGoneWithinASecondAndAHalf)
{
    constexpr double rate = 800.0;
    constexpr double threshold = 0.0004;
    SteadyDetection steady;
    steady.setRate (rate);
    steady.setInputRange (0.08);

    // One keystroke's bump: up to 1 mg and back down.
    for (double level : { 0.0, 0.0005, 0.001, 0.0008, 0.0003, 0.0 })
        steady.observe (level, threshold);
    // The floor is four times the bump's peak: 4 × 0.001.
    EXPECT_DOUBLE_EQ (steady.busyFloor(), 4.0 * 0.001);

    const auto quietFor = [&] (double seconds)
    {
        for (int i = 0; i < static_cast<int> (seconds * rate); ++i)
            steady.observe (0.0, threshold);
    };
    // 1.19 s at 800 Hz is 952 quiet samples, and the floor has not moved at all.
    quietFor (1.19);
    EXPECT_DOUBLE_EQ (steady.busyFloor(), 4.0 * 0.001) << "a pause between sentences";
    // At 1.5 s, 1200 samples in all, it must be below a tenth of its raised value.
    quietFor (0.31);
    EXPECT_LT (steady.busyFloor(), 0.1 * 4.0 * 0.001);

    // A bump of a firm tap's size is no small event and raises nothing.
    SteadyDetection afterTap;
    afterTap.setRate (rate);
    afterTap.setInputRange (0.08);
    // Same rate, range and threshold as above; only the peak differs, 0.02 against 0.001.
    for (double level : { 0.0, 0.01, 0.02, 0.005, 0.0 })
        afterTap.observe (level, threshold);
    EXPECT_EQ (afterTap.busyFloor(), 0.0);
}

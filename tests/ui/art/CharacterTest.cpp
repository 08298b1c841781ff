/*
 * Tests for bopwellui::Character, painted at its 210 × 250 design size and checked pixel by pixel
 * at known points of the figure. The character reads the time through a clock lambda that returns
 * the fixture's `now`. Each test therefore sets `now` before it paints a frame (frameAt) or
 * advances the animation (tickAt). show(intensity, voicesStarted, ms) sets the voice state, and
 * advanceFrame's result says whether the figure changed and must be drawn again. handAt predicts
 * where a hand lies for a given arm angle, and eyesShut reads the eye points as ink for open or
 * sky for shut.
 */
#include "ui/art/Character.h"

#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

using bopwell::test::pixelIs;

namespace
{
// The hands' colour; a hand is found by looking for this colour at the predicted point.
const juce::Colour handPink { 0xffe7a8c8 };

// Points of the 210 × 250 design, which the fixture draws at one pixel a unit.
const juce::Point<int> leftEye { 106, 94 }, rightEye { 150, 92 }; // inside an open eye, above a shut one
// Transparent here only while the body is squashed by a bump (see bodyBumped).
const juce::Point<int> topOfHead { 128, 66 };
// Transparent at intensity 3 and sky at intensity 4 (see OnlyTheBusiestCharacterSweatsInSky).
const juce::Point<int> sweatDrop { 72, 56 };

// Where the middle of a hand is with its arm turned by the given degrees about its shoulder.
juce::Point<int> handAt (juce::Point<float> shoulder, double degrees)
{
    // At 0° the hand hangs 44 units straight below the shoulder, and positive angles move it to
    // smaller x. For example, leftHand (17) gives x = floor (105 − 44 × 0.292) = floor (92.13) =
    // 92 and y = floor (166 + 44 × 0.956) = floor (208.08) = 208.
    const auto radians = juce::degreesToRadians (degrees);
    return { static_cast<int> (std::floor (shoulder.x - 44.0 * std::sin (radians))),
             static_cast<int> (std::floor (shoulder.y + 44.0 * std::cos (radians))) };
}

// The shoulders are 52 units apart. The tests give the right arm negated angles, so ±17 holds both
// arms out to their own sides: rightHand (-17) is (169, 208).
juce::Point<int> leftHand (double degrees) { return handAt ({ 105.0f, 166.0f }, degrees); }
juce::Point<int> rightHand (double degrees) { return handAt ({ 157.0f, 166.0f }, degrees); }

struct CharacterFrames : ::testing::Test
{
    // At this size one design unit is one pixel, which all the fixed points above assume.
    CharacterFrames() { character.setSize (210, 250); }

    // The clock is set first because painting reads it, so the frame shows the figure as it is at
    // `ms`.
    juce::Image frameAt (double ms)
    {
        now = ms;
        return bopwell::test::paintedImage (character);
    }

    // Ticks are what move the blink schedule on; painting alone does not.
    void tickAt (double ms)
    {
        now = ms;
        character.advanceFrame();
    }

    // Both eyes must agree. Mixed or unrecognised pixels fail the test through EXPECT_NE, and the
    // result is then only the "shut" reading.
    bool eyesShut (const juce::Image& frame)
    {
        const auto open = pixelIs (frame, leftEye.x, leftEye.y, bopwellui::palette::ink)
                          && pixelIs (frame, rightEye.x, rightEye.y, bopwellui::palette::ink);
        const auto shut = pixelIs (frame, leftEye.x, leftEye.y, bopwellui::palette::sky)
                          && pixelIs (frame, rightEye.x, rightEye.y, bopwellui::palette::sky);
        EXPECT_NE (open, shut) << "the eyes are neither open nor shut";
        return shut;
    }

    static bool bodyBumped (const juce::Image& frame)
    {
        // Squashed against the floor, the head drops away from this point.
        return frame.getPixelAt (topOfHead.x, topOfHead.y).getAlpha() == 0;
    }

    double now = 0.0;
    // Declared after `now`, so the clock's source is set up before the character exists.
    bopwellui::Character character { [this] { return now; } };
};
} // namespace

TEST_F (CharacterFrames, WithNoVoiceTheArmsHangAndTheEyesAreOpen)
{
    const auto frame = frameAt (1000.0);
    EXPECT_TRUE (pixelIs (frame, leftHand (0).x, leftHand (0).y, handPink));
    EXPECT_TRUE (pixelIs (frame, rightHand (0).x, rightHand (0).y, handPink));
    EXPECT_FALSE (eyesShut (frame));
    EXPECT_FALSE (bodyBumped (frame));
}

// The first tick at 2999 ms, before three seconds have passed, must not start a blink. By the tick
// at 10000 ms one must have started.
TEST_F (CharacterFrames, ABlinkComesThreeToTenSecondsApartAndShutsTheEyesFor75Ms)
{
    tickAt (2999.0);
    EXPECT_FALSE (eyesShut (frameAt (3040.0))) << "no blink in the first three seconds";

    tickAt (10000.0); // the first blink is due by now
    // The eyes are shut from 10012.5 ms inclusive to 10087.5 ms exclusive, a 75 ms window; 10012.4
    // and 10087.5 sit just outside it.
    for (const auto& [ms, shut] :
         { std::pair { 10012.4, false }, { 10012.5, true }, { 10050.0, true }, { 10087.4, true }, { 10087.5, false } })
        EXPECT_EQ (eyesShut (frameAt (ms)), shut) << ms;

    // 12999 ms is under three seconds after the blink at 10000, so no new blink may be due. 20000
    // is ten seconds after, so one must be.
    tickAt (12999.0);
    EXPECT_FALSE (eyesShut (frameAt (13040.0))) << "the next blink waits three seconds at least";
    tickAt (20000.0);
    EXPECT_TRUE (eyesShut (frameAt (20040.0))) << "and ten at most";
}

TEST_F (CharacterFrames, APlayingVoiceKeepsTheEyesOpen)
{
    // With a voice shown, the 10000 ms tick that starts a blink in the test above leaves the eyes
    // open.
    character.show (1, 0, 0.0);
    tickAt (10000.0);
    EXPECT_FALSE (eyesShut (frameAt (10040.0)));
}

TEST_F (CharacterFrames, OneVoiceHoldsTheArmsOutAtSeventeenDegrees)
{
    character.show (1, 0, 1000.0);
    const auto frame = frameAt (1000.0);
    EXPECT_TRUE (pixelIs (frame, leftHand (17).x, leftHand (17).y, handPink));
    EXPECT_TRUE (pixelIs (frame, rightHand (-17).x, rightHand (-17).y, handPink));
    // The 0° points must not also be pink, so this checks that the arms left the hanging position
    // and not merely that the hands are wide.
    EXPECT_FALSE (pixelIs (frame, leftHand (0).x, leftHand (0).y, handPink));
    EXPECT_FALSE (pixelIs (frame, rightHand (0).x, rightHand (0).y, handPink));
}

TEST_F (CharacterFrames, MoreVoicesSwingTheArmsAboutSixtyTwoDegrees)
{
    struct Case
    {
        int intensity;
        double nowMs;
        double left;
        double right;
    };
    // Pinned angles at sampled times for intensities 2 to 4. Each case calls show at the same time
    // it paints, and the two arms' angles are not mirror images of each other.
    const Case cases[] {
        { 2, 0.0, 47.0, -74.9 },   { 2, 436.8, 78.0, -61.1 }, { 3, 87.0, 93.0, -55.0 },
        { 3, 160.0, 67.7, -34.0 }, { 4, 45.6, 100.0, -53.8 }, { 4, 150.23, 43.9, -103.0 },
    };
    for (const auto& c : cases)
    {
        character.show (c.intensity, 0, c.nowMs);
        const auto frame = frameAt (c.nowMs);
        EXPECT_TRUE (pixelIs (frame, leftHand (c.left).x, leftHand (c.left).y, handPink)) << c.intensity << " at " << c.nowMs;
        EXPECT_TRUE (pixelIs (frame, rightHand (c.right).x, rightHand (c.right).y, handPink)) << c.intensity << " at " << c.nowMs;
    }
}

TEST_F (CharacterFrames, ANewVoiceStartRestartsTheBumpEvenInTheMiddleOfOne)
{
    struct Case
    {
        std::vector<double> starts;
        double frameMs;
        bool bumped;
    };
    // A bump is seen 17 ms after a start and is over by 70 ms after it. A second start 60 ms in
    // makes 1077 ms bumped again (17 ms after the restart), and the bump is over by 1130 ms.
    const Case cases[] {
        { { 1000.0 }, 1017.0, true },          // at its height
        { { 1000.0 }, 1070.0, false },         // over
        { { 1000.0, 1060.0 }, 1077.0, true },  // started again before the first was over
        { { 1000.0, 1060.0 }, 1130.0, false }, //
    };
    for (const auto& c : cases)
    {
        // A new character for each case, so no bump from an earlier case carries over; it shares
        // the fixture's clock.
        bopwellui::Character fresh { [this] { return now; } };
        fresh.setSize (210, 250);
        auto started = 0;
        for (const auto start : c.starts)
            fresh.show (3, ++started, start);
        // The clock moves to the frame time only after every start has been reported.
        now = c.frameMs;
        EXPECT_EQ (bodyBumped (bopwell::test::paintedImage (fresh)), c.bumped) << c.starts.size() << " starts, at " << c.frameMs;
    }
}

TEST_F (CharacterFrames, OnlyTheBusiestCharacterSweatsInSky)
{
    character.show (3, 0, 0.0);
    EXPECT_EQ (frameAt (1000.0).getPixelAt (sweatDrop.x, sweatDrop.y).getAlpha(), 0);
    character.show (4, 0, 0.0);
    const auto frame = frameAt (1000.0);
    EXPECT_TRUE (pixelIs (frame, sweatDrop.x, sweatDrop.y, bopwellui::palette::sky));
}

TEST_F (CharacterFrames, ALargerBoxDrawsTheSameFigureLarger)
{
    // 420 / 210 = 2 while 600 / 250 = 2.4, so the scale is 2 and the figure is not stretched
    // vertically.
    character.setSize (420, 600); // the height has room to spare; the width sets the scale
    character.show (1, 0, 0.0);
    const auto frame = frameAt (1000.0);
    const auto hand = leftHand (17);
    EXPECT_TRUE (pixelIs (frame, hand.x * 2, hand.y * 2, handPink));
    // Doubled design points plus one land inside the 2 × 2 block that one design pixel became.
    EXPECT_TRUE (pixelIs (frame, leftEye.x * 2 + 1, leftEye.y * 2 + 1, bopwellui::palette::ink));
}

TEST_F (CharacterFrames, OnlyAFigureThatMovedIsDrawnAgain)
{
    struct Step
    {
        const char* what;
        double ms;
        int intensity;
        int voicesStarted;
        bool drawnAgain;
    };
    // A step redraws while a bump or a swing is under way, or when the pose changes. It does not
    // redraw when the same pose is held or nothing moves.
    const Step steps[] {
        { "still, between blinks", 1016.0, 0, 0, false },
        { "a voice starts its bump", 1032.0, 1, 1, true },
        { "the bump goes on", 1048.0, 1, 1, true },
        { "the bump is over: arms held out", 1200.0, 1, 1, true },
        { "one voice, held", 1216.0, 1, 1, false },
        { "two voices swing the arms", 1232.0, 2, 1, true },
        { "and keep swinging", 1248.0, 2, 1, true },
        { "quiet again: arms down", 1600.0, 0, 1, true },
        { "still", 1616.0, 0, 1, false },
    };
    frameAt (1000.0);
    for (const auto& step : steps)
    {
        character.show (step.intensity, step.voicesStarted, step.ms);
        now = step.ms;
        EXPECT_EQ (character.advanceFrame(), step.drawnAgain) << step.what;
        frameAt (step.ms);
    }

    // A blink starts with the eyes open, and shuts them a frame later.
    now = 10000.0;
    // 10000 ms is when the blink test above finds the first blink due at the latest.
    EXPECT_FALSE (character.advanceFrame());
    now = 10016.0;
    EXPECT_TRUE (character.advanceFrame());
}

/*
 * Checks the engine's small control rules with worked numbers: how a cooldown in milliseconds is
 * stepped and clamped, when a cooldown rejects an onset, how far before a fire the onset lies, and
 * how the background level follows its input.
 */
#include "engine/ControlRules.h"
#include "engine/HitDetector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bopwell;

TEST (ControlRules, CooldownStepsByFiveWithTiesToEven)
{
    struct Case
    {
        double value;
        int stepped;
    };
    // Values snap to a multiple of 5, with halves going to the even multiple (12.5 is 2.5 steps,
    // giving 10; 17.5 is 3.5, giving 20), and are then clamped to 0..150.
    for (const auto& c : { Case { 7, 5 }, Case { 8, 10 }, Case { 12.5, 10 }, Case { 17.5, 20 }, Case { 149, 150 }, Case { 400, 150 },
                           Case { -3, 0 } })
        EXPECT_EQ (controls::steppedCooldownMs (c.value), c.stepped) << c.value;
}

TEST (ControlRules, TheCooldownRejectsOnlyInsideItsWindowAfterAnAcceptedOnset)
{
    constexpr std::uint64_t ms = 1'000'000;
    struct Case
    {
        const char* what;
        std::int32_t cooldownMs;
        std::uint64_t lastNs;
        std::uint64_t onsetNs;
        bool rejects;
    };
    // A rejection needs an earlier accepted onset (a last time of 0 means none), an onset not
    // before it, and a gap shorter than the cooldown: 24 ms rejects, 25 ms does not, and a
    // cooldown of 0 does not.
    const Case cases[] = {
        { "inside the window", 25, 1000 * ms, 1024 * ms, true },
        { "at its end", 25, 1000 * ms, 1025 * ms, false },
        { "no onset yet", 25, 0, 1 * ms, false },
        { "an onset before the last", 25, 1000 * ms, 999 * ms, false },
        { "a cooldown of 0", 0, 1000 * ms, 1000 * ms, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cooldownRejects (c.cooldownMs, c.lastNs, c.onsetNs), c.rejects) << c.what;
}

TEST (ControlRules, TheOnsetLiesAPeakWindowBeforeTheFireAtTheAppliedRate)
{
    // 8 samples at 800 Hz is 10 ms, taken off the fire time in nanoseconds; a fire earlier than
    // that window gives 0.
    EXPECT_EQ (onsetBefore (1'000'000'000, 8, 800.0), 1'000'000'000u - 10'000'000u);
    // No usable rate measured yet: the nominal rate stands in.
    EXPECT_EQ (onsetBefore (1'000'000'000, 8, 0.0), onsetBefore (1'000'000'000, 8, HitDetector::nominalRateHz));
    EXPECT_EQ (onsetBefore (5'000'000, 8, 800.0), 0u);
}

TEST (ControlRules, TheBackgroundFallsQuicklyAndRisesSlowly)
{
    // A background of 0 takes the input at once. Otherwise it falls by 1% of the gap per call (1
    // toward 0 gives 0.99) and rises by 0.001% (1 toward 2 gives 1.00002).
    EXPECT_EQ (trackBackground (0.0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ (trackBackground (1.0, 0.0), 0.99);
    EXPECT_DOUBLE_EQ (trackBackground (1.0, 2.0), 1.00002);
}

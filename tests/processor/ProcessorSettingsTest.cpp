/*
 * Tests how the processor stores each user setting. Construction installs fixed defaults and the
 * factory calibration profile, and each setter clamps, rounds or ignores its input before
 * readStatus reports it. Each case builds a fresh processor on a ManualEngineClock, so no earlier
 * setter can leak into it. Most checks compare readStatus fields exactly, because the stored
 * values are expected bit for bit. Sensitivity is checked together with the detection threshold it
 * derives from the calibrated background, and the last test drives a tap through ProcessorHarness
 * to show that only a real change of cooldown clears the last onset.
 */
#include "calibration/FactoryProfile.h"
#include "support/ProcessorHarness.h"

#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bopwell;

namespace
{
// Non-finite inputs probe each setter; the cases below expect NaN to leave the prior value, while
// an infinity clamps for volume and is ignored for cooldown.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST (ProcessorSettings, ConstructionInstallsTheDefaultsAndTheFactoryProfile)
{
    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    const auto s = processor.readStatus();

    EXPECT_EQ (processor.getName(), "Bopwell");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    EXPECT_EQ (s.masterGain, 0.7f);
    EXPECT_EQ (s.cooldownMs, 25);
    EXPECT_TRUE (s.choke);
    EXPECT_EQ (s.inputMax, 0.08);
    EXPECT_EQ (processor.getCurve(), VelocityCurve::identity());

    EXPECT_EQ (s.thresholdK, 1.18);
    EXPECT_EQ (s.calBackground, 0.000382724490646);
    EXPECT_EQ (s.calLiveRef, 3.3266398203e-05);
    EXPECT_EQ (s.detectionThreshold, 0.00045161489896227997);
    EXPECT_TRUE (s.modelValid);
    EXPECT_TRUE (s.profileIsFactory);
    // The model generation already reads 1 right after construction, not 0.
    EXPECT_EQ (SensorMidiProcessorTestAccess::modelGeneration (processor), 1);

    EXPECT_FALSE (s.powerOn);
    EXPECT_FALSE (s.powerOnPending);
    EXPECT_EQ (s.appliedRateHz, 802.5);
    EXPECT_EQ (s.stateRevision, 0);
}

TEST (ProcessorSettings, VolumeClampsToUnityAndIgnoresNonFinite)
{
    struct Case
    {
        double percent;
        float stored;
    };
    // Each case first sets 55, so an ignored input shows as 0.55 staying put: NaN is dropped,
    // while +infinity clamps to 1.0 just as 150 does.
    for (const auto& c :
         { Case { 150, 1.0f }, Case { -10, 0.0f }, Case { 55, 0.55f }, Case { notANumber, 0.55f }, Case { infinity, 1.0f } })
    {
        ManualEngineClock clock;
        SensorMidiProcessor processor (clock);
        processor.setVolumePercent (55);
        processor.setVolumePercent (c.percent);
        EXPECT_EQ (processor.readStatus().masterGain, c.stored) << c.percent;
    }
}

TEST (ProcessorSettings, CooldownRoundsToStepsOfFive)
{
    struct Case
    {
        double input;
        int stored;
    };
    // Inputs clamp to 0..150 and then round to a multiple of five, with ties going to the even
    // step. 12.5 is 2.5 steps and becomes 10, 7.5 is 1.5 steps and becomes 10, 2.5 is 0.5 steps
    // and becomes 0, and 13.5 is 2.7 steps and becomes 15. NaN and -infinity leave the default of
    // 25.
    const Case cases[] = { { 37, 35 },  { 38, 40 }, { 500, 150 }, { -4, 0 },          { 12.5, 10 },     { 13.5, 15 },
                           { 7.5, 10 }, { 2.5, 0 }, { 150, 150 }, { notANumber, 25 }, { -infinity, 25 } };
    for (const auto& c : cases)
    {
        ManualEngineClock clock;
        SensorMidiProcessor processor (clock);
        processor.setCooldownMs (c.input);
        EXPECT_EQ (processor.readStatus().cooldownMs, c.stored) << c.input;
    }
}

TEST (ProcessorSettings, SensitivityMapsToTheThresholdMultiplier)
{
    struct Case
    {
        double percent;
        double k;
    };
    // The multiplier falls linearly from 10 at 0 percent to 1 at 100 percent, so 50 gives 10 - 9 *
    // 0.5 = 5.5, and inputs outside 0..100 clamp to the ends. The detection threshold follows as k
    // times the factory background.
    for (const auto& c : { Case { 0, 10.0 }, Case { 50, 5.5 }, Case { 100, 1.0 }, Case { -20, 10.0 }, Case { 180, 1.0 } })
    {
        ManualEngineClock clock;
        SensorMidiProcessor processor (clock);
        processor.setSensitivityPercent (c.percent);
        EXPECT_DOUBLE_EQ (processor.readStatus().thresholdK, c.k) << c.percent;
        EXPECT_DOUBLE_EQ (processor.readStatus().detectionThreshold, c.k * factory::calBackground) << c.percent;
    }

    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    // NaN leaves the factory multiplier in place.
    processor.setSensitivityPercent (notANumber);
    EXPECT_EQ (processor.readStatus().thresholdK, factory::thresholdK);
}

TEST (ProcessorSettings, SensitivityMovesTheDetectionThresholdOnlyWithACalibratedBackground)
{
    struct Case
    {
        const char* what;
        double background;
        double threshold;
    };
    // A background of zero or below leaves the factory threshold untouched. A tiny positive
    // background gives 5.5 * 1e-12, which is under the 1e-9 floor, so the threshold is raised to
    // the floor. A background of 0.002 gives 0.011.
    const Case cases[] = {
        { "a background of 0", 0.0, factory::detectionThreshold },
        { "a negative background", -0.001, factory::detectionThreshold },
        { "a background so small that the floor holds", 1e-12, 1e-9 },
        { "a calibrated background", 0.002, 5.5 * 0.002 },
    };
    for (const auto& c : cases)
    {
        ManualEngineClock clock;
        SensorMidiProcessor processor (clock);
        // Writes the background straight into the shared state, bypassing calibration, before the
        // setter reads it.
        SensorMidiProcessorTestAccess::state (processor).calBackground.store (c.background);

        processor.setSensitivityPercent (50);
        EXPECT_DOUBLE_EQ (processor.readStatus().thresholdK, 5.5) << c.what;
        EXPECT_DOUBLE_EQ (processor.readStatus().detectionThreshold, c.threshold) << c.what;
    }
}

TEST (ProcessorSettings, ChokeAndCurve)
{
    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    processor.setChoke (false);
    EXPECT_FALSE (processor.readStatus().choke);

    const VelocityCurve bent { { { 0.0, 0.1 }, { 0.4, 0.8 }, { 1.0, 1.0 } }, { 0.3, 0.7 } };
    processor.setCurve (bent);
    EXPECT_EQ (processor.getCurve(), bent);
}

TEST (ProcessorSettings, CooldownChangeClearsTheLastOnsetOnlyWhenTheValueChanges)
{
    test::ProcessorHarness harness;
    DeskModel desk;
    desk.addTap ({ 0.5 });
    ASSERT_TRUE (harness.powerOn (desk));
    // 800 samples cover the tap at 0.5 s, so the detector records a nonzero onset.
    harness.feed (desk, 800);
    const auto onset = harness.processor.readStatus().lastHitOnsetNs;
    ASSERT_NE (onset, 0u);

    // Cooldown starts at 25, so setting 25 and then 26, which rounds back to 25, leaves the onset
    // alone; only 30 changes the stored step and resets lastHitOnsetNs to 0.
    harness.processor.setCooldownMs (25);
    harness.processor.setCooldownMs (26); // rounds to 25 again
    EXPECT_EQ (harness.processor.readStatus().lastHitOnsetNs, onset);

    harness.processor.setCooldownMs (30);
    EXPECT_EQ (harness.processor.readStatus().lastHitOnsetNs, 0u);
}

/*
 * Checks how SensorMidiProcessor supervises its motion sensor and gates Power. It starts with the
 * pure assessSensor verdict. It then builds processors either on a simulated hub that streams on
 * virtual time or with no hub at all, feeds them with replaySensorAt and handleSensorSample, and
 * steps them with superviseTick on a ManualEngineClock. Where the public calls can't reach a
 * state, such as a guard trip or a pending power-on, the tests write ProcessorState directly
 * through SensorMidiProcessorTestAccess. Each assertion reads a fresh readStatus snapshot, so the
 * order of samples, ticks and power calls within a test is itself under test.
 */
#include "engine/SensorWatch.h"
#include "packs/PackFixtures.h"
#include "sensor/platform/SimulatedSensorHub.h"
#include "support/ProcessorAccess.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace bopwell;

namespace
{

// A processor whose sensor streams from a simulated hub on virtual time.
struct LiveRig
{
    LiveRig() = default;

    // Members initialise in declaration order, and each one here takes the ones above it: the
    // timeline runs on the clock, the hub on the timeline, the platform comes from the hub, and
    // the processor needs both the clock and the platform, so reordering them would hand a
    // constructor an unbuilt member.
    ManualEngineClock clock;
    platform::VirtualTimeline timeline { clock };
    platform::SimulatedSensorHub hub { timeline };
    bopwell::testing::ScratchFolder scratch;
    juce::File lockFolder = scratch.file ("lifecycle-lock");
    platform::SensorPlatform platform = hub.platform (clock, lockFolder.getChildFile ("motion-sensor.lock"), static_cast<int> (::getpid()));
    SensorMidiProcessor processor { clock, platform };
};

// One second in nanoseconds, the unit of the clock's nowNs and advanceNs.
constexpr std::uint64_t second = 1'000'000'000;
} // namespace

TEST (SensorWatch, GraceRateAndStaleness)
{
    // Each row gives the inputs handed to assessSensor and the stalled and ok flags it must
    // return. Together the rows pin down four rules: a missing first sample is tolerated for about
    // three seconds after a start; once that grace is over, a rate of 40 Hz is too low and 60 Hz
    // is enough; a stale sample counts even inside the grace; and a failed or stopped sensor is
    // never called stalled.
    struct Case
    {
        const char* what;
        SensorWatchInputs in;
        bool stalled;
        bool ok;
    };
    const std::uint64_t start = 10 * second;
    const Case cases[] = {
        { "no sample 2.9 s after a start", { start + 2'900'000'000, 0, start, true, false, 0.0 }, false, false },
        { "no sample 3.1 s after a start", { start + 3'100'000'000, 0, start, true, false, 0.0 }, true, false },
        { "40 Hz after the grace", { start + 5 * second, start + 5 * second - 1'000'000, start, true, false, 40.0 }, true, false },
        { "60 Hz after the grace", { start + 5 * second, start + 5 * second - 1'000'000, start, true, false, 60.0 }, false, true },
        { "a 0.6 s old sample within the grace", { start + 2 * second, start + 1'400'000'000, start, true, false, 800.0 }, true, false },
        { "a failed sensor is not stalled", { start + 5 * second, 0, start, true, true, 0.0 }, false, false },
        { "a stopped sensor is not stalled", { start + 5 * second, 0, start, false, false, 0.0 }, false, false },
    };
    for (const auto& c : cases)
    {
        const auto verdict = assessSensor (c.in);
        EXPECT_EQ (verdict.stalled, c.stalled) << c.what;
        EXPECT_EQ (verdict.ok, c.ok) << c.what;
    }
}

TEST (Lifecycle, TheSensorStartsWithTheProcessorAndAPendingPowerOnCompletes)
{
    LiveRig rig;
    auto& p = rig.processor;
    p.prepareToPlay (48000.0, 512);
    // The hub's own thread moves the virtual clock and delivers samples; this waits until the
    // measured rate passes 50 Hz.
    ASSERT_TRUE (test::eventually ([&] { return p.readStatus().sensorRateHz > 50.0 && p.readStatus().lastSampleNs != 0; }));

    // prepareToPlay may have powered on directly if samples were already flowing. Otherwise it
    // must have left a power-on pending, and one supervision tick has to complete it.
    if (! p.readStatus().powerOn)
    {
        EXPECT_TRUE (p.readStatus().powerOnPending);
        p.superviseTick();
    }
    EXPECT_TRUE (p.readStatus().powerOn);
    EXPECT_TRUE (p.readStatus().sensorOk);
    EXPECT_FALSE (p.readStatus().sensorStalled);
}

TEST (Lifecycle, AFailedSensorTurnsPowerOffAndCancelsAPendingPowerOn)
{
    ManualEngineClock clock;
    SensorMidiProcessor p (clock); // no sensor hub: the start fails
    ASSERT_TRUE (test::eventually ([&] { return p.readStatus().sensorFailed; }));

    // Restoring the factory profile succeeds even with a failed sensor. It arms no power-on and
    // counts as exactly one state change.
    EXPECT_TRUE (p.restoreFactoryCalibration());
    EXPECT_FALSE (p.readStatus().powerOnPending); // nothing to wait for
    EXPECT_FALSE (p.readStatus().powerOn);
    EXPECT_EQ (p.readStatus().stateRevision, 1);

    // Forces a pending power-on that the public calls wouldn't create here, to show that a tick
    // with a failed sensor cancels it instead of waiting.
    SensorMidiProcessorTestAccess::state (p).powerOnPending.store (true);
    p.superviseTick();
    EXPECT_FALSE (p.readStatus().powerOnPending);
    EXPECT_FALSE (p.readStatus().sensorOk);
}

TEST (Lifecycle, RetrySensorRestartsTheStreamWithPowerOff)
{
    LiveRig rig;
    auto& p = rig.processor;
    ASSERT_TRUE (test::eventually ([&] { return p.readStatus().lastSampleNs != 0; }));
    // A replayed 800 Hz sample makes the sensor ready, so Power can go on before the retry.
    p.replaySensorAt (800.0);
    p.handleSensorSample ({ 0.0, 0.0, -1.0 });
    ASSERT_TRUE (p.setPower (true));

    // The hub's own thread moves the clock on meanwhile; the watch starts no earlier than the retry.
    const auto retriedAtNs = rig.clock.nowNs();
    p.retrySensor();
    EXPECT_FALSE (p.readStatus().powerOn);
    // retrySensor resets the watch start to a time no earlier than the clock reading taken just
    // before the call.
    EXPECT_GE (SensorMidiProcessorTestAccess::state (p).sensorWatchStartNs.load(), retriedAtNs);
    ASSERT_TRUE (test::eventually ([&] { return p.readStatus().lastSampleNs != 0 && p.readStatus().sensorRunning; }));
    EXPECT_EQ (rig.hub.openManagers(), 1);
}

TEST (Lifecycle, SetPowerRefusesUntilTheSensorIsReadyOrWhileTheGuardTrips)
{
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    EXPECT_FALSE (p.setPower (true)); // no sample yet

    p.replaySensorAt (802.5);
    p.handleSensorSample ({ 0.0, 0.0, -1.0 });
    auto& state = SensorMidiProcessorTestAccess::state (p);
    state.guardSequence.store (1); // the guard is in the middle of a trip
    EXPECT_FALSE (p.setPower (true));
    EXPECT_FALSE (p.readStatus().powerOn);

    // In these tests an odd guardSequence stands for a trip under way, and an even one stands for
    // a finished trip whose banner is still up.
    state.guardSequence.store (2);
    state.guardTripped.store (true);
    EXPECT_TRUE (p.setPower (true));
    // An accepted power-on lowers the banner and bumps powerSerial, which counts actual power-ons.
    // The repeated request below therefore succeeds without bumping it again.
    EXPECT_FALSE (p.readStatus().guardTripped);
    EXPECT_EQ (SensorMidiProcessorTestAccess::state (p).powerSerial.load(), 1);
    EXPECT_TRUE (p.setPower (true)); // already on
    EXPECT_EQ (SensorMidiProcessorTestAccess::state (p).powerSerial.load(), 1);
}

TEST (Lifecycle, ARefusedPowerOnLeavesPowerAndTheGuardAsTheyWere)
{
    struct Case
    {
        const char* what;
        std::function<void (ProcessorState&)> arrange;
    };
    // Each case breaks one precondition of power-on on top of a finished trip: a background of
    // zero or below, an invalid model, or an odd guard sequence.
    const Case cases[] = {
        { "a background of 0", [] (ProcessorState& s) { s.calBackground.store (0.0); } },
        { "a negative background", [] (ProcessorState& s) { s.calBackground.store (-0.0004); } },
        { "an invalid model", [] (ProcessorState& s) { s.modelValid.store (false); } },
        { "a second trip under way", [] (ProcessorState& s) { s.guardSequence.store (3); } },
    };
    for (const auto& c : cases)
    {
        ManualEngineClock clock;
        SensorMidiProcessor p (clock);
        p.replaySensorAt (802.5);
        p.handleSensorSample ({ 0.0, 0.0, -1.0 });
        auto& state = SensorMidiProcessorTestAccess::state (p);
        // An earlier trip finished: its banner stays up until a power-on actually happens.
        state.guardSequence.store (2);
        state.guardTripped.store (true);
        c.arrange (state);

        // A refusal must change nothing: Power stays off, the banner stays up and powerSerial
        // stays 0.
        EXPECT_FALSE (p.setPower (true)) << c.what;
        EXPECT_FALSE (p.readStatus().powerOn) << c.what;
        EXPECT_TRUE (p.readStatus().guardTripped) << c.what;
        EXPECT_EQ (state.powerSerial.load(), 0) << c.what;
    }
}

TEST (Lifecycle, AStallTurnsPowerOffAndOnlyAPendingPowerOnReturnsWithTheSamples)
{
    struct Case
    {
        const char* what;
        std::function<void (SensorMidiProcessor&)> duringTheStall;
        bool pending;
    };
    // Only the calls that take the power-on path during the stall leave a power-on pending:
    // restoring the factory profile and starting audio. A refused button press and doing nothing
    // leave none, so Power comes back after the stall only in those two cases.
    const Case cases[] = {
        { "nothing asks for Power", [] (SensorMidiProcessor&) {}, false },
        { "the Power button is refused", [] (SensorMidiProcessor& p) { EXPECT_FALSE (p.setPower (true)); }, false },
        { "the factory calibration is restored", [] (SensorMidiProcessor& p) { EXPECT_TRUE (p.restoreFactoryCalibration()); }, true },
        { "the audio device starts", [] (SensorMidiProcessor& p) { p.prepareToPlay (48000.0, 512); }, true },
    };
    for (const auto& c : cases)
    {
        ManualEngineClock clock;
        SensorMidiProcessor p (clock);
        p.replaySensorAt (802.5);
        p.handleSensorSample ({ 0.0, 0.0, -1.0 });
        ASSERT_TRUE (p.setPower (true)) << c.what;

        // 600 ms without a sample is enough for the next tick to declare a stall and drop Power.
        clock.advanceNs (600'000'000); // no sample for more than half a second
        p.superviseTick();
        EXPECT_TRUE (p.readStatus().sensorStalled) << c.what;
        EXPECT_FALSE (p.readStatus().powerOn) << c.what;

        c.duringTheStall (p);
        clock.advanceNs (second);
        p.superviseTick();
        EXPECT_FALSE (p.readStatus().powerOn) << c.what;
        EXPECT_EQ (p.readStatus().powerOnPending, c.pending) << c.what;

        // The stall ends by itself; only the next supervision tick acts on it.
        p.handleSensorSample ({ 0.0, 0.0, -1.0 });
        EXPECT_FALSE (p.readStatus().powerOn) << c.what;
        p.superviseTick();
        EXPECT_FALSE (p.readStatus().sensorStalled) << c.what;
        EXPECT_TRUE (p.readStatus().sensorOk) << c.what;
        EXPECT_EQ (p.readStatus().powerOn, c.pending) << c.what;
        EXPECT_FALSE (p.readStatus().powerOnPending) << c.what;
    }
}

TEST (Lifecycle, ASecondPrepareToPlayTurnsPowerOffForGood)
{
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    p.replaySensorAt (802.5);
    p.handleSensorSample ({ 0.0, 0.0, -1.0 });

    // The first prepareToPlay powers on because a sample is already there. The second one powers
    // off and arms no pending power-on either.
    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p.readStatus().powerOn);
    p.prepareToPlay (44100.0, 256);
    EXPECT_FALSE (p.readStatus().powerOn);
    EXPECT_FALSE (p.readStatus().powerOnPending);
}

TEST (Lifecycle, PowerOffAndSilenceFlushesAndFades)
{
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    p.replaySensorAt (802.5);
    p.handleSensorSample ({ 0.0, 0.0, -1.0 });
    ASSERT_TRUE (p.setPower (true));

    // powerOffAndSilence drops Power and raises two requests for the audio thread to act on: one
    // to flush pending hits and one to stop all voices.
    p.powerOffAndSilence();
    EXPECT_FALSE (p.readStatus().powerOn);
    EXPECT_TRUE (SensorMidiProcessorTestAccess::state (p).flushHitsRequest.load());
    EXPECT_TRUE (SensorMidiProcessorTestAccess::state (p).stopAllRequest.load());
}

TEST (Lifecycle, ApplyingACalibrationInstallsItOnlyWhenItIsUsable)
{
    // A result that passes every check; each case below alters it in one field.
    auto accepted = []
    {
        CalibrationResult result;
        result.modelValid = true;
        result.coefs[0] = 0.9;
        result.background = 0.0004;
        result.liveReference = 0.00003;
        result.thresholdMultiplier = 2.5;
        result.succeeded = true;
        return result;
    };
    struct Case
    {
        const char* what;
        std::function<void (CalibrationResult&)> change;
        bool applied;
        double thresholdK;
    };
    // A stored multiplier is capped at 10. A refused result leaves the factory profile and its
    // thresholdK of 1.18 in place.
    const Case cases[] = {
        { "an accepted result", [] (CalibrationResult&) {}, true, 2.5 },
        { "a multiplier of 14 is stored as 10", [] (CalibrationResult& r) { r.thresholdMultiplier = 14.0; }, true, 10.0 },
        { "a background of 0", [] (CalibrationResult& r) { r.background = 0.0; }, false, 1.18 },
        { "an invalid model", [] (CalibrationResult& r) { r.modelValid = false; }, false, 1.18 },
        { "a non-finite reference", [] (CalibrationResult& r) { r.liveReference = std::numeric_limits<double>::quiet_NaN(); }, false,
          1.18 },
    };
    for (const auto& c : cases)
    {
        ManualEngineClock clock;
        SensorMidiProcessor p (clock);
        auto result = accepted();
        c.change (result);
        SensorMidiProcessorTestAccess::finishCalibration (p, result);
        const auto generation = SensorMidiProcessorTestAccess::modelGeneration (p);

        p.applyCalibrationResult();
        EXPECT_EQ (p.readStatus().thresholdK, c.thresholdK) << c.what;
        EXPECT_EQ (p.readStatus().profileIsFactory, ! c.applied) << c.what;
        // Only an installed result bumps the model generation and the calibration revision, each
        // by one.
        EXPECT_EQ (SensorMidiProcessorTestAccess::modelGeneration (p), generation + (c.applied ? 1 : 0)) << c.what;
        EXPECT_EQ (p.readStatus().calibrationRevision, c.applied ? 1 : 0) << c.what;
        if (c.applied)
        {
            EXPECT_EQ (p.readStatus().calBackground, 0.0004) << c.what;
            // The detection threshold is the multiplier times the background, e.g. 2.5 × 0.0004 =
            // 0.001 for the accepted case.
            EXPECT_DOUBLE_EQ (p.readStatus().detectionThreshold, c.thresholdK * 0.0004) << c.what;
            EXPECT_FALSE (p.readStatus().calibrationResultReady) << c.what;
        }
    }
}

TEST (Lifecycle, TheFactoryProfileDiscardsAWaitingCalibration)
{
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    CalibrationResult result;
    result.modelValid = true;
    result.background = 0.001;
    result.thresholdMultiplier = 3.0;
    SensorMidiProcessorTestAccess::finishCalibration (p, result);

    // Restoring the factory profile drops the waiting result. The later apply therefore finds
    // nothing, and the profile stays factory.
    EXPECT_TRUE (p.restoreFactoryCalibration());
    EXPECT_FALSE (p.readStatus().calibrationResultReady);
    p.applyCalibrationResult();
    EXPECT_TRUE (p.readStatus().profileIsFactory);
}

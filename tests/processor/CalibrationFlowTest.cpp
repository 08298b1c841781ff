/*
 * Calibration tests drive SensorMidiProcessor against a SimulatedSensorHub on a held virtual
 * timeline, so samples arrive only when a test moves time forward with runFor. CalibrationRig's
 * members are built in declaration order: the timeline takes the clock, the hub takes the
 * timeline, the platform takes the hub and the lock folder, and the processor takes the platform.
 * The tests check beginCalibration's refusal messages before the sensor is ready, failure code 9
 * when the reader stops during the quiet check, and a full capture, analysis and acceptance run.
 * That last run is followed by taps counted through a HitObserver.
 */
#include "sensor/platform/SimulatedSensorHub.h"
#include "packs/PackFixtures.h"
#include "support/Eventually.h"
#include "support/PlatformWords.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace bopwell;

namespace
{
constexpr std::uint64_t second = 1'000'000'000;

struct FiredCounter final : HitObserver
{
    // count is atomic because hits may arrive on the sensor thread while the test reads the count.
    void hitFired (const FiredHit&) noexcept override { count.fetch_add (1); }
    std::atomic<int> count { 0 };
};

// A processor streaming a simulated hub on held virtual time: the test moves time forward.
struct CalibrationRig
{
    // Desks default to the factoryFitted surface; the third hub argument is left
    // default-constructed.
    explicit CalibrationRig (DeskSurface surface = DeskSurface::factoryFitted()) : hub (timeline, deskOn (surface), {}) {}

    ~CalibrationRig()
    {
        // The observer is detached before the timeline is released, so no hit reaches the observer
        // while the rig is torn down.
        processor.setHitObserver (nullptr);
        timeline.release(); // the sensor thread must be free to stop
    }

    static DeskModel::Options deskOn (DeskSurface surface)
    {
        DeskModel::Options options;
        options.surface = std::move (surface);
        return options;
    }

    // Advances virtual time by the given seconds from the clock's current reading and returns the
    // timeline's success flag.
    bool runFor (double seconds) { return timeline.runUntil (clock.nowNs() + static_cast<std::uint64_t> (seconds * 1e9)); }

    // Runs until the sensor streams at a measured rate and the watch has seen it.
    void untilSensorReady()
    {
        // 2.5 seconds is enough for a rate to be measured (1.45 is not, as the first test shows).
        // superviseTick then lets the processor's watch record sensorOk.
        ASSERT_TRUE (runFor (2.5));
        processor.superviseTick();
        ASSERT_TRUE (processor.readStatus().sensorOk);
    }

    ManualEngineClock clock;
    platform::VirtualTimeline timeline { clock, platform::VirtualTimeline::Start::held };
    platform::SimulatedSensorHub hub;
    bopwell::testing::ScratchFolder scratch;
    juce::File lockFolder = scratch.file ("calibration-lock");
    // The lock file lives inside the scratch folder and is tagged with this process's id.
    platform::SensorPlatform platform = hub.platform (clock, lockFolder.getChildFile ("motion-sensor.lock"), static_cast<int> (::getpid()));
    SensorMidiProcessor processor { clock, platform };
};
} // namespace

TEST (CalibrationFlow, BeginRefusesUntilTheSensorDelivers)
{
    {
        ManualEngineClock clock;
        SensorMidiProcessor detached (clock);
        // A processor with no sensor platform must end up with sensorFailed, which eventually
        // polls for.
        ASSERT_TRUE (test::eventually ([&] { return detached.readStatus().sensorFailed; }));
        EXPECT_EQ (detached.beginCalibration(), "Motion sensor could not open. Press Retry sensor.");
    }

    CalibrationRig rig;
    EXPECT_EQ (rig.processor.beginCalibration(), "Motion sensor is starting. Wait a moment, then try again.");
    ASSERT_TRUE (rig.runFor (1.45)); // streaming, but no rate measured yet
    ASSERT_TRUE (rig.processor.readStatus().sensorRunning);
    // The expected message depends on the platform the test is built for.
    EXPECT_EQ (rig.processor.beginCalibration(),
               test::onThisBuild ("Motion sensor is not sending data. Allow Bopwell in macOS Privacy & Security, then press Retry sensor.",
                                  "Motion sensor is not sending data. Install Bopwell's udev rule and reload it (sudo udevadm "
                                  "control --reload-rules && sudo udevadm trigger), make sure no other program holds the "
                                  "accelerometer, then press Retry sensor."));
    EXPECT_FALSE (rig.processor.readStatus().calibrationRequestedOrRunning);
}

TEST (CalibrationFlow, ASensorLostDuringTheQuietCheckEndsWithCode9)
{
    CalibrationRig rig;
    rig.untilSensorReady();
    ASSERT_EQ (rig.processor.beginCalibration(), "");
    // While a calibration is pending, both turning power on and applying the factory profile are
    // refused.
    EXPECT_FALSE (rig.processor.setPower (true)); // Power stays off while calibrating
    EXPECT_FALSE (rig.processor.applyFactoryProfile (true));
    ASSERT_TRUE (rig.runFor (1.5));
    ASSERT_EQ (rig.processor.readStatus().calibrationPhase, CalibrationPhase::quietCheck);

    // The timeline is released before the reader stops so its thread is not left waiting on held
    // virtual time.
    rig.timeline.release();
    SensorMidiProcessorTestAccess::sensorReader (rig.processor).stop();
    // The processor notices the stopped reader only on this tick, which is where the failure is
    // recorded.
    rig.processor.superviseTick();

    EXPECT_EQ (rig.processor.readStatus().calibrationPhase, CalibrationPhase::failed);
    EXPECT_EQ (rig.processor.getCalibrationResult().calibrationResultCode, 9);
    EXPECT_EQ (rig.processor.getCalibrationResult().detail, "Sensor stopped during calibration");
    EXPECT_TRUE (rig.processor.readStatus().calibrationFailureShown);
    EXPECT_TRUE (rig.processor.readStatus().profileIsFactory); // the old profile stays
}

TEST (CalibrationFlow, CalibratingThroughTheLivePathLearnsTheSurface)
{
    CalibrationRig rig (DeskSurface::slowlyRinging());
    FiredCounter fired;
    rig.processor.setHitObserver (&fired);
    rig.untilSensorReady();

    // The capture starts with the next sample; the user then waits, stays still and taps.
    const double start = rig.hub.deskSeconds();
    // Scripts the user's wait, stillness and taps on the simulated desk starting at start, and
    // returns the desk time at which they end.
    const double end = rig.hub.performCalibration (start);
    ASSERT_EQ (rig.processor.beginCalibration(), "");
    ASSERT_TRUE (rig.runFor (end - start));
    ASSERT_EQ (rig.processor.readStatus().calibrationPhase, CalibrationPhase::captured) << rig.processor.readStatus().calibrationTapCount << " taps";
    EXPECT_EQ (rig.processor.readStatus().calibrationTapCount, 15);

    // Capture only collects data; analysis and acceptance happen when this is called.
    rig.processor.runPendingCalibrationAnalysis();
    const auto& result = rig.processor.getCalibrationResult();
    ASSERT_TRUE (result.succeeded) << result.detail;
    EXPECT_GE (result.removal, 0.8);
    EXPECT_EQ (rig.processor.readStatus().calibrationPhase, CalibrationPhase::accepted);
    EXPECT_FALSE (rig.processor.readStatus().profileIsFactory);
    EXPECT_EQ (rig.processor.readStatus().calibrationRevision, 1);
    EXPECT_TRUE (rig.processor.readStatus().powerOn);

    // Now taps on the same desk, light to firm: each is heard once, and the ringing never re-fires.
    const int before = fired.count.load();
    const double tapsFrom = rig.hub.deskSeconds() + 0.5;
    const std::array<double, 3> strengths = DeskModel::calibrationTapStrengthsG;
    // Twelve taps 0.7 s apart cycle through the three calibration strengths. The run covers the
    // 0.5 s lead, 8.4 s of taps and a 0.5 s tail.
    for (int i = 0; i < 12; ++i)
        rig.hub.addTap ({ tapsFrom + 0.7 * i, strengths[static_cast<size_t> (i % 3)] });
    ASSERT_TRUE (rig.runFor (0.5 + 0.7 * 12 + 0.5));
    EXPECT_EQ (fired.count.load() - before, 12);
}

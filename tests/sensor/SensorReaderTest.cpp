/*
 * Tests SensorReader against a simulated sensor hub whose reports follow a virtual timeline driven
 * by a manual clock. ReaderRig wires clock, timeline, hub, platform and reader together, and the
 * platform carries the ownership-lock path and the process id. start hands the reader a callback
 * that collects samples under a mutex. The tests cover streaming and rate measurement, tap timing,
 * dropped reports, failure messages, restart and lock sharing between readers, and that stop
 * closes the hub's managers and resets driver settings.
 */
#include "sensor/SensorReader.h"
#include "packs/PackFixtures.h"
#include "sensor/platform/SimulatedSensorHub.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace bopwell;
using platform::SimulatedSensorHub;

namespace
{

// Members are initialised in declaration order, and each uses those above it: the timeline needs
// the clock, the hub needs the timeline, the platform needs the hub and the lock folder, and the
// reader needs the platform. Reordering them would hand over unconstructed objects.
struct ReaderRig
{
    explicit ReaderRig (SimulatedSensorHub::Knobs knobs = {}) : hub (timeline, {}, knobs) {}

    void start()
    {
        // The test thread reads samples while the reader delivers them, so every access goes
        // through samplesLock; the list stops at 4000 entries to bound memory.
        reader.start (
            [this] (const SensorReader::Sample& sample)
            {
                const std::lock_guard guard (samplesLock);
                if (samples.size() < 4000)
                    samples.push_back (sample);
            });
    }

    size_t sampleCount()
    {
        const std::lock_guard guard (samplesLock);
        return samples.size();
    }

    void removeLockFolder() { lockFolder.deleteRecursively(); }

    ManualEngineClock clock;
    platform::VirtualTimeline timeline { clock };
    SimulatedSensorHub hub;
    bopwell::testing::ScratchFolder scratch;
    juce::File lockFolder = scratch.file ("reader-lock");
    platform::SensorPlatform platform = hub.platform (clock, lockFolder.getChildFile ("motion-sensor.lock"), static_cast<int> (::getpid()));
    SensorReader reader { platform };
    std::mutex samplesLock;
    std::vector<SensorReader::Sample> samples;
};
} // namespace

TEST (SensorReader, StreamsTheDesksSamplesAndMeasuresTheRate)
{
    ReaderRig rig;
    rig.start();
    // Waits for both enough samples and a measured rate, since the rate reads 0 until one is
    // measured.
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() >= 2000 && rig.reader.getSampleRateHz() > 0.0; }));
    EXPECT_TRUE (rig.reader.isRunning());
    EXPECT_TRUE (rig.reader.hasGyro());
    EXPECT_FALSE (rig.reader.hasFailed());
    EXPECT_STREQ (rig.reader.getErrorMessage(), "");
    EXPECT_NEAR (rig.reader.getSampleRateHz(), 800.0, 2.0);

    rig.reader.stop();
    EXPECT_FALSE (rig.reader.isRunning());
    const std::lock_guard guard (rig.samplesLock);
    // The desk lies at rest, so the z axis of sample 100 reads about -1.
    EXPECT_NEAR (rig.samples[100].accelZ, -1.0, 1e-3);
    const auto fresh = std::count_if (rig.samples.begin(), rig.samples.end(), [] (const auto& s) { return s.gyroFresh; });
    // About one sample in eight carries a fresh gyro reading.
    EXPECT_NEAR (static_cast<double> (fresh) / static_cast<double> (rig.samples.size()), 100.0 / 800.0, 0.01);
    rig.removeLockFolder();
}

// The latency benchmark times each tap from the report that carried its first contact sample.
TEST (SensorReader, TheHubTellsWhenTheDeskWasStruck)
{
    ReaderRig rig;
    // No contact is reported before any tap is struck.
    EXPECT_EQ (rig.hub.lastContactNs(), 0u);
    const double tapSeconds = 0.5;
    rig.hub.addTap ({ tapSeconds });

    std::vector<std::uint64_t> deliveredAt;
    rig.reader.start (
        [&] (const SensorReader::Sample&)
        {
            const std::lock_guard guard (rig.samplesLock);
            if (deliveredAt.size() < 4000)
                deliveredAt.push_back (rig.clock.nowNs());
        });
    ASSERT_TRUE (test::eventually (
        [&]
        {
            const std::lock_guard guard (rig.samplesLock);
            return deliveredAt.size() >= 800;
        }));
    rig.reader.stop();

    // The sample where the tap begins sits at its time multiplied by the accelerometer rate, and
    // its delivery time must equal the contact time the hub reports.
    const auto contactSample = static_cast<size_t> (tapSeconds * SimulatedSensorHub::accelerometerRateHz);
    const std::lock_guard guard (rig.samplesLock);
    EXPECT_EQ (rig.hub.lastContactNs(), deliveredAt[contactSample]);
    rig.removeLockFolder();
}

TEST (SensorReader, ReportsOfTheWrongLengthAreDroppedUncounted)
{
    // With no gyroscope, every sample must show gyro fields at zero and never fresh; every fourth
    // report has the wrong length.
    ReaderRig rig ({ .noGyroscope = true, .wrongLengthEvery = 4 });
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.getSampleRateHz() > 0.0; }));
    rig.reader.stop();
    EXPECT_NEAR (rig.reader.getSampleRateHz(), 600.0, 2.0); // one report in four never arrives
    EXPECT_FALSE (rig.reader.hasGyro());
    const std::lock_guard guard (rig.samplesLock);
    EXPECT_TRUE (std::none_of (rig.samples.begin(), rig.samples.end(), [] (const auto& s) { return s.gyroFresh || s.gyroX != 0.0; }));
    rig.removeLockFolder();
}

TEST (SensorReader, FailuresCarryTheirMessage)
{
    struct Case
    {
        const char* what;
        SimulatedSensorHub::Knobs knobs;
        const char* message;
    };
    // Each knob breaks a different step, including the devices vanishing after 2 s of virtual
    // time. The reader must stop itself and, once stop is called, leave no HID manager open.
    const Case cases[] = {
        { "no drivers to match", { .thirdDriver = true }, "Built-in motion sensor drivers are unavailable" },
        { "no HID manager", { .hidCreateFails = true }, "IOHIDManagerCreate failed" },
        { "HID manager will not open", { .hidOpenFails = true }, "IOHIDManagerOpen failed - cannot access the motion sensors" },
        { "no devices", { .noDevices = true }, "No motion sensor found (requires M1 Pro or newer)" },
        { "devices vanish while streaming", { .disappearAfterNs = 2'000'000'000 }, "Motion sensor disappeared (device removed?)" },
    };
    for (const auto& c : cases)
    {
        ReaderRig rig (c.knobs);
        rig.start();
        EXPECT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); })) << c.what;
        EXPECT_STREQ (rig.reader.getErrorMessage(), c.message) << c.what;
        EXPECT_TRUE (test::eventually ([&] { return ! rig.reader.isRunning(); })) << c.what;
        rig.reader.stop();
        EXPECT_EQ (rig.hub.openManagers(), 0) << c.what;
        rig.removeLockFolder();
    }
}

TEST (SensorReader, StartWhileRunningRestartsAndStopReleasesTheLock)
{
    ReaderRig rig;
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() > 10; }));
    rig.start(); // one run at most: the first is stopped before the second begins
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.isRunning(); }));
    // Only one manager is open, so the restart closed the first run's manager.
    EXPECT_EQ (rig.hub.openManagers(), 1);

    SensorReader second { rig.platform };
    second.start ([] (const SensorReader::Sample&) {});
    // The lock failure is known as soon as start returns, without waiting: a second reader on the
    // same platform shares the lock file and is refused.
    EXPECT_TRUE (second.hasFailed());
    EXPECT_STREQ (second.getErrorMessage(), "Motion sensor is already in use by another Bopwell instance");

    rig.reader.stop();
    // Once the first reader has stopped and released the lock, the same second reader can start.
    second.start ([] (const SensorReader::Sample&) {});
    EXPECT_FALSE (second.hasFailed());
    second.stop();
    rig.removeLockFolder();
}

TEST (SensorReader, StopOnANeverStartedReaderOnlySetsFlags)
{
    ReaderRig rig;
    // stop without a start must not fail, and the rate stays at 0.
    rig.reader.stop();
    EXPECT_FALSE (rig.reader.isRunning());
    EXPECT_FALSE (rig.reader.hasFailed());
    EXPECT_EQ (rig.reader.getSampleRateHz(), 0.0);
    rig.removeLockFolder();
}

TEST (SensorReader, LeavingTheRunStopsAStreamItStarted)
{
    ReaderRig rig;
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() > 10; }));
    // While streaming, driver 3 has ReportInterval 1000. stop sets it back to 0, and driver 9
    // reads 0 as well.
    EXPECT_EQ (rig.hub.driverProperty (3, "ReportInterval"), 1000);
    rig.reader.stop();
    EXPECT_EQ (rig.hub.driverProperty (3, "ReportInterval"), 0);
    EXPECT_EQ (rig.hub.driverProperty (9, "ReportInterval"), 0);
    rig.removeLockFolder();
}

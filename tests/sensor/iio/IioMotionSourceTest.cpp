/*
 * Drives the IIO motion source end to end against a fake accelerometer tree under a scratch root,
 * through the sensor platform and a SensorReader. FaultyFiles injects refused writes, opens and
 * access checks, and reads that fail mid-stream, and it records every attribute write in order.
 * SourceRig owns that chain; start() begins reading, and feed() runs a FakeAccelerometerFeed on
 * its own thread until stopFeed(). The tests pin the order of writes on setup and restore, which
 * refusals fail and which fall back to polling, and that samples arrive as sent in every driver
 * shape. They also cover that a removed device is reported and found again on retry, and that
 * streaming allocates nothing.
 */
#include "sensor/iio/IioMotionSource.h"

#include "IioFixtures.h"
#include "processor/ReplayRig.h"
#include "processor/SensorMidiProcessor.h"
#include "sensor/SensorReader.h"
#include "sensor/iio/FakeAccelerometerFeed.h"
#include "sensor/iio/IioMessages.h"
#include "support/AllocationCounter.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace bopwell;
using namespace bopwell::iio;
using bopwell::testing::attribute;
using bopwell::testing::putAttribute;

namespace
{
// A fake accelerometer under a scratch root, read by a sensor reader through the IIO source.
struct SourceRig
{
    // The fake's build() returns an empty string when the tree was made; any other text is a
    // message, shown by the expectation.
    explicit SourceRig (FakeAccelerometerOptions options = {}) : fake (rootPath(), options) { EXPECT_EQ (fake.build(), ""); }

    std::string rootPath() const { return root.getFullPathName().toStdString(); }
    // Reads an attribute under the device's own folder, trailing whitespace trimmed.
    std::string device (const std::string& below) const { return attribute (root, "sys/bus/iio/devices/" + fake.id() + "/" + below); }

    void start()
    {
        // The callback runs on the reader's thread while the test thread counts and copies
        // samples, hence the lock. The 100'000 cap bounds memory if a test runs long.
        reader.start (
            [this] (const SensorReader::Sample& sample)
            {
                const std::lock_guard guard (samplesLock);
                if (samples.size() < 100'000)
                    samples.push_back (sample);
            });
    }

    size_t sampleCount()
    {
        const std::lock_guard guard (samplesLock);
        return samples.size();
    }

    // Feeds the desk on a thread of its own until stopped.
    void feed (FakeAccelerometerFeed& feed, std::uint64_t scanLimit = 0)
    {
        // The feed is captured by reference, so it must outlive the thread; stopFeed() joins it.
        feeder = std::thread ([this, &feed, scanLimit] { feed.run (stopFeeding, scanLimit); });
    }

    void stopFeed()
    {
        stopFeeding.store (true);
        if (feeder.joinable())
            feeder.join();
        // Cleared again so a later feed() on the same rig runs rather than stopping at once, as
        // the retry tests need.
        stopFeeding.store (false);
    }

    // The reader stops before the feeder is joined. The members then go in reverse order of
    // declaration: the reader before the platform, source and files, and the scratch folder last.
    ~SourceRig()
    {
        reader.stop();
        stopFeed();
    }

    // Declaration order is construction order: root needs scratch, fake needs root, files needs
    // root, the source needs files and the fake's id, the platform needs the source, and the
    // reader needs the platform.
    bopwell::testing::ScratchFolder scratch;
    juce::File root = scratch.folder ("root");
    FakeAccelerometer fake;
    bopwell::testing::FaultyFiles files { root };
    IioMotionSource source { files, fake.id(), EngineClock::steady() };
    platform::SensorPlatform platform { source, EngineClock::steady(), scratch.file ("lock/motion-sensor.lock") };
    SensorReader reader { platform };
    std::mutex samplesLock;
    std::vector<SensorReader::Sample> samples;
    std::atomic<bool> stopFeeding { false };
    std::thread feeder;
};

// The expected setup writes for the default fake, in order: timestamp clock, each channel enabled,
// trigger, rate, buffer length, and the buffer enabled last.
const std::vector<std::string> bmc150Setup {
    "current_timestamp_clock=monotonic",
    "scan_elements/in_accel_x_en=1",
    "scan_elements/in_accel_y_en=1",
    "scan_elements/in_accel_z_en=1",
    "scan_elements/in_timestamp_en=1",
    "trigger/current_trigger=bmc150_accel-dev0",
    "sampling_frequency=1000",
    "buffer/length=256",
    "buffer/enable=1",
};

// Restore undoes the setup in reverse order, writing back the values found before, such as the
// rate "100.000000" and the realtime clock.
const std::vector<std::string> bmc150Restore {
    "buffer/enable=0",
    "buffer/length=2",
    "sampling_frequency=100.000000",
    "trigger/current_trigger=",
    "scan_elements/in_timestamp_en=0",
    "scan_elements/in_accel_z_en=0",
    "scan_elements/in_accel_y_en=0",
    "scan_elements/in_accel_x_en=0",
    "current_timestamp_clock=realtime",
};

// Takes the first list by value so it can be appended to and returned without touching the
// caller's copy.
std::vector<std::string> joined (std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}
} // namespace

TEST (IioMotionSource, SetsUpTheBufferEnablingItLastAndPutsEverythingBackOnStop)
{
    SourceRig rig;
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.isRunning(); }));
    // writes() is read only once the reader runs, so every setup write has happened. An empty note
    // means no fallback was taken.
    EXPECT_EQ (rig.files.writes(), bmc150Setup);
    EXPECT_TRUE (rig.fake.bufferEnabled());
    EXPECT_STREQ (rig.source.note(), "");

    rig.reader.stop();
    // Stopping appends exactly the restore, after the setup.
    EXPECT_EQ (rig.files.writes(), joined (bmc150Setup, bmc150Restore));
    EXPECT_EQ (rig.device ("buffer/enable"), "0");
    EXPECT_EQ (rig.device ("sampling_frequency"), "100.000000");
    EXPECT_FALSE (rig.reader.hasFailed());
}

TEST (IioMotionSource, PutsBackWhatItChangedWhenTheSetUpFails)
{
    SourceRig rig;
    rig.files.refuseWrite ("buffer/enable", EINVAL);
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
    EXPECT_STREQ (rig.reader.getErrorMessage(), messages::setupFailed);
    EXPECT_FALSE (rig.reader.isRunning());

    // FaultyFiles records a refused write nowhere, so the enable drops from the setup. The restore
    // starts at its second entry because buffer/enable=0 is not written for an enable that never
    // took.
    auto expected = bmc150Setup;
    expected.pop_back(); // the refused enable
    expected = joined (expected, { bmc150Restore.begin() + 1, bmc150Restore.end() });
    EXPECT_EQ (rig.files.writes(), expected);
    EXPECT_EQ (rig.device ("scan_elements/in_accel_x_en"), "0");
}

TEST (IioMotionSource, RefusalsGiveTheirMessageOrFallBackToPolling)
{
    struct Case
    {
        const char* what;
        int openError;
        bool rawReadable;
        const char* errorMessage; // "" when it plays
        const char* note;
    };
    // An open refused with EBUSY or EACCES falls back to polling the raw axes when they are
    // readable, reported by the source's note and not as a failure. When the axes are unreadable
    // it fails with that refusal's message. ENODEV fails even with readable axes.
    const Case cases[] {
        { "the buffer is busy, the axes are readable", EBUSY, true, "", messages::polledWhileBusy },
        { "the buffer is busy, the axes are not", EBUSY, false, messages::busy, "" },
        { "the device may not be opened, the axes may be read", EACCES, true, "", messages::polledWhileBusy },
        { "nothing may be read", EACCES, false, messages::permission, "" },
        { "the device went away while being set up", ENODEV, true, messages::removed, "" },
    };
    for (const auto& c : cases)
    {
        SourceRig rig;
        rig.files.refuseOpen (c.openError);
        // Refusing access to in_accel_x_raw is how a case makes the raw axes unreadable.
        if (! c.rawReadable)
            rig.files.refuseAccess ("in_accel_x_raw", EACCES);
        rig.start();
        ASSERT_TRUE (test::eventually ([&] { return rig.reader.isRunning() || rig.reader.hasFailed(); })) << c.what;
        EXPECT_STREQ (rig.reader.getErrorMessage(), c.errorMessage) << c.what;
        // The reader counts as failed exactly when an error message is expected.
        EXPECT_EQ (rig.reader.hasFailed(), *c.errorMessage != '\0') << c.what;
        EXPECT_STREQ (rig.source.note(), c.note) << c.what;
        rig.reader.stop();
        // Whether it polled or failed, stopping must leave the buffer off and the channel
        // disabled.
        EXPECT_EQ (rig.device ("buffer/enable"), "0") << c.what;
        EXPECT_EQ (rig.device ("scan_elements/in_accel_x_en"), "0") << c.what;
    }
}

TEST (IioMotionSource, ADeviceThatIsNotThereOrCannotBeReadSaysSo)
{
    {
        SourceRig rig;
        // Removed before the first start: the device is reported as not there.
        rig.fake.remove();
        rig.start();
        ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
        EXPECT_STREQ (rig.reader.getErrorMessage(), messages::notThere);
    }
    {
        SourceRig rig;
        // Neither raw axes nor buffer may be accessed, so the permission failure comes before any
        // write.
        rig.files.refuseAccess ("in_accel_x_raw", EACCES);
        rig.files.refuseAccess ("buffer/enable", EACCES);
        rig.start();
        ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
        EXPECT_STREQ (rig.reader.getErrorMessage(), messages::permission);
        EXPECT_TRUE (rig.files.writes().empty()); // refused before anything was touched
    }
    {
        SourceRig rig;
        // Gives the Y channel a type the scan decoder does not accept, so setup fails as
        // unreadable scans.
        putAttribute (rig.root, "sys/bus/iio/devices/iio:device0/scan_elements/in_accel_y_type", "le:f32/32>>0");
        rig.start();
        ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
        EXPECT_STREQ (rig.reader.getErrorMessage(), messages::unreadableScans);
    }
}

namespace
{
struct DeskRun
{
    std::vector<SensorReader::Sample> received;
    std::vector<SensorReader::Sample> sent;
    double rateHz = 0.0;
};

// Four seconds of the desk model, tapped at the given times, through a fake accelerometer of the
// shape and the IIO source into a sensor reader.
DeskRun runDesk (FakeAccelerometerOptions options, const std::vector<double>& tapSeconds)
{
    // The rig is built from the options, and the feed runs as fast as the reader takes scans, with
    // a tap at each requested time.
    SourceRig rig (options);
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::asFastAsRead);
    for (const auto t : tapSeconds)
        feed.addTap ({ t });
    rig.start();
    DeskRun run;
    // A run that never starts comes back with rateHz 0, which the callers assert against.
    if (! test::eventually ([&] { return rig.reader.isRunning(); }))
        return run;
    run.rateHz = rig.fake.rateHz();
    // Four seconds at the rate the fake was set to: at 1000 Hz, 4000 scans, which is also the
    // feed's scan limit.
    const auto scans = static_cast<std::uint64_t> (4.0 * run.rateHz);
    rig.feed (feed, scans);
    // The result is ignored here; callers compare the counts themselves.
    test::eventually ([&] { return rig.sampleCount() >= scans; });
    rig.reader.stop();
    rig.stopFeed();
    const std::lock_guard guard (rig.samplesLock);
    run.received = rig.samples;
    run.sent = feed.sentSamples();
    return run;
}

std::vector<double> hitOnsetsMs (const std::vector<SensorReader::Sample>& samples, double rateHz)
{
    struct Hits final : HitObserver
    {
        void hitFired (const FiredHit& hit) noexcept override
        {
            // Onsets are nanoseconds after ReplayRig::originNs turned into milliseconds: an onset
            // 1 s after the origin gives 1000.0.
            onsetsMs.push_back (static_cast<double> (hit.onsetNs - ReplayRig::originNs) / 1e6);
        }
        std::vector<double> onsetsMs;
    } hits;
    SampleStream stream;
    stream.samples = samples;
    // The samples are replayed row by row through the processor at the measured rate, so hit
    // detection sees the stream as it arrived.
    ReplayRig replay (stream, rateHz);
    replay.processor.setHitObserver (&hits);
    for (size_t row = 0; row < replay.rowCount(); ++row)
        replay.feed (row);
    // Detached before hits goes out of scope, so the processor holds no pointer to it.
    replay.processor.setHitObserver (nullptr);
    return hits.onsetsMs;
}
} // namespace

// Every driver shape, either byte order: the desk's motion arrives as sent, to the sensor's
// resolution, not a scan lost or added.
TEST (IioMotionSource, TheDesksMotionArrivesAsSentInEveryDriverShape)
{
    for (const auto shape : { DriverShape::hidSensor, DriverShape::bmc150, DriverShape::stAccel })
        for (const bool bigEndian : { false, true })
        {
            // Names each combination as twice the shape's enum value, plus one for big-endian.
            SCOPED_TRACE (static_cast<int> (shape) * 2 + (bigEndian ? 1 : 0));
            const auto run = runDesk ({ .shape = shape, .bigEndian = bigEndian }, { 1.0, 2.0 });
            ASSERT_GT (run.rateHz, 0.0);
            // As many samples received as sent, and exactly rate × 4, so no scan was lost or
            // added.
            ASSERT_EQ (run.received.size(), run.sent.size());
            ASSERT_EQ (run.received.size(), static_cast<size_t> (4.0 * run.rateHz));
            // The HID shape carries 32-bit values; the others are 12-bit, so their tolerance is
            // wider.
            const double resolution = shape == DriverShape::hidSensor ? 1e-6 : 0.001;
            // Every seventh sample is compared, spreading the check over the run.
            for (size_t i = 0; i < run.sent.size(); i += 7)
            {
                ASSERT_NEAR (run.received[i].accelX, run.sent[i].accelX, resolution) << "sample " << i;
                ASSERT_NEAR (run.received[i].accelZ, run.sent[i].accelZ, resolution) << "sample " << i;
            }
        }
}

// A sensor fine enough for the built-in calibration: five taps are five hits at their times. (The
// 12-bit shapes count in steps of about a milli-g, more than the built-in threshold; they play
// once calibrated.)
TEST (IioMotionSource, FiveTapsOnTheDeskAreFiveHitsAtTheirTimes)
{
    // Taps 0.6 s apart; each onset must fall within 10 ms of its tap.
    const std::vector<double> tapSeconds { 1.0, 1.6, 2.2, 2.8, 3.4 };
    for (const bool bigEndian : { false, true })
    {
        const auto run = runDesk ({ .shape = DriverShape::hidSensor, .bigEndian = bigEndian }, tapSeconds);
        const auto onsets = hitOnsetsMs (run.received, run.rateHz);
        ASSERT_EQ (onsets.size(), tapSeconds.size()) << "at " << run.rateHz << " Hz";
        for (size_t i = 0; i < tapSeconds.size(); ++i)
            EXPECT_NEAR (onsets[i], tapSeconds[i] * 1000.0, 10.0);
    }
}

TEST (IioMotionSource, ScansSplitAcrossWritesArriveWhole)
{
    SourceRig rig ({ .shape = DriverShape::hidSensor });
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.isRunning(); }));
    // Writing straight into the fake's FIFO lets the test choose how the bytes of the scans are
    // split.
    const int fifo = ::open (rig.fake.fifoPath().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE (fifo, 0);

    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 5; ++i)
    {
        // Timestamps 1 s plus i milliseconds.
        const auto scan = rig.fake.encode ({ 0.1 * i, -0.05 * i, -1.0 }, 1'000'000'000 + i * 1'000'000);
        bytes.insert (bytes.end(), scan.begin(), scan.end());
    }
    // Two and a half scans, the rest of the third a moment later, then the last two byte by byte.
    const std::vector<size_t> pieces { 60, 12, 1, 1, 1 };
    size_t at = 0;
    for (const auto piece : pieces)
    {
        ASSERT_EQ (::write (fifo, bytes.data() + at, piece), static_cast<ssize_t> (piece));
        at += piece;
        // The pause lets the reader take each piece as a read of its own, not one merged read.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    while (at < bytes.size())
    {
        ASSERT_EQ (::write (fifo, bytes.data() + at, 1), 1);
        ++at;
    }
    // Five samples, no more, no fewer, whatever the splits.
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() == 5; }));
    ::close (fifo);
    rig.reader.stop();

    const std::lock_guard guard (rig.samplesLock);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (rig.samples[static_cast<size_t> (i)].accelX, 0.1 * i, 1e-5) << i;
        EXPECT_NEAR (rig.samples[static_cast<size_t> (i)].accelY, -0.05 * i, 1e-5) << i;
    }
}

TEST (IioMotionSource, ARemovedDeviceIsLostAndARetryFindsItBack)
{
    SourceRig rig;
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::realTime);
    rig.start();
    rig.feed (feed);
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() > 200; }));
    EXPECT_TRUE (rig.reader.isRunning());

    rig.fake.remove();
    // Stopping the feed as well closes the FIFO's writer, as a removed device's would be.
    rig.stopFeed(); // the device's writer goes with it
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
    EXPECT_STREQ (rig.reader.getErrorMessage(), messages::removed);
    // A lost sensor also stops running, not only reports the failure.
    EXPECT_TRUE (test::eventually ([&] { return ! rig.reader.isRunning(); }));

    // The tree is rebuilt and fed again before the retry, so there is a device to find.
    ASSERT_EQ (rig.fake.build(), "");
    rig.feed (feed);
    const auto before = rig.sampleCount();
    // Stopping and then starting is the retry; more than 200 new samples show the stream really
    // resumed.
    rig.reader.stop(); // Retry Sensor
    rig.start();
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() > before + 200; }));
    EXPECT_TRUE (rig.reader.isRunning());
    EXPECT_FALSE (rig.reader.hasFailed());
    EXPECT_STREQ (rig.reader.getErrorMessage(), "");
}

TEST (IioMotionSource, AReadThatFailsWithNoDeviceEndsTheStreamAsLost)
{
    SourceRig rig;
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::realTime);
    // Scans of the default shape are 16 bytes, so exactly 100 whole scans get through before reads
    // fail with ENODEV.
    rig.files.failReadsAfter (16 * 100, ENODEV);
    rig.start();
    rig.feed (feed);
    ASSERT_TRUE (test::eventually ([&] { return rig.reader.hasFailed(); }));
    EXPECT_STREQ (rig.reader.getErrorMessage(), messages::removed);
    EXPECT_EQ (rig.sampleCount(), 100u);
    EXPECT_TRUE (test::eventually ([&] { return ! rig.reader.isRunning(); }));
    // Even a stream lost mid-read leaves the buffer turned off.
    EXPECT_EQ (rig.device ("buffer/enable"), "0");
}

TEST (IioMotionSource, MeasuresTheRateFromTheTimestamps)
{
    // The ST shape in big-endian, fed far faster than real time.
    SourceRig rig ({ .shape = DriverShape::stAccel, .bigEndian = true });
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::asFastAsRead);
    rig.start();
    rig.feed (feed, 2000);
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() >= 2000; }));
    // Read far faster than real time, the rate is still the sensor's own.
    EXPECT_NEAR (rig.reader.getSampleRateHz(), 400.0, 0.5);
    EXPECT_EQ (rig.source.scansMissed(), 0u);
}

// The whole lifecycle on a real desk: Power comes on by itself once the accelerometer delivers, its
// removal turns Power off as a lost sensor, and Retry Sensor plays it again once it is back.
TEST (IioMotionSource, TheProcessorLosesARemovedAccelerometerAndRetryFindsItBack)
{
    SourceRig rig ({ .shape = DriverShape::hidSensor });
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::realTime);
    rig.feed (feed);
    // The processor is built on the rig's platform, so it reads the same fake device.
    SensorMidiProcessor processor (EngineClock::steady(), rig.platform);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (test::eventually (
        [&]
        {
            // Supervision runs only when ticked, so every poll ticks it first.
            processor.superviseTick();
            return processor.readStatus().powerOn;
        }));
    // The status reports the rate as measured from the device, 1000 Hz for this shape.
    EXPECT_NEAR (processor.readStatus().sensorRateHz, 1000.0, 1.0);

    rig.fake.remove();
    rig.stopFeed();
    ASSERT_TRUE (test::eventually (
        [&]
        {
            processor.superviseTick();
            return ! processor.readStatus().powerOn;
        }));
    EXPECT_TRUE (processor.readStatus().sensorFailed);
    EXPECT_STREQ (processor.readStatus().sensorErrorMessage, messages::removed);

    ASSERT_EQ (rig.fake.build(), "");
    rig.feed (feed);
    // The feed is restarted before retrying, so samples are flowing when the retry opens the
    // device again.
    processor.retrySensor();
    EXPECT_TRUE (test::eventually (
        [&]
        {
            processor.superviseTick();
            // setPower(true) returns true only once the sensor delivers again, so the wait ends
            // when playing is possible.
            return processor.setPower (true); // refused until the sensor delivers again
        }));
    EXPECT_FALSE (processor.readStatus().sensorFailed);
    EXPECT_STREQ (processor.readStatus().sensorErrorMessage, "");
}

// The sensor thread allocates nothing per scan, buffered or polled: reading, carrying, decoding,
// measuring and handing on.
TEST (IioMotionSource, StreamingAllocatesNothing)
{
    for (const bool polled : { false, true })
    {
        SCOPED_TRACE (polled ? "polled" : "buffered");
        SourceRig rig ({ .shape = DriverShape::hidSensor });
        if (polled)
            rig.files.refuseOpen (EBUSY);
        FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::asFastAsRead);
        rig.feed (feed);

        // Counting runs from the 20th sample to the 220th, skipping start-up allocations. The
        // counter is made and read inside the callback, on the sensor thread itself.
        constexpr std::size_t countFrom = 20, countTo = 220;
        std::atomic<std::size_t> seen { 0 };
        // -1 marks a count not yet taken; the wait ends once a real count, possibly 0, is stored.
        std::atomic<long> allocations { -1 };
        std::optional<test::AllocationCounter> counter;
        rig.reader.start (
            [&] (const SensorReader::Sample&)
            {
                const auto at = ++seen;
                if (at == countFrom)
                    counter.emplace();
                else if (at == countTo)
                {
                    allocations.store (static_cast<long> (counter->allocations()));
                    counter.reset();
                }
            });
        ASSERT_TRUE (test::eventually ([&] { return allocations.load() >= 0; }));
        rig.reader.stop();
        EXPECT_EQ (allocations.load(), 0);
    }
}

// A gyroscope on the accelerometer's chip plays along, as the sensor hub's does, and is put back
// as it was found too.
TEST (IioMotionSource, AGyroscopeOnTheSameChipPlaysAlong)
{
    SourceRig rig ({ .shape = DriverShape::bmc150, .gyroscope = true });
    FakeAccelerometerFeed feed (rig.fake, {}, FakeAccelerometerFeed::Pace::asFastAsRead);
    rig.start();
    // The rotations come through a buffer of their own, which the feed finds only once the reader
    // has opened it: on a busy machine that can be after any fixed number of scans, so the desk is
    // fed until the rotations have arrived.
    rig.feed (feed);
    const auto rotationSeen = [&]
    {
        const std::lock_guard guard (rig.samplesLock);
        return std::any_of (rig.samples.begin(), rig.samples.end(), [] (const auto& s) { return s.gyroFresh; });
    };
    // The test waits for both enough samples and at least one fresh rotation, since when rotations
    // begin depends on the reader opening the gyroscope's buffer.
    ASSERT_TRUE (test::eventually ([&] { return rig.sampleCount() >= 2000 && rotationSeen(); }));
    EXPECT_TRUE (rig.reader.hasGyro());
    rig.reader.stop();
    rig.stopFeed();
    // The feed must actually have written rotations, so the checks below are not vacuous.
    EXPECT_GT (feed.rotationsWritten(), 0u);

    const std::lock_guard guard (rig.samplesLock);
    const auto fresh = std::count_if (rig.samples.begin(), rig.samples.end(), [] (const auto& s) { return s.gyroFresh; });
    EXPECT_GT (fresh, 0);
    // The tolerance is converted from radians to degrees, matching samples compared against
    // rotations in degrees per second.
    const double count = 0.001065 * degreesPerRadian;
    for (const auto& sample : rig.samples)
        if (sample.gyroFresh)
        {
            ASSERT_NEAR (sample.gyroX, FakeAccelerometerFeed::rotationDps[0], count);
            ASSERT_NEAR (sample.gyroZ, 0.0, count);
        }
    // The gyroscope's device is restored too: buffer off and its channel disabled.
    EXPECT_EQ (attribute (rig.root, "sys/bus/iio/devices/" + rig.fake.gyroscopeId() + "/buffer/enable"), "0");
    EXPECT_EQ (attribute (rig.root, "sys/bus/iio/devices/" + rig.fake.gyroscopeId() + "/scan_elements/in_anglvel_x_en"), "0");
}

/*
 * Plays the sensor behind a FakeAccelerometer on a thread of its own. run() waits until a reader
 * opens the FIFO and enables the buffer, then builds a DeskModel at the rate read from the device,
 * encodes each sample and writes it as one scan. It counts written and dropped scans and keeps the
 * sent samples. When the reader leaves, run() waits for a reader again. Other threads may read the
 * atomic counters, and sentSamples() copies the list under sentLock.
 */
#include "sensor/iio/FakeAccelerometerFeed.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace bopwell::iio
{

namespace
{
    // Interval between checks while waiting for a reader or for the buffer to be enabled.
    constexpr auto lookAgain = std::chrono::milliseconds (20);
    // Caps the kept samples, which would take 100 minutes at 100 Hz; later scans are still sent
    // but not kept.
    constexpr std::size_t mostSamplesKept = 600'000;
    // How often, in scans, to look for a reader of the gyroscope.
    constexpr std::uint64_t gyroscopeLookEvery = 50;

    // A write into a FIFO whose reader left raises SIGPIPE; this thread wants EPIPE instead.
    void ignoreBrokenPipesOnThisThread()
    {
        sigset_t pipe;
        sigemptyset (&pipe);
        sigaddset (&pipe, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipe, nullptr);
    }

    // With SIGPIPE blocked, a failed write leaves the signal pending on the thread; sigtimedwait
    // with a zero timeout takes it off without waiting.
    void discardPendingBrokenPipe()
    {
        sigset_t pipe;
        sigemptyset (&pipe);
        sigaddset (&pipe, SIGPIPE);
        const timespec now {};
        sigtimedwait (&pipe, nullptr, &now);
    }

    // Steady-clock nanoseconds, the first timestamp of each stream.
    std::int64_t monotonicNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
} // namespace

FakeAccelerometerFeed::FakeAccelerometerFeed (const FakeAccelerometer& fake, DeskModel::Options desk, Pace feedPace) :
    device (fake), deskOptions (std::move (desk)), pace (feedPace)
{
}

void FakeAccelerometerFeed::addTap (const DeskTap& tap) { taps.push_back (tap); }

// Returns a copy taken under the lock, so the caller can read it while run() appends.
std::vector<SensorReader::Sample> FakeAccelerometerFeed::sentSamples() const
{
    const std::lock_guard lock (sentLock);
    return sent;
}

// Returns the write descriptor once a reader has the FIFO open, or -1 when stop is requested
// first.
int FakeAccelerometerFeed::waitForReader (const std::atomic<bool>& stopRequested) const
{
    while (! stopRequested.load())
    {
        // Without a reader, opening for writing fails at once (ENXIO) instead of blocking.
        const int fifo = ::open (device.fifoPath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo >= 0)
            return fifo;
        std::this_thread::sleep_for (lookAgain);
    }
    return -1;
}

// Checks buffer/enable every 20 ms until it reads 1; false once stop is requested.
bool FakeAccelerometerFeed::waitForBuffer (const std::atomic<bool>& stopRequested) const
{
    while (! stopRequested.load())
    {
        if (device.bufferEnabled())
            return true;
        std::this_thread::sleep_for (lookAgain);
    }
    return false;
}

// In realTime, a write that is short or would block counts as dropped. In asFastAsRead, the loop
// polls up to 50 ms for room and writes the whole scan again until it goes in whole, the reader
// leaves or stop is requested.
FakeAccelerometerFeed::Sent FakeAccelerometerFeed::send (int fifo, const std::vector<std::uint8_t>& scan, const std::atomic<bool>& stopRequested)
{
    while (! stopRequested.load())
    {
        const auto result = ::write (fifo, scan.data(), scan.size());
        if (result == static_cast<ssize_t> (scan.size()))
            return Sent::whole;
        if (result < 0 && errno == EPIPE)
        {
            discardPendingBrokenPipe();
            return Sent::readerGone;
        }
        if (pace == Pace::realTime)
            return Sent::dropped;
        pollfd writable { fifo, POLLOUT, 0 };
        ::poll (&writable, 1, 50);
    }
    return Sent::dropped;
}

// Returns -1 without a gyroscope or with its buffer disabled, and also when no reader holds its
// FIFO, since a non-blocking open for writing fails then.
int FakeAccelerometerFeed::openGyroscope() const
{
    if (! device.hasGyroscope() || ! device.gyroscopeBufferEnabled())
        return -1;
    return ::open (device.gyroscopeFifoPath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

// A short or blocked write keeps the FIFO open; only a whole scan is counted in rotations.
int FakeAccelerometerFeed::sendRotation (int fifo, std::int64_t stampNs)
{
    const auto scan = device.encodeRotation (rotationDps, stampNs);
    const auto result = ::write (fifo, scan.data(), scan.size());
    if (result < 0 && errno == EPIPE)
    {
        discardPendingBrokenPipe();
        ::close (fifo);
        return -1;
    }
    if (result == static_cast<ssize_t> (scan.size()))
        ++rotations;
    return fifo;
}

void FakeAccelerometerFeed::run (const std::atomic<bool>& stopRequested, std::uint64_t scanLimit)
{
    // Blocks SIGPIPE before any write, so a reader that left shows up as EPIPE.
    ignoreBrokenPipesOnThisThread();
    while (! stopRequested.load())
    {
        const int fifo = waitForReader (stopRequested);
        if (fifo < 0 || ! waitForBuffer (stopRequested))
        {
            if (fifo >= 0)
                ::close (fifo);
            return;
        }

        // Each stream starts the desk afresh at the rate the reader chose.
        auto options = deskOptions;
        // A rate of 0 from the device, missing or unreadable, falls back to the configured desk
        // rate.
        options.rateHz = device.rateHz() > 0.0 ? device.rateHz() : deskOptions.rateHz;
        DeskModel desk (options);
        for (const auto& tap : taps)
            desk.addTap (tap);
        // 100 Hz gives a period of 10,000,000 ns.
        const auto periodNs = static_cast<std::int64_t> (1e9 / options.rateHz);
        auto stamp = monotonicNs();
        // due advances by whole periods from the start of the stream, not from each wake-up, so a
        // late wake-up is caught up rather than adding drift.
        auto due = std::chrono::steady_clock::now();

        std::uint64_t streamScans = 0;
        bool readerThere = true;
        int gyroscopeFifo = -1;
        while (readerThere && ! stopRequested.load() && (scanLimit == 0 || streamScans < scanLimit))
        {
            // A missing gyroscope reader is looked for whenever the count of whole scans in this
            // stream is a multiple of 50.
            if (gyroscopeFifo < 0 && streamScans % gyroscopeLookEvery == 0)
                gyroscopeFifo = openGyroscope();
            if (gyroscopeFifo >= 0)
                gyroscopeFifo = sendRotation (gyroscopeFifo, stamp);

            const auto sample = desk.nextSample();
            switch (send (fifo, device.encode ({ sample.accelX, sample.accelY, sample.accelZ }, stamp), stopRequested))
            {
                case Sent::whole:
                {
                    ++written;
                    ++streamScans;
                    const std::lock_guard lock (sentLock);
                    if (sent.size() < mostSamplesKept)
                        sent.push_back (sample);
                    break;
                }
                case Sent::dropped: ++dropped; break;
                case Sent::readerGone: readerThere = false; break;
            }
            // The timestamp advances for dropped scans too, so the reader sees the gap.
            stamp += periodNs;
            if (pace == Pace::realTime)
            {
                due += std::chrono::nanoseconds (periodNs);
                std::this_thread::sleep_until (due);
            }
        }
        ::close (fifo);
        if (gyroscopeFifo >= 0)
            ::close (gyroscopeFifo);
        // With a limit, run ends after the first stream that reaches it; a stream ended by its
        // reader leaving goes back to waiting.
        if (scanLimit != 0 && streamScans >= scanLimit)
            return;
    }
}

} // namespace bopwell::iio

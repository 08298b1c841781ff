#pragma once

#include "sensor/iio/FakeAccelerometer.h"
#include "sensor/platform/DeskModel.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace bopwell::iio
{

// The sensor behind a fake accelerometer: once a reader has enabled the buffer, writes the desk
// model's motion into the FIFO as scans at the rate the reader chose, taps included. A reader that
// goes away is waited for again, as a device outlives the programs that read it.
class FakeAccelerometerFeed
{
public:
    enum class Pace
    {
        realTime,   // one scan per period; scans the reader is too slow for are dropped, as the kernel does
        asFastAsRead, // every scan, as fast as the reader takes them, timestamps still a period apart
    };

    FakeAccelerometerFeed (const FakeAccelerometer& device, DeskModel::Options desk, Pace pace = Pace::realTime);

    // Taps in seconds from the first scan of the stream; add them before it starts.
    void addTap (const DeskTap& tap);
    // Feeds until stopRequested is seen or, when given, that many scans of one stream were written.
    void run (const std::atomic<bool>& stopRequested, std::uint64_t scanLimit = 0);

    std::uint64_t scansWritten() const noexcept { return written.load(); }
    std::uint64_t scansDropped() const noexcept { return dropped.load(); }
    // Scans of the gyroscope beside it, when the fake has one and a reader takes them.
    std::uint64_t rotationsWritten() const noexcept { return rotations.load(); }

    // A laptop resting on a desk barely turns: a steady quarter of a degree per second about X.
    static constexpr std::array<double, 3> rotationDps { 0.25, 0.0, 0.0 };
    // The desk's samples as sent, for checking what the reader made of them.
    std::vector<SensorReader::Sample> sentSamples() const;

private:
    enum class Sent
    {
        whole,
        dropped,
        readerGone,
    };

    int waitForReader (const std::atomic<bool>& stopRequested) const;
    bool waitForBuffer (const std::atomic<bool>& stopRequested) const;
    Sent send (int fifo, const std::vector<std::uint8_t>& scan, const std::atomic<bool>& stopRequested);
    int openGyroscope() const;
    // Writes one gyroscope scan; the FIFO, or -1 once its reader has gone.
    int sendRotation (int fifo, std::int64_t stampNs);

    const FakeAccelerometer& device;
    DeskModel::Options deskOptions;
    Pace pace;
    std::vector<DeskTap> taps;
    std::atomic<std::uint64_t> written { 0 };
    std::atomic<std::uint64_t> dropped { 0 };
    std::atomic<std::uint64_t> rotations { 0 };
    mutable std::mutex sentLock;
    std::vector<SensorReader::Sample> sent;
};

} // namespace bopwell::iio

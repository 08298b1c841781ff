#pragma once

#include "sensor/iio/Accelerometers.h"
#include "sensor/iio/IioFiles.h"
#include "sensor/iio/ScanDecoder.h"
#include "sensor/platform/SensorPlatform.h"

#include <condition_variable>
#include <mutex>

namespace bopwell::iio
{

class AttributeSession;

// One IIO accelerometer as a motion source. A run sets up the device's buffer (its channels, own
// trigger, rate, length and a watermark of one scan for latency, enabled last), reads scans as they
// come and puts every attribute back when it ends. Where the buffer cannot be had (another program
// holds it, or may not let us configure it) the axes are polled instead, and the note says so.
class IioMotionSource final : public platform::MotionSource
{
public:
    IioMotionSource (IioFiles& files, std::string deviceId, EngineClock& clock);

    const char* run (platform::MotionSink& sink, const std::atomic<bool>& stopRequested) override;
    void wake() noexcept override;

    // How the current or last run reads the sensor when that is worth telling: "" for a buffer.
    const char* note() const noexcept { return runNote.load(); }
    // Scans the kernel dropped from a full buffer, told by the timestamps.
    std::uint64_t scansMissed() const noexcept { return missed.load (std::memory_order_relaxed); }

    // Waits no longer than this for scans, so that a device removed without a word (poll does not
    // report removal) is read, and fails, at least this often.
    static constexpr int pollTimeoutMs = 250;

private:
    struct Outcome
    {
        const char* problem = nullptr;
        bool pollInstead = false;
    };

    // A device whose buffer a run sets up: the accelerometer, or a gyroscope beside it.
    struct BufferedDevice
    {
        std::string id;
        std::string name;
        std::string channel; // "in_accel" or "in_anglvel"
        std::string rateAttribute; // empty to leave the rate as it is
        double rateHz = 0.0;
        AxesConversion conversion;
    };

    struct Opened
    {
        Outcome refusal {}; // when there is no reader
        std::optional<ScanDecoder> decoder {};
        std::unique_ptr<ScanReader> reader {};
    };

    struct Stream
    {
        ScanReader& reader;
        const ScanDecoder& decoder;
    };

    Outcome runBuffered (const Accelerometer& sensor, platform::MotionSink& sink, const std::atomic<bool>& stopRequested);
    Opened openBuffer (AttributeSession& session, const BufferedDevice& device);
    const char* streamScans (Stream accelerometer, std::optional<Stream> gyroscope, platform::MotionSink& sink,
                             const std::atomic<bool>& stopRequested);
    // Reads every scan waiting without blocking; 0, or the errno of a failed read.
    template <typename PerScan>
    static int readWaiting (ScanReader& reader, std::vector<std::uint8_t>& chunk, ScanCarry& carry, PerScan&& perScan) noexcept;
    const char* runPolled (const Accelerometer& sensor, platform::MotionSink& sink, const std::atomic<bool>& stopRequested);
    void publish (ScanReader* reader);
    void sleepUntil (std::chrono::steady_clock::time_point instant);

    IioFiles& files;
    std::string id;
    EngineClock& clock;
    AxesConversion toG;

    std::atomic<const char*> runNote { "" };
    std::atomic<std::uint64_t> missed { 0 };

    std::mutex wakeLock;
    std::condition_variable wakeUp;
    ScanReader* activeReader = nullptr; // under wakeLock
    bool woken = false;                 // under wakeLock
};

} // namespace bopwell::iio

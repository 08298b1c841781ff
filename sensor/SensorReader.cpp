/*
 * Runs the platform's motion source on a thread of its own, guarded by the ownership lock.
 * Delivery turns the source's callbacks into atomics and calls to the user's callback. start takes
 * the lock, resets state and spawns the thread. stop sets the flag, wakes the source, joins and
 * unlocks. replayAt stops and then marks the reader running at a given rate with no thread at all.
 */
#include "sensor/SensorReader.h"

#include "sensor/SensorReport.h"

using namespace bopwell;

// Turns a source's readings into samples for the callback, and its news into the reader's state.
class SensorReader::Delivery final : public platform::MotionSink
{
public:
    explicit Delivery (SensorReader& owner) noexcept : reader (owner) {}

    void streamingStarted (bool withGyroscope) noexcept override
    {
        reader.gyroAvailable.store (withGyroscope);
        reader.running.store (true);
    }

    void accelerometer (const std::array<double, 3>& g) noexcept override
    {
        // Each accelerometer report becomes one sample, handed to onSample synchronously on the
        // sensor thread.
        assembler.accelerometerReport (g,
                                       [this] (const Sample& sample)
                                       {
                                           if (reader.onSample)
                                               reader.onSample (sample);
                                       });
    }

    void gyroscope (const std::array<double, 3>& degreesPerSecond) noexcept override { assembler.gyroscopeReport (degreesPerSecond); }

    void rateMeasured (double hz) noexcept override { reader.sampleRateHz.store (hz, std::memory_order_relaxed); }

private:
    SensorReader& reader;
    SampleAssembler assembler;
};

SensorReader::SensorReader (platform::SensorPlatform& sensorPlatform) noexcept : platform (sensorPlatform) {}

SensorReader::~SensorReader() { stop(); }

void SensorReader::fail (const char* message) noexcept
{
    errorMessage.store (message);
    failed.store (true);
}

void SensorReader::start (Callback callback)
{
    // Stopping first releases this reader's own lock, which the acquire below would otherwise find
    // held.
    if (thread.joinable())
        stop();

    auto lock = SensorOwnershipLock::acquire (platform.lockFile);
    if (! lock.isHeld())
    {
        onSample = nullptr;
        running.store (false);
        gyroAvailable.store (false);
        fail (lock.message());
        return;
    }

    ownershipLock = std::move (lock);
    onSample = std::move (callback);
    stopRequested.store (false);
    failed.store (false);
    gyroAvailable.store (false);
    errorMessage.store ("");

    try
    {
        // The thread captures this, so the destructor's stop must join it before members go away.
        thread = std::thread ([this] { runThread(); });
    }
    catch (...)
    {
        onSample = nullptr;
        running.store (false);
        gyroAvailable.store (false);
        fail ("Could not create the sensor thread");
        // The lock is freed so that another instance can take the sensor.
        ownershipLock.release();
    }
}

void SensorReader::stop()
{
    // The flag is set before the wake, so a woken source sees the request.
    stopRequested.store (true);
    platform.source.wake();
    if (thread.joinable())
        thread.join();
    running.store (false);
    // Cleared only after the join, so the thread can never be inside a callback that is being
    // reset.
    onSample = nullptr;
    ownershipLock.release();
}

void SensorReader::replayAt (double rateHz)
{
    stop();
    failed.store (false);
    gyroAvailable.store (false);
    errorMessage.store ("");
    sampleRateHz.store (rateHz, std::memory_order_relaxed);
    // No thread sets this back; only a later stop clears it.
    running.store (true);
}

void SensorReader::runThread()
{
    Delivery delivery (*this);
    // A null return means a clean stop; anything else is the error text.
    if (const auto problem = platform.source.run (delivery, stopRequested))
        fail (problem);
    running.store (false);
}

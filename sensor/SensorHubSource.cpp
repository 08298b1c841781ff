/*
 * Streams motion data from HID sensors to a MotionSink. run prepares the sensor drivers, which
 * DriverRestoreGuard restores when run leaves. stream then opens a HID manager and takes the first
 * accelerometer and every gyroscope whose reports have the expected length. Their reports pass
 * through Reports objects to the sink while the manager runs in 250 ms slices, until stopRequested
 * is set or the run finishes, with the accelerometer rate measured between slices. The manager is
 * published under runLoopMutex while stream runs, so wake can stop it from outside; run returns a
 * problem text, or null when stopped on request.
 */
#include "sensor/SensorHubSource.h"

#include "sensor/SensorDriverControl.h"
#include "sensor/SensorReport.h"

#include <iostream>
#include <vector>

namespace bopwell
{

namespace
{
    constexpr std::int64_t sensorUsagePage = 0xFF00;
    constexpr std::uint64_t runLoopSliceNs = 250'000'000;
} // namespace

// Hands one device's decoded reports to the sink, counting the accelerometer's for the rate.
class SensorHubSource::Reports final : public platform::ReportSink
{
public:
    Reports (platform::MotionSink& destination, bool accelerometer) noexcept : sink (destination), isAccelerometer (accelerometer) {}

    // Reports that decodeSensorReport refuses are dropped uncounted. Gyroscope reports go to the
    // sink without counting, so the count is the accelerometer's alone.
    void handleReport (const std::uint8_t* report, std::size_t length) noexcept override
    {
        const auto axes = decodeSensorReport (report, length);
        if (! axes)
            return;
        if (! isAccelerometer)
            return sink.gyroscope (*axes);
        // A relaxed atomic is enough here, since the rate loop needs only a growing total, not
        // ordering with the sink's data.
        count.fetch_add (1, std::memory_order_relaxed);
        sink.accelerometer (*axes);
    }

    std::uint64_t reports() const noexcept { return count.load (std::memory_order_relaxed); }

private:
    platform::MotionSink& sink;
    bool isAccelerometer;
    std::atomic<std::uint64_t> count { 0 };
};

SensorHubSource::SensorHubSource (platform::Registry& hubRegistry, platform::HidSystem& hidSystem, platform::Sleeper& hubSleeper,
                                  EngineClock& engineClock, int ownProcessId) noexcept :
    registry (hubRegistry), hid (hidSystem), sleeper (hubSleeper), clock (engineClock), processId (ownProcessId)
{
}

// Guarded by runLoopMutex, so wake never calls stop on a manager while it is being published or
// unpublished.
void SensorHubSource::publishRunLoop (platform::HidManager* loop)
{
    const std::lock_guard lock (runLoopMutex);
    runLoop = loop;
}

void SensorHubSource::wake() noexcept
{
    const std::lock_guard lock (runLoopMutex);
    // With nothing published, wake has no effect, whether it is called before stream starts or
    // after it ends.
    if (runLoop != nullptr)
        runLoop->stop();
}

const char* SensorHubSource::run (platform::MotionSink& sink, const std::atomic<bool>& stopRequested)
{
    SensorDriverControl drivers (registry, sleeper, clock, processId);
    DriverRestoreGuard restoreGuard (drivers, std::cerr); // leaves with the run, on every path

    if (const auto problem = drivers.prepareSensorDrivers (restoreGuard.needsRestore))
        return problem;
    return stream (sink, stopRequested);
}

const char* SensorHubSource::stream (platform::MotionSink& sink, const std::atomic<bool>& stopRequested)
{
    auto manager = hid.createManager (sensorUsagePage);
    if (manager == nullptr)
        return "IOHIDManagerCreate failed";

    publishRunLoop (manager.get());
    // Declared after manager, so its destructor runs first on every return. That unpublishes the
    // manager before it is destroyed, and wake can no longer reach it.
    struct Unpublish
    {
        SensorHubSource& source;
        ~Unpublish() { source.publishRunLoop (nullptr); }
    } unpublish { *this };

    if (! manager->open())
        return "IOHIDManagerOpen failed - cannot access the motion sensors";

    const auto devices = manager->devices();
    if (! devices || devices->empty())
        return "No motion sensor found (requires M1 Pro or newer)";

    struct TakenDevice
    {
        platform::HidDeviceId id;
        bool isAccelerometer;
    };
    std::vector<TakenDevice> taken;
    bool haveAccelerometer = false, haveGyroscope = false;
    for (const auto& device : *devices)
    {
        // Only the first usage 3 device is taken, as the accelerometer. Every usage 9 device is
        // taken as a gyroscope, and all of them share one Reports object.
        if (device.maxInputReportSize != static_cast<std::int64_t> (sensorReportLength) || ! device.primaryUsage)
            continue;
        if (*device.primaryUsage == 3 && ! haveAccelerometer)
        {
            taken.push_back ({ device.id, true });
            haveAccelerometer = true;
        }
        else if (*device.primaryUsage == 9)
        {
            taken.push_back ({ device.id, false });
            haveGyroscope = true;
        }
    }
    if (! haveAccelerometer)
        return "Accelerometer not found (requires M1 Pro or newer)";

    Reports accelerometerReports (sink, true);
    Reports gyroscopeReports (sink, false);
    for (const auto& device : taken)
        manager->setReportSink (device.id, device.isAccelerometer ? &accelerometerReports : &gyroscopeReports);

    sink.streamingStarted (haveGyroscope);
    const char* problem = nullptr;
    SensorRateEstimator rate;
    // The estimator starts from zero reports at the current time and is fed the running
    // accelerometer count after each slice. It yields a rate only when update returns one.
    rate.start (clock.nowNs(), 0);
    while (! stopRequested.load())
    {
        // A finished run ends the stream as a lost device; any other result goes back to the stop
        // check.
        if (manager->runFor (runLoopSliceNs) == platform::HidManager::RunResult::finished)
        {
            problem = "Motion sensor disappeared (device removed?)";
            break;
        }
        if (const auto measured = rate.update (clock.nowNs(), accelerometerReports.reports()))
            sink.rateMeasured (*measured);
    }

    // The Reports objects are locals of this method, so their sinks are cleared before they go out
    // of scope.
    for (const auto& device : taken)
        manager->setReportSink (device.id, nullptr);
    return problem;
}

} // namespace bopwell

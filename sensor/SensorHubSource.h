#pragma once

#include "sensor/platform/SensorPlatform.h"

#include <mutex>

namespace bopwell
{

// The laptop's own sensor hub as a motion source: the driver preparation and restore around a run
// of the HID devices on the sensor thread's run loop, which delivers one accelerometer report at a
// time and measures the rate from the count of reports.
class SensorHubSource final : public platform::MotionSource
{
public:
    SensorHubSource (platform::Registry& registry, platform::HidSystem& hid, platform::Sleeper& sleeper, EngineClock& clock,
                     int processId) noexcept;

    const char* run (platform::MotionSink& sink, const std::atomic<bool>& stopRequested) override;
    void wake() noexcept override;

private:
    class Reports;

    const char* stream (platform::MotionSink& sink, const std::atomic<bool>& stopRequested);
    void publishRunLoop (platform::HidManager* loop);

    platform::Registry& registry;
    platform::HidSystem& hid;
    platform::Sleeper& sleeper;
    EngineClock& clock;
    int processId;

    std::mutex runLoopMutex;
    platform::HidManager* runLoop = nullptr; // the sensor thread's, under runLoopMutex
};

} // namespace bopwell

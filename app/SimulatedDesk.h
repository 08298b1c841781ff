#pragma once

#include "sensor/platform/SimulatedSensorHub.h"
#include "ui/VirtualDesk.h"

namespace bopwell
{

// The sensor of a machine without one: the simulated hub streaming in real time, its desk struck
// from the editor's keys and clicks. It must outlive the processor that reads its platform.
class SimulatedDesk final : public bopwellui::VirtualDesk
{
public:
    explicit SimulatedDesk (const juce::File& sensorLock);

    platform::SensorPlatform& sensorPlatform() noexcept { return sensor; }
    void tap (double relativeStrength) override;

private:
    platform::RealTimeline timeline;
    platform::SimulatedSensorHub hub;
    platform::SensorPlatform sensor;
};

} // namespace bopwell

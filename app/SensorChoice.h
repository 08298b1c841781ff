#pragma once

#include "sensor/iio/Accelerometers.h"
#include "sensor/iio/IioMotionSource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string>
#include <vector>

namespace bopwell
{

// The settings key of the sensor the user chose: an accelerometer's ID, or the virtual desk.
inline constexpr const char* motionSensorSettingKey = "motionSensor";
inline constexpr const char* virtualDeskChoice = "virtual";

// The sensor to play: the saved choice while it can still play, else the best accelerometer that
// can, else the virtual desk.
std::string chooseSensor (const std::string& savedChoice, const std::vector<iio::Accelerometer>& found);

// A real accelerometer as the app's sensor, found on this machine's own file system.
class AccelerometerSensor
{
public:
    AccelerometerSensor (const std::string& deviceId, const juce::File& sensorLock);

    platform::SensorPlatform& sensorPlatform() noexcept { return sensor; }

private:
    iio::RootedFiles files;
    iio::IioMotionSource source;
    platform::SensorPlatform sensor;
};

} // namespace bopwell

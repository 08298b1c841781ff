/*
 * Picks which sensor the app plays, and builds a real accelerometer sensor whose files are read
 * from the file system's root.
 */
#include "app/SensorChoice.h"

#include <algorithm>

namespace bopwell
{

std::string chooseSensor (const std::string& savedChoice, const std::vector<iio::Accelerometer>& found)
{
    if (savedChoice == virtualDeskChoice)
        return virtualDeskChoice;
    const auto saved = std::find_if (found.begin(), found.end(), [&] (const auto& sensor) { return sensor.id == savedChoice; });
    // A saved ID that is no longer found, or is found but cannot play, falls through to the list's
    // first entry.
    if (saved != found.end() && saved->canPlay())
        return saved->id;
    // The list comes best first.
    if (! found.empty() && found.front().canPlay())
        return found.front().id;
    return virtualDeskChoice;
}

AccelerometerSensor::AccelerometerSensor (const std::string& deviceId, const juce::File& sensorLock) :
    files ("/"), source (files, deviceId, EngineClock::steady()), sensor { source, EngineClock::steady(), sensorLock }
{
}

} // namespace bopwell

#pragma once

#include "sensor/iio/ScanFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A stand-in for a laptop's IIO accelerometer, for everyone without one: a sysfs tree shaped as one
// of the drivers seen on laptops, under a root folder that stands for "/", with a FIFO where the
// character device would be. Whoever writes scans into the FIFO is the sensor.
namespace bopwell::iio
{

enum class DriverShape
{
    hidSensor, // a sensor hub: 32-bit axes, any rate, a 24-byte scan with the timestamp
    bmc150,    // 12-bit axes in 16, rates from 15.62 to 2000 Hz
    stAccel,   // 12-bit axes in 16, rates up to 1600 Hz
};

std::optional<DriverShape> driverShapeNamed (const std::string& name);

struct FakeAccelerometerOptions
{
    DriverShape shape = DriverShape::bmc150;
    bool bigEndian = false;
    bool timestamp = true;
    int deviceNumber = 0;
    std::string label {}; // "accel-base", "accel-display" or none
    bool gyroscope = false; // a gyroscope on the same chip, as the next device
};

class FakeAccelerometer
{
public:
    FakeAccelerometer (std::string rootFolder, FakeAccelerometerOptions options);

    // Builds the tree and the FIFO; the error text when that failed, else "".
    std::string build() const;
    // Takes the device away, as an unplugged or unbound sensor goes (the FIFO's writer closes too).
    void remove() const;

    std::string id() const { return deviceId (opts.deviceNumber); }
    std::string folder() const { return folderOf (id()); }
    std::string fifoPath() const { return fifoOf (id()); }
    std::size_t scanBytes() const noexcept { return accelerometer.layout.scanBytes; }
    // What the device's attributes say now: the rate Bopwell chose, whether it enabled the buffer.
    double rateHz() const;
    bool bufferEnabled() const { return enabled (id()); }

    // One scan carrying the acceleration, in this shape's counts, stored as its type says.
    std::vector<std::uint8_t> encode (const std::array<double, 3>& g, std::int64_t timestampNs) const;

    // The gyroscope beside it, when asked for: the next device of the same chip.
    bool hasGyroscope() const noexcept { return opts.gyroscope; }
    std::string gyroscopeId() const { return deviceId (opts.deviceNumber + 1); }
    std::string gyroscopeFifoPath() const { return fifoOf (gyroscopeId()); }
    bool gyroscopeBufferEnabled() const { return enabled (gyroscopeId()); }
    std::vector<std::uint8_t> encodeRotation (const std::array<double, 3>& degreesPerSecond, std::int64_t timestampNs) const;

private:
    struct Channels
    {
        ChannelType axis;
        double scale = 0.0; // SI units per count
        ScanLayout layout;
    };

    static std::string deviceId (int number) { return "iio:device" + std::to_string (number); }
    std::string folderOf (const std::string& device) const;
    std::string fifoOf (const std::string& device) const;
    std::string chipFolder() const;
    bool enabled (const std::string& device) const;
    Channels channelsOf (ChannelType axis, double scale) const;
    std::string buildDevice (const std::string& device, const std::string& name, const std::string& channel, const Channels& channels,
                             const std::string& trigger) const;
    std::vector<std::uint8_t> encodeAxes (const Channels& channels, const std::array<double, 3>& siValues, std::int64_t timestampNs) const;

    std::string root;
    FakeAccelerometerOptions opts;
    Channels accelerometer;
    Channels gyroscope;
};

} // namespace bopwell::iio

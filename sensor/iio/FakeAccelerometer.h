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
};

class FakeAccelerometer
{
public:
    FakeAccelerometer (std::string rootFolder, FakeAccelerometerOptions options);

    // Builds the tree and the FIFO; the error text when that failed, else "".
    std::string build() const;
    // Takes the device away, as an unplugged or unbound sensor goes (the FIFO's writer closes too).
    void remove() const;

    std::string id() const { return "iio:device" + std::to_string (opts.deviceNumber); }
    std::string folder() const;
    std::string fifoPath() const;
    std::size_t scanBytes() const noexcept { return layout.scanBytes; }
    // What the device's attributes say now: the rate Bopwell chose, whether it enabled the buffer.
    double rateHz() const;
    bool bufferEnabled() const;

    // One scan carrying the acceleration, in this shape's counts, stored as its type says.
    std::vector<std::uint8_t> encode (const std::array<double, 3>& g, std::int64_t timestampNs) const;

private:
    std::string root;
    FakeAccelerometerOptions opts;
    ChannelType axisType;
    double scale = 0.0;
    ScanLayout layout;
};

} // namespace bopwell::iio

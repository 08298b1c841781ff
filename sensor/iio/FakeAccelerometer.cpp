/*
 * Builds a sysfs-like IIO device tree under a chosen root folder, with a named FIFO where each
 * character device would be, and encodes readings into scans laid out as that tree's scan_elements
 * files describe. The constructor picks the driver's Shape and derives each sensor's Channels
 * (element type, scale, layout) once. build() writes the attribute files and FIFOs through
 * buildDevice, and remove() deletes them again. encode() and encodeRotation() turn g and degrees
 * per second into SI units, then into counts that store() packs. rateHz() and enabled() read back
 * what a reader has written into the tree.
 */
#include "sensor/iio/FakeAccelerometer.h"

#include "sensor/iio/AttributeText.h"
#include "sensor/iio/IioFiles.h"
#include "sensor/iio/ScanDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace bopwell::iio
{

namespace
{
    namespace fs = std::filesystem;

    // One driver's constants: the names and trigger prefix it reports, its axis element type and
    // scale, which attribute holds the rate with its current and available values, and the same
    // type and scale for the gyroscope beside it.
    struct Shape
    {
        const char* name;
        const char* trigger;
        ChannelType axis;
        double scale; // m/s² per count
        const char* rateAttribute;
        const char* rate;
        const char* available; // "" when the driver lists none
        const char* gyroscopeName;
        ChannelType gyroscopeAxis;
        double gyroscopeScale; // rad/s per count
    };

    // The trailing return handles a DriverShape value outside the listed cases, which falls back
    // to the bmc150 shape.
    Shape shapeOf (DriverShape shape)
    {
        // Trigger names here are prefixes: build() appends the device number to every shape's
        // trigger except stAccel's.
        switch (shape)
        {
            case DriverShape::hidSensor:
                return { "accel_3d", "accel_3d-dev", { false, true, 32, 32, 1, 0 }, 0.000009806650, "in_accel_sampling_frequency",
                         "10.000000", "", "gyro_3d", { false, true, 32, 32, 1, 0 }, 0.000017453293 };
            case DriverShape::bmc150:
                return { "bmc150_accel", "bmc150_accel-dev", { false, true, 12, 16, 1, 4 }, 0.009582, "sampling_frequency", "100.000000",
                         "15.620000 31.260000 62.500000 125 250 500 1000 2000", "bmg160", { false, true, 16, 16, 1, 0 }, 0.001065 };
            case DriverShape::stAccel:
                return { "lis3dh", "lis3dh-trigger", { false, true, 12, 16, 1, 4 }, 0.009576, "sampling_frequency", "100",
                         "1 10 25 50 100 200 400 1600", "l3gd20", { false, true, 16, 16, 1, 0 }, 0.000152716 };
        }
        return shapeOf (DriverShape::bmc150);
    }

    // Creates any missing parent folders first, so callers can name files in folders such as
    // buffer or trigger before these exist; every file ends with a newline, as sysfs attributes
    // do.
    void put (const fs::path& file, const std::string& text)
    {
        fs::create_directories (file.parent_path());
        std::ofstream (file) << text << "\n";
    }

    // Uses up to nine significant digits with no trailing zeros: 0.009582 is written as 0.009582,
    // and 0.000017453293 as 1.7453293e-05.
    std::string numberText (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", value);
        return text;
    }

    // Renders the scan_elements type text: a little-endian signed 12-bit value in 16 bits, shifted
    // by 4, becomes le:s12/16>>4.
    std::string typeText (const ChannelType& type)
    {
        return std::string (type.bigEndian ? "be:" : "le:") + (type.isSigned ? "s" : "u") + std::to_string (type.bits) + "/"
               + std::to_string (type.storageBits) + ">>" + std::to_string (type.shift);
    }

    // Writes the low storageBits/8 bytes of the value shifted left by shift, lowest byte first, or
    // last when bigEndian; negative values keep their two's-complement bits. Example: -1 as
    // le:s12/16>>4 becomes raw ...FFF0, stored as F0 FF.
    void store (std::uint8_t* at, const ChannelType& type, std::int64_t value)
    {
        const auto width = static_cast<std::size_t> (type.storageBits / 8);
        auto raw = static_cast<std::uint64_t> (value) << type.shift;
        for (std::size_t i = 0; i < width; ++i)
        {
            at[type.bigEndian ? width - 1 - i : i] = static_cast<std::uint8_t> (raw & 0xFF);
            raw >>= 8;
        }
    }
} // namespace

// Any other text, including an empty one, gives nullopt.
std::optional<DriverShape> driverShapeNamed (const std::string& name)
{
    if (name == "hid-sensor")
        return DriverShape::hidSensor;
    if (name == "bmc150")
        return DriverShape::bmc150;
    if (name == "st_accel")
        return DriverShape::stAccel;
    return std::nullopt;
}

// Both sensors' channels are derived up front, with the shape's element type given the chosen byte
// order. The gyroscope's channels are derived even when no gyroscope is asked for, so encode and
// scanBytes need no further setup.
FakeAccelerometer::FakeAccelerometer (std::string rootFolder, FakeAccelerometerOptions options) :
    root (std::move (rootFolder)), opts (std::move (options))
{
    const auto shape = shapeOf (opts.shape);
    auto axis = shape.axis;
    axis.bigEndian = opts.bigEndian;
    accelerometer = channelsOf (axis, shape.scale);
    auto rotation = shape.gyroscopeAxis;
    rotation.bigEndian = opts.bigEndian;
    gyroscope = channelsOf (rotation, shape.gyroscopeScale);
}

// Three axis elements take indexes 0 to 2 and, with timestamps on, a signed 64-bit timestamp takes
// index 3. These match the index and type files that buildDevice writes.
FakeAccelerometer::Channels FakeAccelerometer::channelsOf (ChannelType axis, double scale) const
{
    std::vector<ScanChannel> channels { { 0, axis }, { 1, axis }, { 2, axis } };
    if (opts.timestamp)
        channels.push_back ({ 3, { false, true, 64, 64, 1, 0 } });
    return { axis, scale, *layoutScan (channels) };
}

// The bus entry of each device under the root; buildDevice makes it a symlink into chipFolder().
std::string FakeAccelerometer::folderOf (const std::string& device) const { return (fs::path (root) / devicesFolder / device).string(); }
std::string FakeAccelerometer::fifoOf (const std::string& device) const { return (fs::path (root) / "dev" / device).string(); }
// Where sysfs would have the chip the devices sit on; the bus links to them, as it does.
std::string FakeAccelerometer::chipFolder() const
{
    return (fs::path (root) / "sys/devices/platform" / ("fake-imu." + std::to_string (opts.deviceNumber))).string();
}

// True only when the first line of buffer/enable is exactly 1; a missing file or any other text
// reads as disabled.
bool FakeAccelerometer::enabled (const std::string& device) const
{
    std::ifstream in (fs::path (folderOf (device)) / "buffer" / "enable");
    std::string text;
    std::getline (in, text);
    return text == "1";
}

// Removes any earlier copy first, so building twice starts afresh. It then creates the real folder
// under the chip folder, a symlink to it from the bus folder, the attribute and scan_elements
// files, a trigger folder, and the FIFO. Returns the error text, or an empty string.
std::string FakeAccelerometer::buildDevice (const std::string& device, const std::string& name, const std::string& channel,
                                            const Channels& channels, const std::string& trigger) const
{
    const auto shape = shapeOf (opts.shape);
    const fs::path real = fs::path (chipFolder()) / device;
    const fs::path link = folderOf (device);
    std::error_code error;
    fs::remove_all (real, error);
    fs::remove (link, error);
    fs::create_directories (real / "scan_elements", error);
    fs::create_directories (link.parent_path(), error);
    fs::create_directories (fs::path (fifoOf (device)).parent_path(), error);
    if (error)
        return "Cannot create " + real.string() + ": " + error.message();
    // The link is relative to the bus folder, so the tree still resolves if the root folder moves;
    // RootedFiles::parentOf follows this link to find the chip folder.
    fs::create_directory_symlink (fs::relative (real, link.parent_path()), link, error);
    if (error)
        return "Cannot link " + link.string() + ": " + error.message();

    put (real / "name", name);
    // Only the accelerometer gets the label, and only when one was given.
    if (! opts.label.empty() && channel == "in_accel")
        put (real / "label", opts.label);
    put (real / (channel + "_scale"), numberText (channels.scale));
    put (real / (channel + "_offset"), "0");
    for (const auto* axis : { "x", "y", "z" })
    {
        const auto element = channel + "_" + axis;
        put (real / (element + "_raw"), "0");
        put (real / "scan_elements" / (element + "_en"), "0");
        // axis[0] - 'x' gives 0, 1 and 2 for x, y and z, matching the element order of channelsOf.
        put (real / "scan_elements" / (element + "_index"), std::to_string (axis[0] - 'x'));
        put (real / "scan_elements" / (element + "_type"), typeText (channels.axis));
    }
    if (opts.timestamp)
    {
        put (real / "scan_elements" / "in_timestamp_en", "0");
        put (real / "scan_elements" / "in_timestamp_index", "3");
        put (real / "scan_elements" / "in_timestamp_type", "le:s64/64>>0");
        put (real / "current_timestamp_clock", "realtime");
    }
    // Only the accelerometer carries the rate attribute, whose name differs by shape
    // (in_accel_sampling_frequency for hidSensor); rateHz() reads this same file back.
    if (channel == "in_accel")
    {
        put (real / shape.rateAttribute, shape.rate);
        // Empty text means the shape lists no rates, so no file is written.
        if (*shape.available != '\0')
            put (real / "sampling_frequency_available", shape.available);
    }
    put (real / "buffer" / "enable", "0");
    put (real / "buffer" / "length", "2");
    put (real / "buffer" / "watermark", "1");
    put (real / "trigger" / "current_trigger", "");
    put (real / "mount_matrix", "1, 0, 0; 0, 1, 0; 0, 0, 1");
    // The trigger keeps the number after the iio:device prefix: iio:device0 gets trigger0.
    put (fs::path (root) / devicesFolder / ("trigger" + device.substr (std::strlen ("iio:device"))) / "name", trigger);

    // An old FIFO is removed first because mkfifo fails when the path exists. The process umask
    // further narrows mode 0666.
    fs::remove (fifoOf (device), error);
    if (::mkfifo (fifoOf (device).c_str(), 0666) != 0)
        return "Cannot create the FIFO " + fifoOf (device);
    return {};
}

// Example: bmc150 with device number 0 gives the trigger bmc150_accel-dev0. With a gyroscope, the
// next device, iio:device1, is named bmg160 with trigger bmg160-dev1. The gyroscope is only built
// once the accelerometer has succeeded.
std::string FakeAccelerometer::build() const
{
    const auto shape = shapeOf (opts.shape);
    const auto number = std::to_string (opts.deviceNumber);
    const auto trigger = std::string (shape.trigger) + (opts.shape == DriverShape::stAccel ? "" : number);
    if (auto problem = buildDevice (id(), shape.name, "in_accel", accelerometer, trigger); ! problem.empty())
        return problem;
    if (! opts.gyroscope)
        return {};
    return buildDevice (gyroscopeId(), shape.gyroscopeName, "in_anglvel", gyroscope,
                        std::string (shape.gyroscopeName) + "-dev" + std::to_string (opts.deviceNumber + 1));
}

// Clears both devices' links, triggers and FIFOs whether or not a gyroscope was built; the errors
// for absent ones are ignored. Last it removes the chip folder, which holds the real device
// folders.
void FakeAccelerometer::remove() const
{
    std::error_code error;
    for (const auto& device : { id(), gyroscopeId() })
    {
        fs::remove (folderOf (device), error);
        fs::remove_all (fs::path (root) / devicesFolder / ("trigger" + device.substr (std::strlen ("iio:device"))), error);
        fs::remove (fifoOf (device), error);
    }
    fs::remove_all (chipFolder(), error);
}

// A missing or unparsable rate gives 0, which the feed takes to mean that no rate was chosen.
double FakeAccelerometer::rateHz() const
{
    std::ifstream in (fs::path (folder()) / shapeOf (opts.shape).rateAttribute);
    std::string text;
    std::getline (in, text);
    return parseNumber (text).value_or (0.0);
}

// Each SI value is divided by the scale, rounded, clamped to the signed range of the element's
// bits and stored at its offset in a zeroed scan. Example for bmc150: 9.81 m/s² / 0.009582 =
// 1023.8, which rounds to 1024, within -2048 to 2047.
std::vector<std::uint8_t> FakeAccelerometer::encodeAxes (const Channels& channels, const std::array<double, 3>& siValues,
                                                         std::int64_t timestampNs) const
{
    std::vector<std::uint8_t> scan (channels.layout.scanBytes, 0);
    // 2^(bits-1) - 1: 2047 for 12 bits and 2147483647 for the 32-bit hidSensor axes; the lower
    // bound is one below its negation.
    const auto largest = (std::int64_t { 1 } << (channels.axis.bits - 1)) - 1;
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        const auto counts = std::llround (siValues[axis] / channels.scale);
        store (scan.data() + channels.layout.elements[axis].offset, channels.axis, std::clamp<std::int64_t> (counts, -largest - 1, largest));
    }
    // The timestamp is stored unscaled, in nanoseconds, with the type the layout recorded for
    // element 3.
    if (opts.timestamp)
        store (scan.data() + channels.layout.elements[3].offset, channels.layout.elements[3].type, timestampNs);
    return scan;
}

// Dividing by degreesPerRadian gives rad/s, the unit the gyroscope scale counts in.
std::vector<std::uint8_t> FakeAccelerometer::encodeRotation (const std::array<double, 3>& degreesPerSecond, std::int64_t timestampNs) const
{
    return encodeAxes (gyroscope,
                       { degreesPerSecond[0] / degreesPerRadian, degreesPerSecond[1] / degreesPerRadian, degreesPerSecond[2] / degreesPerRadian },
                       timestampNs);
}

// Multiplying by standardGravity turns g into m/s², the unit of the accelerometer scale.
std::vector<std::uint8_t> FakeAccelerometer::encode (const std::array<double, 3>& g, std::int64_t timestampNs) const
{
    return encodeAxes (accelerometer, { g[0] * standardGravity, g[1] * standardGravity, g[2] * standardGravity }, timestampNs);
}

} // namespace bopwell::iio

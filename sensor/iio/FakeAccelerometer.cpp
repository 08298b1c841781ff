#include "sensor/iio/FakeAccelerometer.h"

#include "sensor/iio/AttributeText.h"
#include "sensor/iio/IioFiles.h"
#include "sensor/iio/ScanDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace bopwell::iio
{

namespace
{
    namespace fs = std::filesystem;

    struct Shape
    {
        const char* name;
        const char* trigger;
        ChannelType axis;
        double scale; // m/s² per count
        const char* rateAttribute;
        const char* rate;
        const char* available; // "" when the driver lists none
    };

    Shape shapeOf (DriverShape shape)
    {
        switch (shape)
        {
            case DriverShape::hidSensor:
                return { "accel_3d", "accel_3d-dev", { false, true, 32, 32, 1, 0 }, 0.000009806650, "in_accel_sampling_frequency",
                         "10.000000", "" };
            case DriverShape::bmc150:
                return { "bmc150_accel", "bmc150_accel-dev", { false, true, 12, 16, 1, 4 }, 0.009582, "sampling_frequency", "100.000000",
                         "15.620000 31.260000 62.500000 125 250 500 1000 2000" };
            case DriverShape::stAccel:
                return { "lis3dh", "lis3dh-trigger", { false, true, 12, 16, 1, 4 }, 0.009576, "sampling_frequency", "100",
                         "1 10 25 50 100 200 400 1600" };
        }
        return shapeOf (DriverShape::bmc150);
    }

    void put (const fs::path& file, const std::string& text)
    {
        fs::create_directories (file.parent_path());
        std::ofstream (file) << text << "\n";
    }

    std::string numberText (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", value);
        return text;
    }

    std::string typeText (const ChannelType& type)
    {
        return std::string (type.bigEndian ? "be:" : "le:") + (type.isSigned ? "s" : "u") + std::to_string (type.bits) + "/"
               + std::to_string (type.storageBits) + ">>" + std::to_string (type.shift);
    }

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

FakeAccelerometer::FakeAccelerometer (std::string rootFolder, FakeAccelerometerOptions options) :
    root (std::move (rootFolder)), opts (std::move (options))
{
    const auto shape = shapeOf (opts.shape);
    axisType = shape.axis;
    axisType.bigEndian = opts.bigEndian;
    scale = shape.scale;
    std::vector<ScanChannel> channels { { 0, axisType }, { 1, axisType }, { 2, axisType } };
    if (opts.timestamp)
        channels.push_back ({ 3, { false, true, 64, 64, 1, 0 } });
    layout = *layoutScan (channels);
}

std::string FakeAccelerometer::folder() const { return (fs::path (root) / devicesFolder / id()).string(); }
std::string FakeAccelerometer::fifoPath() const { return (fs::path (root) / "dev" / id()).string(); }

std::string FakeAccelerometer::build() const
{
    const auto shape = shapeOf (opts.shape);
    const fs::path device = folder();
    std::error_code error;
    fs::remove_all (device, error);
    fs::create_directories (device / "scan_elements", error);
    fs::create_directories (fs::path (fifoPath()).parent_path(), error);
    if (error)
        return "Cannot create " + device.string() + ": " + error.message();

    put (device / "name", shape.name);
    if (! opts.label.empty())
        put (device / "label", opts.label);
    put (device / "in_accel_scale", numberText (scale));
    put (device / "in_accel_offset", "0");
    for (const auto* axis : { "x", "y", "z" })
    {
        put (device / (std::string ("in_accel_") + axis + "_raw"), "0");
        const auto element = std::string ("in_accel_") + axis;
        put (device / "scan_elements" / (element + "_en"), "0");
        put (device / "scan_elements" / (element + "_index"), std::to_string (axis[0] - 'x'));
        put (device / "scan_elements" / (element + "_type"), typeText (axisType));
    }
    if (opts.timestamp)
    {
        put (device / "scan_elements" / "in_timestamp_en", "0");
        put (device / "scan_elements" / "in_timestamp_index", "3");
        put (device / "scan_elements" / "in_timestamp_type", "le:s64/64>>0");
        put (device / "current_timestamp_clock", "realtime");
    }
    put (device / shape.rateAttribute, shape.rate);
    if (*shape.available != '\0')
        put (device / "sampling_frequency_available", shape.available);
    put (device / "buffer" / "enable", "0");
    put (device / "buffer" / "length", "2");
    put (device / "buffer" / "watermark", "1");
    put (device / "trigger" / "current_trigger", "");
    put (device / "mount_matrix", "1, 0, 0; 0, 1, 0; 0, 0, 1");

    const auto trigger = std::string (shape.trigger) + (opts.shape == DriverShape::stAccel ? "" : std::to_string (opts.deviceNumber));
    put (fs::path (root) / devicesFolder / ("trigger" + std::to_string (opts.deviceNumber)) / "name", trigger);

    fs::remove (fifoPath(), error);
    if (::mkfifo (fifoPath().c_str(), 0666) != 0)
        return "Cannot create the FIFO " + fifoPath();
    return {};
}

void FakeAccelerometer::remove() const
{
    std::error_code error;
    fs::remove_all (folder(), error);
    fs::remove_all (fs::path (root) / devicesFolder / ("trigger" + std::to_string (opts.deviceNumber)), error);
    fs::remove (fifoPath(), error);
}

double FakeAccelerometer::rateHz() const
{
    std::ifstream in (fs::path (folder()) / shapeOf (opts.shape).rateAttribute);
    std::string text;
    std::getline (in, text);
    return parseNumber (text).value_or (0.0);
}

bool FakeAccelerometer::bufferEnabled() const
{
    std::ifstream in (fs::path (folder()) / "buffer" / "enable");
    std::string text;
    std::getline (in, text);
    return text == "1";
}

std::vector<std::uint8_t> FakeAccelerometer::encode (const std::array<double, 3>& g, std::int64_t timestampNs) const
{
    std::vector<std::uint8_t> scan (layout.scanBytes, 0);
    const auto largest = (std::int64_t { 1 } << (axisType.bits - 1)) - 1;
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        const auto counts = std::llround (g[axis] * standardGravity / scale);
        store (scan.data() + layout.elements[axis].offset, axisType, std::clamp<std::int64_t> (counts, -largest - 1, largest));
    }
    if (opts.timestamp)
        store (scan.data() + layout.elements[3].offset, layout.elements[3].type, timestampNs);
    return scan;
}

} // namespace bopwell::iio

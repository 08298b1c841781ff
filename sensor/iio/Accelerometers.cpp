/*
 * Scans the IIO devices folder for accelerometers and describes each one from its sysfs
 * attributes: placement, buffering, rates, full scale and usability. It pairs each sensor with a
 * gyroscope under the same parent device, appends the slow input-style platform sensors, and sorts
 * the list best first. playableRateHz decides the rate a sensor would run at, and that rate feeds
 * both the usability check and the sort.
 */
#include "sensor/iio/Accelerometers.h"

#include "engine/SensorRate.h"
#include "sensor/iio/ScanDecoder.h"
#include "sensor/iio/ScanFormat.h"

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <unistd.h>

namespace bopwell::iio
{

namespace
{
    // The motion sensors of older laptops are input devices polled about twenty times a second:
    // fine for turning a screen, far too slow for a tap.
    constexpr double inputStyleRateHz = 20.0;
    // Only their presence under sys/devices/platform is checked.
    constexpr std::array<const char*, 3> inputStyleSensors { "lis3lv02d", "hdaps", "applesmc.768" };

    bool isAccelerometerFolder (IioFiles& files, const std::string& folder)
    {
        // Either a polled raw x axis or a buffered x channel is enough to count as an
        // accelerometer.
        return files.exists (folder + "/in_accel_x_raw") || files.exists (folder + "/scan_elements/in_accel_x_en");
    }

    bool isGyroscopeFolder (IioFiles& files, const std::string& folder)
    {
        return files.exists (folder + "/in_anglvel_x_raw") || files.exists (folder + "/scan_elements/in_anglvel_x_en");
    }

    Placement placementOf (const std::string& label, const std::string& location)
    {
        // The label is checked before the location, so a label of accel-base wins over any
        // location.
        if (label == "accel-base" || location == "base")
            return Placement::base;
        if (label == "accel-display" || location == "lid")
            return Placement::lid;
        return Placement::unknown;
    }

    // Drivers name the attribute for all channels or for the accelerometer's alone.
    std::string firstPresent (IioFiles& files, const std::string& folder, std::initializer_list<const char*> names)
    {
        // Names are tried in the given order and the first that exists wins; empty when none does.
        for (const auto* name : names)
            if (files.exists (folder + "/" + name))
                return name;
        return {};
    }

    double fullScaleG (IioFiles& files, const std::string& folder)
    {
        const auto scaleName = firstPresent (files, folder, { "in_accel_scale", "in_accel_x_scale" });
        const auto scale = scaleName.empty() ? std::nullopt : parseNumber (files.read (folder + "/" + scaleName).text);
        const auto type = parseChannelType (files.read (folder + "/scan_elements/in_accel_x_type").text);
        // Without both a scale and a channel type, rangeG is 0, read as unknown.
        if (! scale || ! type)
            return 0.0;
        // Counts is the magnitude of the largest raw value: a signed 16-bit channel gives 2^15 =
        // 32768, and a scale of 0.004788 m/s² per count makes about 156.9 m/s², which
        // standardGravity turns into g.
        const double counts = static_cast<double> (std::int64_t { 1 } << (type->bits - (type->isSigned ? 1 : 0)));
        return counts * *scale / standardGravity;
    }

    Usability usabilityOf (IioFiles& files, const Accelerometer& sensor)
    {
        const auto folder = sensor.folder();
        const auto rate = sensor.playableRateHz();
        // A rate of 0 means unknown and is not judged too slow.
        if (rate > 0.0 && rate <= minimumUsableRateHz)
            return Usability::tooSlow;
        const bool readable = files.access (folder + "/in_accel_x_raw", R_OK) == 0;
        // An unbuffered sensor can only be polled, so readable raw files decide it alone.
        if (! sensor.buffered)
            return readable ? Usability::usable : Usability::noPermission;
        // EACCES on the device node or on buffer/enable rules out the buffer; readable raw axes
        // still allow polling.
        if (files.access ("dev/" + sensor.id, R_OK) == EACCES || files.access (folder + "/buffer/enable", W_OK) == EACCES)
            return readable ? Usability::polledOnly : Usability::noPermission;
        // A buffer already enabled is taken as held by another program, so it is busy unless the
        // raw axes can be read.
        if (files.read (folder + "/buffer/enable").text == "1")
            return readable ? Usability::polledOnly : Usability::busy;
        return Usability::usable;
    }

    Accelerometer describe (IioFiles& files, const std::string& id)
    {
        Accelerometer sensor;
        sensor.id = id;
        const auto folder = sensor.folder();
        sensor.name = files.read (folder + "/name").text;
        sensor.label = files.read (folder + "/label").text;
        sensor.placement = placementOf (sensor.label, files.read (folder + "/location").text);
        // Buffered needs all three: a scan element, a buffer switch and a device node.
        sensor.buffered = files.exists (folder + "/scan_elements/in_accel_x_en") && files.exists (folder + "/buffer/enable")
                          && files.exists ("dev/" + id);
        sensor.rateAttribute = firstPresent (files, folder, { "sampling_frequency", "in_accel_sampling_frequency" });
        // Without a rate attribute, currentRateHz stays 0 and rates stays empty.
        if (! sensor.rateAttribute.empty())
        {
            sensor.currentRateHz = parseNumber (files.read (folder + "/" + sensor.rateAttribute).text).value_or (0.0);
            const auto available = firstPresent (files, folder, { "sampling_frequency_available", "in_accel_sampling_frequency_available" });
            if (! available.empty())
                sensor.rates = parseAvailableRates (files.read (folder + "/" + available).text);
        }
        sensor.rangeG = fullScaleG (files, folder);
        // Computed last, because playableRateHz reads the fields set above; usability is still its
        // default here, so polled depends on buffered alone.
        sensor.usability = usabilityOf (files, sensor);
        return sensor;
    }

    Accelerometer inputStyle (const std::string& id)
    {
        Accelerometer sensor;
        sensor.id = id;
        sensor.name = id;
        sensor.currentRateHz = inputStyleRateHz;
        // These have no IIO folder and are always reported too slow, at a fixed 20 Hz.
        sensor.usability = Usability::tooSlow;
        return sensor;
    }
} // namespace

double Accelerometer::playableRateHz() const noexcept
{
    double sensorRate = currentRateHz;
    // With a list, the fastest offered at or below 1000 Hz, else the lowest offered: 12.5, 25 …
    // 800, 1600 gives 800.
    if (rates)
        sensorRate = rates->highestAtMost (preferredCeilingHz).value_or (rates->lowest());
    else if (! rateAttribute.empty())
        sensorRate = preferredCeilingHz; // a sensor hub takes any rate and rounds it to its interval

    // Polled reading is capped at 200 Hz: an unbuffered sensor of unknown rate plays at 200, a
    // buffered one of unknown rate at 0.
    const bool polled = ! buffered || usability == Usability::polledOnly;
    if (sensorRate <= 0.0)
        return polled ? polledCeilingHz : 0.0;
    // A buffered sensor at 800 Hz plays at 800; polled, the same sensor plays at 200.
    return std::min (polled ? polledCeilingHz : preferredCeilingHz, sensorRate);
}

std::vector<Accelerometer> findAccelerometers (IioFiles& files)
{
    std::vector<Accelerometer> found;
    const auto ids = files.list (devicesFolder);
    for (const auto& id : ids)
        if (id.starts_with ("iio:device") && isAccelerometerFolder (files, std::string (devicesFolder) + "/" + id))
            found.push_back (describe (files, id));

    for (auto& sensor : found)
    {
        // Any other device with the same non-empty parent and gyroscope channels is paired; the
        // last such id listed wins.
        const auto parent = files.parentOf (sensor.folder());
        for (const auto& id : ids)
        {
            const auto folder = std::string (devicesFolder) + "/" + id;
            if (id != sensor.id && ! parent.empty() && files.parentOf (folder) == parent && isGyroscopeFolder (files, folder))
                sensor.gyroscopeId = id;
        }
    }

    // Appended after pairing, so input-style sensors never get a gyroscope.
    for (const auto* id : inputStyleSensors)
        if (files.exists (std::string ("sys/devices/platform/") + id))
            found.push_back (inputStyle (id));

    // Tuples compare left to right, and false sorts first: playable, then fully usable, then base,
    // unknown and lid in enum order, then the negated rate puts faster first. Ties keep their
    // listing order.
    std::stable_sort (found.begin(), found.end(),
                      [] (const Accelerometer& a, const Accelerometer& b)
                      {
                          const auto rank = [] (const Accelerometer& s)
                          { return std::tuple (! s.canPlay(), s.usability != Usability::usable, s.placement, -s.playableRateHz()); };
                          return rank (a) < rank (b);
                      });
    return found;
}

const char* usabilityText (Usability usability) noexcept
{
    switch (usability)
    {
        case Usability::usable: return "yes";
        case Usability::polledOnly: return "polled (the buffer is held by another program)";
        case Usability::tooSlow: return "no: too slow for taps";
        case Usability::noPermission: return "no: permission denied (install the udev rule)";
        case Usability::busy: return "no: busy (held by another program)";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

} // namespace bopwell::iio

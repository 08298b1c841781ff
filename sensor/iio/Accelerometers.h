#pragma once

#include "sensor/iio/AttributeText.h"
#include "sensor/iio/IioFiles.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The accelerometers the kernel offers, what each can do and whether Bopwell may use it.
namespace bopwell::iio
{

// The fastest rate worth asking for: the detector's timing is fixed at about 800 Hz and gains
// nothing above a kilohertz, while a sensor hub asked for more only drops reports.
inline constexpr double preferredCeilingHz = 1000.0;
// Where no buffer can be had, the axes are read one file at a time; faster than this the reads
// themselves would become the load.
inline constexpr double polledCeilingHz = 200.0;

// Where a convertible's sensor sits: taps are felt best through the base, which stands on the desk.
enum class Placement
{
    base,
    unknown,
    lid,
};

enum class Usability
{
    usable,
    polledOnly, // the buffer is held by another program; Bopwell can read the axes one by one
    tooSlow,
    noPermission,
    busy, // held, and there is no way around it
};

struct Accelerometer
{
    std::string id; // its folder's name, "iio:device0"; for the slow input-style sensors their platform device
    std::string name;
    std::string label;
    Placement placement = Placement::unknown;
    bool buffered = false;
    std::string rateAttribute; // "sampling_frequency" or "in_accel_sampling_frequency"; empty when fixed
    std::optional<AvailableRates> rates;
    double currentRateHz = 0.0;
    double rangeG = 0.0; // full scale, 0 when unknown
    std::string gyroscopeId; // a gyroscope on the same chip, or empty
    Usability usability = Usability::usable;

    std::string folder() const { return std::string (devicesFolder) + "/" + id; }
    // The rate Bopwell would run it at; 0 when the driver alone decides and says nothing.
    double playableRateHz() const noexcept;
    bool canPlay() const noexcept { return usability == Usability::usable || usability == Usability::polledOnly; }
};

// Every accelerometer found under the root, the best to play first: playable before unplayable,
// buffered before polled (polling misses light taps), the base before an unknown place before the
// lid, faster before slower.
std::vector<Accelerometer> findAccelerometers (IioFiles& files);

// A short reason for the listing: "", "polled: the buffer is busy", "too slow", ...
const char* usabilityText (Usability usability) noexcept;

} // namespace bopwell::iio

#pragma once

#include "sensor/iio/AttributeText.h"
#include "sensor/iio/ScanFormat.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bopwell::iio
{

inline constexpr double standardGravity = 9.80665;
inline constexpr double degreesPerRadian = 57.29577951308232;

// How one axis's counts become SI units (m/s², rad/s): (raw + offset) × scale.
struct AxisScaling
{
    double scale = 1.0;
    double offset = 0.0;
};

// Three axes' counts in the units the reader wants (g for acceleration), turned by the mount matrix.
struct AxesConversion
{
    std::array<AxisScaling, 3> axes {};
    MountMatrix matrix = identityMountMatrix;
    double unitsPerSiUnit = 1.0 / standardGravity;

    std::array<double, 3> operator() (const std::array<double, 3>& counts) const noexcept;
};

// Reads the three axes (converted) and the timestamp out of one scan.
class ScanDecoder
{
public:
    // The layout's elements are x, y, z and, when hasTimestamp, the timestamp, in that order.
    ScanDecoder (ScanLayout layout, const AxesConversion& conversion, bool hasTimestamp);

    std::size_t scanBytes() const noexcept { return layout.scanBytes; }
    bool hasTimestamp() const noexcept { return timestamped; }

    std::array<double, 3> axes (const std::uint8_t* scan) const noexcept;
    std::int64_t timestampNs (const std::uint8_t* scan) const noexcept;

private:
    ScanLayout layout;
    AxesConversion convert;
    bool timestamped;
};

// Hands on whole scans from reads of any size: a scan split across two reads is carried over.
// Its buffer is allocated once, before streaming.
class ScanCarry
{
public:
    explicit ScanCarry (std::size_t bytesPerScan);

    template <typename PerScan>
    void feed (const std::uint8_t* bytes, std::size_t count, PerScan&& perScan) noexcept
    {
        while (count > 0)
        {
            if (held == 0 && count >= partial.size())
            {
                perScan (bytes);
                bytes += partial.size();
                count -= partial.size();
                continue;
            }
            const auto take = std::min (count, partial.size() - held);
            std::copy (bytes, bytes + take, partial.begin() + static_cast<std::ptrdiff_t> (held));
            held += take;
            bytes += take;
            count -= take;
            if (held == partial.size())
            {
                perScan (partial.data());
                held = 0;
            }
        }
    }

    std::size_t bytesHeld() const noexcept { return held; }

private:
    std::vector<std::uint8_t> partial;
    std::size_t held = 0;
};

// The rate and the gaps, told by the scans' own timestamps: the rate over windows of at least half
// a second, and a gap wherever a step is longer than one and a half periods (a full buffer drops the
// newest scans, which shows only as time missing between the ones that came).
class TimestampWatch
{
public:
    static constexpr std::int64_t minimumWindowNs = 500'000'000;

    // The new rate when a window closed, else nothing.
    std::optional<double> scanAt (std::int64_t timestampNs) noexcept;
    std::uint64_t scansMissed() const noexcept { return missed; }

private:
    bool started = false;
    std::int64_t previousNs = 0;
    std::int64_t windowStartNs = 0;
    std::uint64_t windowScans = 0;
    double periodNs = 0.0; // the latest measured period, 0 until the first window closed
    std::uint64_t missed = 0;
};

} // namespace bopwell::iio

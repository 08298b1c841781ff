/*
 * Converts decoded scan counts to units and tracks scan timing. AxesConversion applies offset,
 * scale, unit factor and mount matrix. ScanDecoder reads the elements of one scan through
 * readElement, and TimestampWatch turns successive timestamps into a rate and a count of missed
 * scans.
 */
#include "sensor/iio/ScanDecoder.h"

#include <cmath>

namespace bopwell::iio
{

// With raw 1000, offset 0 and scale 0.00980665 m/s², the result is 9.80665 m/s², which the default
// factor turns into 1 g before the matrix rotates it.
std::array<double, 3> AxesConversion::operator() (const std::array<double, 3>& counts) const noexcept
{
    std::array<double, 3> converted {};
    for (std::size_t axis = 0; axis < 3; ++axis)
        converted[axis] = (counts[axis] + axes[axis].offset) * axes[axis].scale * unitsPerSiUnit;
    return applyMountMatrix (matrix, converted);
}

ScanDecoder::ScanDecoder (ScanLayout scanLayout, const AxesConversion& conversion, bool hasTimestamp) :
    layout (std::move (scanLayout)), convert (conversion), timestamped (hasTimestamp)
{
}

// Elements 0 to 2 are x, y and z, in the order readDecoder listed them.
std::array<double, 3> ScanDecoder::axes (const std::uint8_t* scan) const noexcept
{
    std::array<double, 3> counts {};
    for (std::size_t axis = 0; axis < 3; ++axis)
        counts[axis] = static_cast<double> (readElement (scan, layout.elements[axis]));
    return convert (counts);
}

// Gives 0 when scans carry no timestamp.
std::int64_t ScanDecoder::timestampNs (const std::uint8_t* scan) const noexcept
{
    return timestamped ? readElement (scan, layout.elements[3]) : 0;
}

// A size of at least one byte keeps feed's loop advancing: with zero, count would never shrink.
ScanCarry::ScanCarry (std::size_t bytesPerScan) : partial (std::max<std::size_t> (1, bytesPerScan)) {}

// Each step is checked for a gap. Every minimumWindowNs the window closes and the rate is
// recomputed as scans over elapsed time.
std::optional<double> TimestampWatch::scanAt (std::int64_t timestampNs) noexcept
{
    // A clock set back while streaming starts the measurement over rather than reading as a gap.
    if (! started || timestampNs < previousNs)
    {
        started = true;
        previousNs = windowStartNs = timestampNs;
        windowScans = 0;
        return std::nullopt;
    }

    const auto stepNs = static_cast<double> (timestampNs) - static_cast<double> (previousNs);
    // With a 1 ms period, a 3 ms step exceeds 1.5 ms, so round(3) - 1 = 2 scans are counted as
    // missed. Before the first window closes, periodNs is 0 and no gaps are counted.
    if (periodNs > 0.0 && stepNs > 1.5 * periodNs)
        missed += static_cast<std::uint64_t> (std::llround (stepNs / periodNs)) - 1;
    previousNs = timestampNs;
    ++windowScans;

    const auto windowNs = static_cast<double> (timestampNs) - static_cast<double> (windowStartNs);
    if (windowNs < static_cast<double> (minimumWindowNs))
        return std::nullopt;
    // 500 scans over a 0.5 s window give 1000 Hz and a 1 ms period for the next gap checks.
    const double rate = static_cast<double> (windowScans) * 1e9 / windowNs;
    periodNs = 1e9 / rate;
    windowStartNs = timestampNs;
    windowScans = 0;
    return rate;
}

} // namespace bopwell::iio

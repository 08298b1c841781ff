#include "sensor/iio/ScanDecoder.h"

#include <cmath>

namespace bopwell::iio
{

ScanDecoder::ScanDecoder (ScanLayout scanLayout, const std::array<AxisScaling, 3>& scaling, const MountMatrix& mountMatrix,
                          bool hasTimestamp) :
    layout (std::move (scanLayout)), axes (scaling), matrix (mountMatrix), timestamped (hasTimestamp)
{
}

std::array<double, 3> ScanDecoder::accelerationG (const std::uint8_t* scan) const noexcept
{
    std::array<double, 3> g {};
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        const auto raw = static_cast<double> (readElement (scan, layout.elements[axis]));
        g[axis] = (raw + axes[axis].offset) * axes[axis].scale / standardGravity;
    }
    return applyMountMatrix (matrix, g);
}

std::int64_t ScanDecoder::timestampNs (const std::uint8_t* scan) const noexcept
{
    return timestamped ? readElement (scan, layout.elements[3]) : 0;
}

ScanCarry::ScanCarry (std::size_t bytesPerScan) : partial (std::max<std::size_t> (1, bytesPerScan)) {}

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
    if (periodNs > 0.0 && stepNs > 1.5 * periodNs)
        missed += static_cast<std::uint64_t> (std::llround (stepNs / periodNs)) - 1;
    previousNs = timestampNs;
    ++windowScans;

    const auto windowNs = static_cast<double> (timestampNs) - static_cast<double> (windowStartNs);
    if (windowNs < static_cast<double> (minimumWindowNs))
        return std::nullopt;
    const double rate = static_cast<double> (windowScans) * 1e9 / windowNs;
    periodNs = 1e9 / rate;
    windowStartNs = timestampNs;
    windowScans = 0;
    return rate;
}

} // namespace bopwell::iio

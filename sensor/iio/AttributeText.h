#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

// Readers for the text of IIO attributes. Each takes whatever a file held and either understands it
// or says it did not: attributes come from drivers we have never seen.
namespace bopwell::iio
{

// A finite decimal number such as "0.009576806", "-1" or "1000.000000" with an optional newline.
std::optional<double> parseNumber (std::string_view text) noexcept;

// A "_sampling_frequency_available" attribute: a list of rates ("15.620000 31.260000 62.500000"), or
// the range form "[min step max]".
struct AvailableRates
{
    std::vector<double> listed; // ascending; empty for a range
    bool isRange = false;
    double rangeLowest = 0.0;
    double rangeStep = 0.0;
    double rangeHighest = 0.0;

    double lowest() const noexcept;
    double highest() const noexcept;
    // The fastest rate the driver offers that is no faster than the ceiling.
    std::optional<double> highestAtMost (double ceilingHz) const noexcept;
};

std::optional<AvailableRates> parseAvailableRates (std::string_view text);

// A "mount_matrix" attribute, "x1, y1, z1; x2, y2, z2; x3, y3, z3", row by row: the sensor's axes
// turned into the machine's.
using MountMatrix = std::array<double, 9>;
inline constexpr MountMatrix identityMountMatrix { 1, 0, 0, 0, 1, 0, 0, 0, 1 };

std::optional<MountMatrix> parseMountMatrix (std::string_view text) noexcept;
std::array<double, 3> applyMountMatrix (const MountMatrix& matrix, const std::array<double, 3>& axes) noexcept;

} // namespace bopwell::iio

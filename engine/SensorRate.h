#pragma once

// How fast a sensor must report to be played: below this a 4 ms peak window holds no sample and
// a tap's onset cannot be placed, so slower reports count as no usable rate at all.
namespace bopwell
{

constexpr double minimumUsableRateHz = 50.0;

// The measured rate where it is usable, otherwise the rate to assume instead.
constexpr double usableRateOr (double measuredHz, double assumedHz) noexcept
{
    return measuredHz > minimumUsableRateHz ? measuredHz : assumedHz;
}

} // namespace bopwell

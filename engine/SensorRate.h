#pragma once

// How fast a sensor must report to be played. A slower measured rate is taken for no measurement
// at all: the sensor watch calls the sensor stalled, and timing falls back to an assumed rate.
namespace bopwell
{

constexpr double minimumUsableRateHz = 50.0;

// The measured rate where it is usable, otherwise the rate to assume instead.
constexpr double usableRateOr (double measuredHz, double assumedHz) noexcept
{
    return measuredHz > minimumUsableRateHz ? measuredHz : assumedHz;
}

} // namespace bopwell

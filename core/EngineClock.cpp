/*
 * Provides the shared steady engine clock, read from std::chrono::steady_clock in nanoseconds.
 */
#include "core/EngineClock.h"

#include <chrono>

namespace bopwell
{

std::uint64_t SteadyEngineClock::nowNs() const noexcept
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    // A count of 0 or below becomes 1, keeping 0 free.
    return ns > 0 ? static_cast<std::uint64_t> (ns) : 1u;
}

EngineClock& EngineClock::steady() noexcept
{
    static SteadyEngineClock clock;
    return clock;
}

} // namespace bopwell

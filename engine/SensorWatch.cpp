/*
 * Judges a running, unfailed sensor stalled if, after its grace period, it never delivered or
 * reports too slowly, or if it went quiet; ok needs a delivered sample, a usable rate and no
 * stall.
 */
#include "engine/SensorWatch.h"

#include "engine/SensorRate.h"

namespace bopwell
{

SensorWatchVerdict assessSensor (const SensorWatchInputs& in) noexcept
{
    constexpr std::uint64_t graceNs = 3'000'000'000;
    constexpr std::uint64_t staleNs = 500'000'000;

    // Grace covers three seconds from the watch's start, or a start that is zero or in the future;
    // it forgives silence and slow rates, but never staleness.
    const bool grace = in.watchStartNs == 0 || in.watchStartNs > in.nowNs || in.nowNs - in.watchStartNs <= graceNs;
    const bool neverDelivered = ! grace && in.lastSampleNs == 0;
    const bool tooSlow = ! grace && in.rateHz < minimumUsableRateHz;
    const bool stale = in.lastSampleNs != 0 && in.lastSampleNs <= in.nowNs && in.nowNs - in.lastSampleNs > staleNs;

    SensorWatchVerdict verdict;
    verdict.stalled = in.running && ! in.failed && (neverDelivered || tooSlow || stale);
    verdict.ok = in.running && in.lastSampleNs != 0 && ! in.failed && in.rateHz >= minimumUsableRateHz && ! verdict.stalled;
    return verdict;
}

} // namespace bopwell

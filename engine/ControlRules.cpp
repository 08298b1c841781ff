/*
 * Pure rules that turn control values into engine settings and back, plus the per-sample
 * arithmetic for background tracking, cooldown rejection and onset timing.
 */
#include "engine/ControlRules.h"

#include "engine/HitDetector.h"
#include "engine/SensorRate.h"

#include <algorithm>
#include <cmath>

namespace bopwell::controls
{

namespace
{
    constexpr double minimumDetectionThreshold = 1e-9;
    constexpr double cooldownStepMs = 5.0;
} // namespace

double detectionThresholdFor (double thresholdK, double background) noexcept
{
    return std::max (thresholdK * background, minimumDetectionThreshold);
}

std::int32_t steppedCooldownMs (double value) noexcept
{
    const double limit = maximumCooldownMs;
    // Rounds twice with the current rounding mode, first to whole ms and then to a multiple of 5:
    // 17.5 gives 18, then 18 / 5 = 3.6 gives 4, so 20.
    const double whole = std::clamp (std::nearbyint (value), 0.0, limit);
    return static_cast<std::int32_t> (std::clamp (std::nearbyint (whole / cooldownStepMs) * cooldownStepMs, 0.0, limit));
}

double gainForVolumePercent (double percent) noexcept { return std::clamp (percent / 100.0, 0.0, 1.0); }

} // namespace bopwell::controls

namespace bopwell
{

double trackBackground (double background, double envelope) noexcept
{
    if (background <= 0.0)
        return envelope;
    // Rises close 0.002 % of the gap per sample and falls close 1 %: from 1.0 towards 0.5 the next
    // value is 0.995.
    const double rate = envelope >= background ? 0.00002 : 0.01;
    return background + rate * (envelope - background);
}

bool cooldownRejects (std::int32_t cooldownMs, std::uint64_t lastOnsetNs, std::uint64_t onsetNs) noexcept
{
    // The order check comes before the subtraction, so an earlier onset cannot wrap the unsigned
    // difference.
    return cooldownMs >= 1 && lastOnsetNs != 0 && lastOnsetNs <= onsetNs
           && onsetNs - lastOnsetNs < static_cast<std::uint64_t> (cooldownMs) * 1'000'000u;
}

std::uint64_t onsetBefore (std::uint64_t fireNs, int peakWindow, double appliedRateHz) noexcept
{
    const double rate = usableRateOr (appliedRateHz, HitDetector::nominalRateHz);
    // Truncates to whole nanoseconds: 3 samples at 802.5 Hz give 3738317 ns.
    const auto offsetNs = static_cast<std::uint64_t> (peakWindow * 1'000'000'000.0 / rate);
    return fireNs > offsetNs ? fireNs - offsetNs : 0;
}

} // namespace bopwell

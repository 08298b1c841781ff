/*
 * Converts between the Sensitivity knob's percent, the threshold multiplier K and the meter's
 * scale, all through linear maps over K from 1 to 10.
 */
#include "engine/SensitivityScale.h"

#include <algorithm>
#include <cmath>

namespace bopwell::sensitivity
{

namespace
{
    constexpr double percentRange = 100.0;
    constexpr double kRange = maximumThresholdK - minimumThresholdK;

    double meterK (double thresholdK) noexcept { return std::isfinite (thresholdK) ? clampThresholdK (thresholdK) : minimumThresholdK; }
} // namespace

double clampThresholdK (double thresholdK) noexcept { return std::clamp (thresholdK, minimumThresholdK, maximumThresholdK); }

double thresholdKForPercent (double percent) noexcept
{
    if (std::isnan (percent))
        return percent;
    // 50 % gives 10 − 9 × 0.5 = 5.5.
    return clampThresholdK (maximumThresholdK - kRange * std::clamp (percent, 0.0, percentRange) / percentRange);
}

double percentForThresholdK (double thresholdK) noexcept
{
    return (maximumThresholdK - clampThresholdK (thresholdK)) * percentRange / kRange;
}

double meterThresholdFraction (double thresholdK) noexcept { return meterK (thresholdK) / meterFullScaleK; }

double meterFullScale (double detectionThreshold, double thresholdK) noexcept
{
    // A 0.02 g threshold at K 5 gives 0.02 × 12.5 / 5 = 0.05 g, so the threshold sits at 0.4 of
    // full scale, the fraction for K 5.
    return detectionThreshold * meterFullScaleK / meterK (thresholdK);
}

} // namespace bopwell::sensitivity

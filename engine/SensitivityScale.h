#pragma once

// The Sensitivity control's one scale, read three ways: the knob's percent, the detector's
// threshold multiplier K (how many times the calibrated background a tap must reach) and where the
// threshold sits on the level meter. The processor, the status loop and the knob all go through
// it, so a knob position always means the same threshold and the same tick on the meter.
namespace bopwell::sensitivity
{

constexpr double minimumThresholdK = 1.0;  // 100 %: the softest tap the calibration allows
constexpr double maximumThresholdK = 10.0; // 0 %: only firm taps
// The meter's full scale is 12.5 thresholds at K = 1, so even the most demanding setting (K 10)
// leaves a fifth of the arc above the threshold tick for the level to show a firm tap's size.
constexpr double meterFullScaleK = 12.5;

double clampThresholdK (double thresholdK) noexcept;
// Percent (below 0 counts as 0, above 100 as 100) to K: 0 % gives 10, 100 % gives 1. NaN stays
// NaN, so the caller can refuse it.
double thresholdKForPercent (double percent) noexcept;
// The knob's position for a multiplier, clamped to the knob's range.
double percentForThresholdK (double thresholdK) noexcept;

// The threshold tick's place on the meter, as a fraction of full scale: 0.08 at K 1, 0.8 at K 10.
// K that is not finite counts as 1.
double meterThresholdFraction (double thresholdK) noexcept;
// The meter's full scale for a detection threshold, in g: the threshold then sits at its fraction.
double meterFullScale (double detectionThreshold, double thresholdK) noexcept;

} // namespace bopwell::sensitivity

#pragma once

#include <cstdint>

// The rules that turn what a control shows into the engine's settings and back, and the small
// pieces of arithmetic the detector's publication step runs on every sample. Pure functions, so
// the editor, the tools and the tests all apply the same rule.
namespace bopwell::controls
{

constexpr std::int32_t maximumCooldownMs = 150;

// max(K x background, a floor above 0), so the detector never compares against 0.
double detectionThresholdFor (double thresholdK, double background) noexcept;

// The Cooldown dial's value to whole milliseconds in steps of 5 up to 150; ties go to even, as the
// dial's own rounding does. The value must be finite.
std::int32_t steppedCooldownMs (double value) noexcept;
// Volume in percent to the master gain, clamped to 0..1; NaN stays NaN.
double gainForVolumePercent (double percent) noexcept;

} // namespace bopwell::controls

namespace bopwell
{

// The live background follows falls quickly and rises slowly, so it settles near the quiet level
// and is barely moved by taps. A background of 0 or less takes the envelope as it is.
double trackBackground (double background, double envelope) noexcept;

// Whether a hit with this onset falls within the cooldown after the last accepted onset. A cooldown
// below 1 ms, no accepted onset yet, or an onset before the last one never rejects.
bool cooldownRejects (std::int32_t cooldownMs, std::uint64_t lastOnsetNs, std::uint64_t onsetNs) noexcept;

// When the tap began: the detector fires peakWindow samples after the onset, at the applied rate
// (the nominal rate while no usable rate was measured). Never before 0.
std::uint64_t onsetBefore (std::uint64_t fireNs, int peakWindow, double appliedRateHz) noexcept;

} // namespace bopwell

/*
 * Works out how the character moves as pure functions of their arguments, so any instant can be
 * computed without drawing it: the bump's height over time, the bump's pose for each intensity,
 * both arms' angles, blink timing and intensity from a voice count. From intensity 2 up, each arm
 * follows its own keyframe loop, interpolated in straight lines over a phase that wraps. Intensity
 * 1 holds one fixed pose. Nothing is kept between calls.
 */
#include "ui/art/CharacterMotion.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace bopwellui::motion
{

namespace
{
    constexpr double riseMs = 12.5;
    constexpr double holdUntilMs = 22.5;
    // 70 − 22.5 gives a 47.5 ms fall, after a 12.5 ms rise and a 10 ms hold.
    constexpr double fallMs = bumpMs - holdUntilMs;

    // A one-dimensional cubic Bézier from 0 to 1; the inner control values shape the ease.
    double cubicEase (double t, double first, double second)
    {
        const auto u = 1.0 - t;
        // The end points are fixed at 0 and 1, so t = 0 gives 0 and t = 1 gives 1 whatever the
        // inner values are.
        return 3.0 * u * u * t * first + 3.0 * u * t * t * second + t * t * t;
    }

    struct Keyframe
    {
        double phase;
        double degrees;
    };

    struct ArmLoop
    {
        double periodMs;
        double leadMs;
        std::span<const Keyframe> keys;
    };

    constexpr Keyframe left2[] { { 0, -15 }, { 0.42, 16 }, { 0.6, 10 }, { 1, -15 } };
    constexpr Keyframe right2[] { { 0, 14 }, { 0.38, -17 }, { 0.64, -9 }, { 1, 14 } };
    constexpr Keyframe left3[] { { 0, -29 }, { 0.3, 31 }, { 0.48, 18 }, { 0.72, -23 }, { 1, -29 } };
    constexpr Keyframe right3[] { { 0, 28 }, { 0.34, -32 }, { 0.57, -16 }, { 0.81, 24 }, { 1, 28 } };
    constexpr Keyframe left4[] { { 0, -39 }, { 0.24, 38 }, { 0.43, 21 }, { 0.67, -35 }, { 0.82, -14 }, { 1, -39 } };
    constexpr Keyframe right4[] { { 0, 36 }, { 0.21, -41 }, { 0.46, -19.5 }, { 0.69, 39.5 }, { 0.88, 15.5 }, { 1, 36 } };

    // Left and right loops for intensities 2, 3 and 4; the right arm runs on its own period so the
    // two never settle into step.
    const ArmLoop armLoops[3][2] {
        { { 1040, 0, left2 }, { 940, 310, right2 } },
        { { 290, 0, left3 }, { 250, 90, right3 } },
        { { 190, 0, left4 }, { 163, 47, right4 } },
    };

    double loopDegrees (const ArmLoop& loop, double nowMs)
    {
        // leadMs moves the loop's start. For the intensity-2 right arm at nowMs 0: 310 / 940 gives
        // phase 0.33, which lies between keys 0 (14°) and 0.38 (−17°), so the result is about 14 −
        // 31 × 0.87 ≈ −12.9°.
        const auto cycles = (nowMs + loop.leadMs) / loop.periodMs;
        // Taking off the floor keeps the phase in [0, 1), negative times included.
        const auto phase = cycles - std::floor (cycles);
        for (size_t i = 1; i < loop.keys.size(); ++i)
        {
            const auto& from = loop.keys[i - 1];
            const auto& to = loop.keys[i];
            // The keys must rise in phase from 0 to 1; the first key at or past the phase closes
            // the segment that is interpolated.
            if (phase <= to.phase)
                return from.degrees + (to.degrees - from.degrees) * (phase - from.phase) / (to.phase - from.phase);
        }
        return loop.keys.back().degrees;
    }

    constexpr double armSwingCentre = 62.0;
    constexpr double oneVoiceArm = 17.0;
} // namespace

double bumpEnvelope (double ageMs)
{
    // A future start (negative age) or a finished bump both read as rest.
    if (ageMs < 0.0 || ageMs >= bumpMs)
        return 0.0;
    if (ageMs < riseMs)
        return cubicEase (ageMs / riseMs, 0.78, 0.22);
    if (ageMs <= holdUntilMs)
        return 1.0;
    // The fall reaches 0 at 70 ms, so the envelope ends without a jump.
    return 1.0 - cubicEase ((ageMs - holdUntilMs) / fallMs, 0.74, 0.2);
}

BumpShape bumpShape (int intensity)
{
    static constexpr BumpShape shapes[] {
        { 2.8f, 0.75f, 1.035f, 0.925f },
        { 3.6f, 1.1f, 1.052f, 0.9f },
        { 4.8f, 1.55f, 1.075f, 0.87f },
        { 6.2f, 2.1f, 1.1f, 0.835f },
    };
    if (intensity < 1)
        return {};
    // Intensities above 4 use the last shape; intensity 1 uses index 0.
    return shapes[std::min (intensity, 4) - 1];
}

ArmAngles armAngles (int intensity, double nowMs)
{
    if (intensity < 1)
        return {};
    if (intensity == 1)
        return { oneVoiceArm, -oneVoiceArm };
    const auto& loops = armLoops[std::min (intensity, 4) - 2];
    // Each loop swings about ±62°, so both arms stay out and up. For example, a left loop value of
    // −15° gives 47°.
    return { armSwingCentre + loopDegrees (loops[0], nowMs), loopDegrees (loops[1], nowMs) - armSwingCentre };
}

// The eyes are shut for 75 ms, beginning 12.5 ms after the blink starts.
bool eyesClosed (double msSinceBlink) { return msSinceBlink >= 12.5 && msSinceBlink < 87.5; }

double blinkIntervalMs (double u) { return 3000.0 + u * 7000.0; }

int characterIntensity (int activeVoiceCount)
{
    // Clamping turns negative counts into 0; for example, 5 voices give 3 and 1 voice gives 1.
    const auto voices = std::clamp (activeVoiceCount, 0, 16);
    if (voices >= 8)
        return 4;
    if (voices >= 4)
        return 3;
    if (voices >= 2)
        return 2;
    return voices;
}

} // namespace bopwellui::motion

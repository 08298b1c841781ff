#pragma once

#include <array>
#include <cstdint>

namespace bopwell
{

// Judges each threshold crossing the detector is about to act on, for a desk that is being played
// rather than measured: the aftermath of a hit, a slowly tilting laptop and a keyboard in use all
// cross the threshold without anyone tapping. It only vetoes crossings; a crossing it lets through
// becomes the same hit, with the same onset and strength, as without it. Pure state on the sensor
// thread: no locks, no allocation, time counted in samples.
class SteadyDetection
{
public:
    enum class Verdict
    {
        admitted,
        aftermath, // weaker than what is left of the last hit's strength
        slowRise,  // the residual crept over the threshold: a tilt, not a tap
        busyDesk,  // no stronger than the small events the desk has been busy with
        keystroke, // at a key press, and no stronger than its keys shake the desk
    };

    // The app and the tools play with it unless asked for the detector exactly as described.
    static constexpr bool onByDefault = true;

    // After a hit, the desk and the ringing model's small misfit can cross a low threshold again
    // for about as long as the detector itself waits before re-arming on its own (150 ms); a ghost
    // seen 64 ms after a tap on a quietly calibrated desk is about 1 % of the tap.
    static constexpr double aftermathSeconds = 0.15;
    // A crossing in the aftermath must beat this fraction of the last hit's strength, decaying:
    // 10 % at the hit, 2.8 % at 64 ms. A tap's own crossing envelope is a fifth of its strength or
    // more, so a roll of even taps 30 ms apart keeps every tap.
    static constexpr double aftermathStartFraction = 0.1;
    static constexpr double aftermathDecaySeconds = 0.05;

    // A tap moves the sensor from one sample to the next by about what it lifts the envelope; a
    // tilt moves it by a few micro-g per sample. Over the last few samples the largest step must
    // reach half the threshold.
    static constexpr int riseSamples = 3;
    static constexpr double riseFraction = 0.5;

    // Small events (typing, a fan, a hand resting) raise the level a hit must reach to twice the
    // strongest of them, fading to a tenth within a second of the last one, as an onset detector's
    // running floor does.
    static constexpr double busyFloorFactor = 2.0;
    static constexpr double busyDecaySeconds = 0.43;

    // Around a key press the desk shakes by a millimetre-scale push: 0.5 to 2 mg for 5 to 10 ms.
    // For 200 ms after a press, or 500 ms while presses keep coming, a hit must beat twice the
    // strongest shake seen at key presses, and at least twice a strong keystroke's.
    static constexpr double keyQuietSeconds = 0.2;
    static constexpr double keyRunSeconds = 0.5;
    static constexpr double keystrokeMargin = 2.0;
    static constexpr double strongKeystrokeG = 0.002;
    // What was learnt of the keyboard's shakes fades over a minute without typing.
    static constexpr double keystrokeMemorySeconds = 60.0;

    SteadyDetection() noexcept;

    // Derives the sample counts from the sensor rate and forgets everything.
    void setRate (double rateHz) noexcept;

    // Forgets the desk's recent past, as the detector does after a gap or a new model. What was
    // learnt of the keyboard stays.
    void reset() noexcept;

    // Every sample, before its crossing (if any) is judged.
    void observe (const std::array<double, 3>& highPass, double envelope) noexcept;

    Verdict judge (double envelope, double threshold) const noexcept;

    // A hit fired with this strength at the sample last observed.
    void noteHit (double strength) noexcept;

    // A key was pressed this many samples before the sample about to be observed.
    void noteKeyPress (std::int64_t samplesAgo) noexcept;

    double busyFloor() const noexcept { return busyFloorFactor * busyPeak; }

private:
    bool inAftermath() const noexcept;
    bool inKeyWindow() const noexcept;
    double aftermathLevel() const noexcept;
    double largestRecentStep() const noexcept;
    void followEvents (double envelope) noexcept;

    double rate = 800.0;
    std::int64_t aftermathLength = 0;
    double aftermathDecayPerSample = 0.0;
    double busyDecayPerSample = 0.0;
    std::int64_t keyQuietLength = 0;
    std::int64_t keyRunLength = 0;
    double keystrokeDecayPerSample = 0.0;

    std::int64_t now = 0;
    std::array<double, 3> previousHighPass {};
    bool hasPrevious = false;
    std::array<double, riseSamples> steps {};
    int stepIndex = 0;

    bool hitSeen = false;
    std::int64_t lastHitAt = 0;
    double lastHitStrength = 0.0;

    double eventPeak = 0.0;
    bool eventInAftermath = false;
    double busyPeak = 0.0;

    bool keySeen = false;
    std::int64_t lastKeyAt = 0;
    std::int64_t keyWindowEnd = 0;
    double keystrokePeak = 0.0;
};

} // namespace bopwell

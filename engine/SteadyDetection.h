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

    // A tap pushes and rebounds for about 8 ms and the envelope averages 5 ms more; the fastest
    // rolls are 60 ms apart. Once this long after a trigger, the detector may trigger again without
    // re-arming.
    static constexpr double shortestRollGapSeconds = 0.03;

    // After a hit, the desk and the ringing model's small misfit can cross a low threshold again
    // for about as long as the detector itself waits before re-arming on its own (150 ms); a ghost
    // seen 64 ms after a tap on a quietly calibrated desk is about 1 % of the tap.
    static constexpr double aftermathSeconds = 0.15;
    // A crossing in the aftermath must lift the envelope by more than this fraction of the last
    // hit's strength, decaying: 10 % at the hit, 2.8 % at 64 ms. A tap's own crossing lifts it by
    // a fifth of its strength or more, so a roll of even taps keeps every tap.
    static constexpr double aftermathStartFraction = 0.1;
    static constexpr double aftermathDecaySeconds = 0.05;

    // Every rule weighs a crossing by how far it lifts the envelope above its lowest over the last
    // 10 ms, twice the envelope's own 5 ms mean: a tap lifts it from where the desk was, while a
    // slow tilt's offset, which the gravity tracker lags behind by a few milli-g, lifts it by
    // next to nothing. A crossing must lift the envelope by half the threshold at least.
    static constexpr double liftSeconds = 0.01;
    static constexpr int mostLiftSamples = 32;
    static constexpr double riseFraction = 0.5;

    // Small events (typing, a hand resting, a door) raise the level a hit must reach to four times
    // the strongest of them, as an onset detector's running floor does: a keyboard's shakes vary
    // fourfold, and a crossing comes early in its event, at well under its peak. The floor holds
    // while the events keep coming (the pauses between a typist's words and sentences are shorter
    // than the hold) and fades to a tenth a quarter second later, so a second and a half after
    // the last event even a light tap plays again. Small is under 3 % of the velocity curve's input range,
    // where a hit would play at the curve's very bottom: a light tap reaches several times that,
    // so a roll of real taps never raises the floor for the taps that follow.
    static constexpr double smallEventFraction = 0.03;
    static constexpr double busyFloorFactor = 4.0;
    static constexpr double busyHoldSeconds = 1.2;
    static constexpr double busyDecaySeconds = 0.11;

    // A key press shakes the laptop by 0.5 to 2 mg for 5 to 10 ms.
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

    // The strength that plays at the top of the velocity curve, which sets what counts as small.
    void setInputRange (double inputMax) noexcept { smallEventLimit = smallEventFraction * inputMax; }

    // Forgets the desk's recent past, as the detector does after a gap or a new model. What was
    // learnt of the keyboard stays.
    void reset() noexcept;

    // Every sample, before its crossing (if any) is judged.
    void observe (double envelope, double threshold) noexcept;

    // An event judged once stays judged: a crossing turned away is not let through later in its
    // own rise, so a hit is never a sample later than its first crossing, and one let through
    // gives one hit however long it rises. Only a slow rise is judged afresh, so that a tap during
    // a tilt still counts.
    Verdict judge (double envelope, double threshold) noexcept;

    // A hit fired with this strength at the sample last observed.
    void noteHit (double strength) noexcept;

    // A key was pressed this many samples before the sample about to be observed.
    void noteKeyPress (std::int64_t samplesAgo) noexcept;

    double busyFloor() const noexcept { return busyFloorFactor * busyPeak; }

private:
    bool inAftermath() const noexcept;
    bool inRinging() const noexcept;
    bool inKeyWindow() const noexcept;
    double aftermathLevel() const noexcept;
    double liftOf (double envelope) const noexcept;
    void followEvents (double envelope, double threshold) noexcept;

    double rate = 800.0;
    std::int64_t aftermathLength = 0;
    double aftermathDecayPerSample = 0.0;
    double busyDecayPerSample = 0.0;
    std::int64_t keyQuietLength = 0;
    std::int64_t keyRunLength = 0;
    double keystrokeDecayPerSample = 0.0;

    std::int64_t now = 0;
    int liftLength = 1;
    std::array<double, mostLiftSamples> recentEnvelopes {};
    int recentIndex = 0;
    int recentCount = 0;
    double pendingEnvelope = 0.0;
    bool hasPending = false;

    bool hitSeen = false;
    std::int64_t lastHitAt = 0;
    double lastHitStrength = 0.0;

    double smallEventLimit = smallEventFraction * 0.08;
    double eventPeak = 0.0;
    bool eventIsRinging = false; // began in the aftermath of a hit that was not small
    bool eventJudged = false;
    Verdict laterInEvent = Verdict::admitted;
    double busyPeak = 0.0;
    std::int64_t busyHeldUntil = 0;
    std::int64_t busyHoldLength = 0;

    bool keySeen = false;
    std::int64_t lastKeyAt = 0;
    std::int64_t keyWindowEnd = 0;
    double keystrokePeak = 0.0;
};

} // namespace bopwell

#include "engine/SteadyDetection.h"

#include <algorithm>
#include <cmath>

namespace bopwell
{

namespace
{
    std::int64_t samplesIn (double seconds, double rateHz) noexcept { return static_cast<std::int64_t> (std::llround (seconds * rateHz)); }

    double decayPerSample (double timeConstantSeconds, double rateHz) noexcept { return std::exp (-1.0 / (timeConstantSeconds * rateHz)); }
} // namespace

SteadyDetection::SteadyDetection() noexcept { setRate (rate); }

void SteadyDetection::setRate (double rateHz) noexcept
{
    rate = rateHz;
    aftermathLength = samplesIn (aftermathSeconds, rate);
    aftermathDecayPerSample = decayPerSample (aftermathDecaySeconds, rate);
    busyDecayPerSample = decayPerSample (busyDecaySeconds, rate);
    busyHoldLength = samplesIn (busyHoldSeconds, rate);
    keyQuietLength = samplesIn (keyQuietSeconds, rate);
    keyRunLength = samplesIn (keyRunSeconds, rate);
    keystrokeDecayPerSample = decayPerSample (keystrokeMemorySeconds, rate);
    liftLength = static_cast<int> (std::clamp<std::int64_t> (samplesIn (liftSeconds, rate), 1, mostLiftSamples));
    keystrokePeak = 0.0;
    keySeen = false;
    reset();
}

void SteadyDetection::reset() noexcept
{
    recentEnvelopes = {};
    recentIndex = 0;
    recentCount = 0;
    hasPending = false;
    hitSeen = false;
    eventPeak = 0.0;
    eventIsRinging = false;
    eventJudged = false;
    busyPeak = 0.0;
    busyHeldUntil = 0;
}

void SteadyDetection::observe (double envelope, double threshold) noexcept
{
    ++now;
    // A crossing is judged against the samples before it, so each joins them one sample late.
    if (hasPending)
    {
        recentEnvelopes[static_cast<size_t> (recentIndex)] = pendingEnvelope;
        recentIndex = (recentIndex + 1) % liftLength;
        recentCount = std::min (recentCount + 1, liftLength);
    }
    pendingEnvelope = envelope;
    hasPending = true;

    if (now > busyHeldUntil)
        busyPeak *= busyDecayPerSample;
    keystrokePeak *= keystrokeDecayPerSample;
    followEvents (envelope, threshold);
}

// An event is a bump of the envelope: it ends when the envelope falls below half its peak. Only
// ended events count, so a tap's own rise never raises the level it has to reach.
void SteadyDetection::followEvents (double envelope, double threshold) noexcept
{
    if (envelope > eventPeak)
    {
        eventPeak = envelope;
        return;
    }
    if (envelope >= 0.5 * eventPeak)
        return;

    // Only small events that crossed the threshold count: below it the desk is as quiet as the
    // calibration asked for, and a tap's ringing is judged against the tap, not counted as the
    // desk being busy.
    const bool smallCrossing = ! eventIsRinging && eventPeak > threshold && eventPeak < smallEventLimit;
    // Events within the fourfold spread of a keyboard's shakes keep the floor up.
    if (smallCrossing && eventPeak >= 0.25 * busyPeak)
    {
        busyPeak = std::max (busyPeak, eventPeak);
        busyHeldUntil = now + busyHoldLength;
    }
    if (smallCrossing && inKeyWindow())
        keystrokePeak = std::max (keystrokePeak, eventPeak);
    eventPeak = envelope;
    eventIsRinging = inRinging();
    eventJudged = false;
}

SteadyDetection::Verdict SteadyDetection::judge (double envelope, double threshold) noexcept
{
    if (eventJudged)
        return laterInEvent;

    const double lift = liftOf (envelope);
    if (lift < riseFraction * threshold)
        return Verdict::slowRise;

    auto verdict = Verdict::admitted;
    if (inAftermath() && lift <= aftermathLevel())
        verdict = Verdict::aftermath;
    else if (lift <= busyFloor())
        verdict = Verdict::busyDesk;
    else if (inKeyWindow() && lift <= keystrokeMargin * std::max (keystrokePeak, strongKeystrokeG))
        verdict = Verdict::keystroke;
    // The rest of an event that became a hit is that hit's own aftermath.
    eventJudged = true;
    laterInEvent = verdict == Verdict::admitted ? Verdict::aftermath : verdict;
    return verdict;
}

void SteadyDetection::noteHit (double strength) noexcept
{
    hitSeen = true;
    lastHitAt = now;
    lastHitStrength = strength;
}

void SteadyDetection::noteKeyPress (std::int64_t samplesAgo) noexcept
{
    const auto at = now + 1 - std::max<std::int64_t> (0, samplesAgo);
    const bool keysKeepComing = keySeen && at - lastKeyAt <= keyRunLength;
    keySeen = true;
    lastKeyAt = std::max (lastKeyAt, at);
    keyWindowEnd = std::max (keyWindowEnd, at + (keysKeepComing ? keyRunLength : keyQuietLength));
}

bool SteadyDetection::inAftermath() const noexcept { return hitSeen && now - lastHitAt < aftermathLength; }

bool SteadyDetection::inRinging() const noexcept { return inAftermath() && lastHitStrength >= smallEventLimit; }

bool SteadyDetection::inKeyWindow() const noexcept { return keySeen && now <= keyWindowEnd; }

double SteadyDetection::aftermathLevel() const noexcept
{
    return lastHitStrength * aftermathStartFraction * std::pow (aftermathDecayPerSample, static_cast<double> (now - lastHitAt));
}

double SteadyDetection::liftOf (double envelope) const noexcept
{
    if (recentCount == 0)
        return envelope;
    return envelope - *std::min_element (recentEnvelopes.begin(), recentEnvelopes.begin() + recentCount);
}

} // namespace bopwell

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
    keyQuietLength = samplesIn (keyQuietSeconds, rate);
    keyRunLength = samplesIn (keyRunSeconds, rate);
    keystrokeDecayPerSample = decayPerSample (keystrokeMemorySeconds, rate);
    keystrokePeak = 0.0;
    keySeen = false;
    reset();
}

void SteadyDetection::reset() noexcept
{
    hasPrevious = false;
    steps = {};
    stepIndex = 0;
    hitSeen = false;
    eventPeak = 0.0;
    eventInAftermath = false;
    busyPeak = 0.0;
}

void SteadyDetection::observe (const std::array<double, 3>& highPass, double envelope) noexcept
{
    ++now;

    double stepSquared = 0.0;
    for (size_t axis = 0; axis < 3; ++axis)
    {
        const double step = hasPrevious ? highPass[axis] - previousHighPass[axis] : 0.0;
        stepSquared += step * step;
    }
    previousHighPass = highPass;
    hasPrevious = true;
    steps[static_cast<size_t> (stepIndex)] = std::sqrt (stepSquared);
    stepIndex = (stepIndex + 1) % riseSamples;

    busyPeak *= busyDecayPerSample;
    keystrokePeak *= keystrokeDecayPerSample;
    followEvents (envelope);
}

// An event is a bump of the envelope: it ends when the envelope falls below half its peak. Only
// ended events count, so a tap's own rise never raises the level it has to reach.
void SteadyDetection::followEvents (double envelope) noexcept
{
    if (envelope > eventPeak)
    {
        if (eventPeak == 0.0)
            eventInAftermath = inAftermath();
        eventPeak = envelope;
        return;
    }
    if (envelope >= 0.5 * eventPeak)
        return;

    // A hit's own ringing is judged against the hit, not counted as the desk being busy.
    if (! eventInAftermath && ! inAftermath())
        busyPeak = std::max (busyPeak, eventPeak);
    if (inKeyWindow())
        keystrokePeak = std::max (keystrokePeak, eventPeak);
    eventPeak = envelope;
    eventInAftermath = inAftermath();
}

SteadyDetection::Verdict SteadyDetection::judge (double envelope, double threshold) const noexcept
{
    if (inAftermath() && envelope <= aftermathLevel())
        return Verdict::aftermath;
    if (largestRecentStep() < riseFraction * threshold)
        return Verdict::slowRise;
    if (envelope <= busyFloor())
        return Verdict::busyDesk;
    if (inKeyWindow() && envelope <= keystrokeMargin * std::max (keystrokePeak, strongKeystrokeG))
        return Verdict::keystroke;
    return Verdict::admitted;
}

void SteadyDetection::noteHit (double strength) noexcept
{
    hitSeen = true;
    lastHitAt = now;
    lastHitStrength = strength;
    eventInAftermath = true;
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

bool SteadyDetection::inKeyWindow() const noexcept { return keySeen && now <= keyWindowEnd; }

double SteadyDetection::aftermathLevel() const noexcept
{
    return lastHitStrength * aftermathStartFraction * std::pow (aftermathDecayPerSample, static_cast<double> (now - lastHitAt));
}

double SteadyDetection::largestRecentStep() const noexcept { return *std::max_element (steps.begin(), steps.end()); }

} // namespace bopwell

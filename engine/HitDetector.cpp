/*
 * Turns acceleration samples into tap events on the sensor thread. Each sample loses its slowly
 * tracked gravity and then the ringing model's prediction from the previous eight values. The
 * residual's magnitude is averaged over windowW samples, and that envelope drives the trigger. A
 * crossing opens a peak window, and process returns true when that window closes. The caller then
 * settles the hit through confirmFire.
 */
#include "engine/HitDetector.h"

#include <algorithm>
#include <cmath>

namespace bopwell
{

HitDetector::HitDetector() noexcept { setRate (nominalRateHz); }

void HitDetector::setRate (double rateHz) noexcept
{
    rate = rateHz;
    // At the nominal 802.5 Hz: alpha = 1 / 160.5, windowW = round(4.01) = 4, spacingR = 6 and
    // timeoutT = 120, the last two truncated.
    alpha = 1.0 / (0.2 * rate);
    windowW = std::clamp (static_cast<int> (std::round (0.005 * rate)), 1, maxEnvelopeWindow);
    spacingR = static_cast<int> (0.008 * rate);
    timeoutT = static_cast<int> (0.15 * rate);
    steadyRetrigger = static_cast<int> (std::lround (SteadyDetection::shortestRollGapSeconds * rate));
    steady.setRate (rate);
    // A smaller windowW could leave ringIndex past the new window, so every counter must start
    // over.
    reset();
}

void HitDetector::installModel (const RingingModel& model) noexcept
{
    activeModel = model;
    reset();
}

void HitDetector::reset() noexcept
{
    filterReady = false;
    gravity = {};
    history = {};
    ring = {};
    ringIndex = 0;
    ringCount = 0;
    ringSum = 0.0;
    current = {};
    armed = true;
    // Starting at spacingR lets the first crossing after the holdoff pass the spacing check.
    sinceTrigger = spacingR;
    holdoff = windowW + 10;
    peakValue = 0.0;
    peakCountdown = 0;
    peakWindowLength = 0;
    steady.reset();
}

bool HitDetector::process (double accelX, double accelY, double accelZ, double threshold) noexcept
{
    const std::array<double, 3> accel { accelX, accelY, accelZ };

    if (! filterReady)
    {
        // Seeding gravity with the first sample makes the first high-pass value 0 instead of a
        // full gravity step.
        filterReady = true;
        gravity = accel;
    }

    for (size_t axis = 0; axis < 3; ++axis)
    {
        gravity[axis] += alpha * (accel[axis] - gravity[axis]);
        current.highPass[axis] = accel[axis] - gravity[axis];
    }

    const auto& hp = current.highPass;
    current.motion = std::sqrt (hp[0] * hp[0] + hp[1] * hp[1] + hp[2] * hp[2]);
    // Must run before pushHistory, because the prediction uses the previous samples and not this
    // one.
    current.residual = residualOf (hp);
    pushHistory (hp);
    current.envelope = updateEnvelope (current.residual);
    steady.observe (current.envelope, threshold);

    return stepTrigger (current.envelope, threshold);
}

double HitDetector::residualOf (const std::array<double, 3>& highPass) const noexcept
{
    if (! activeModel.modelValid)
        return 0.0;

    double sumOfSquares = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const auto& past = history[static_cast<size_t> (axis)];
        double prediction = 0.0;
        for (int lag = 1; lag <= RingingModel::order; ++lag)
            prediction += activeModel.coefficient (axis, lag) * past[static_cast<size_t> (lag - 1)];

        const double r = highPass[static_cast<size_t> (axis)] - prediction;
        sumOfSquares += r * r;
    }
    return std::sqrt (sumOfSquares);
}

void HitDetector::pushHistory (const std::array<double, 3>& highPass) noexcept
{
    for (size_t axis = 0; axis < 3; ++axis)
    {
        auto& past = history[axis];
        std::copy_backward (past.begin(), past.end() - 1, past.end());
        past[0] = highPass[axis];
    }
}

double HitDetector::updateEnvelope (double residual) noexcept
{
    auto& slot = ring[static_cast<size_t> (ringIndex)];
    ringSum = ringSum - slot + residual;
    slot = residual;
    ringIndex = (ringIndex + 1) % windowW;
    // Until the ring fills, the average is over the samples seen so far, not over zeros.
    if (ringCount < windowW)
        ++ringCount;
    return ringSum / ringCount;
}

bool HitDetector::stepTrigger (double envelope, double threshold) noexcept
{
    if (holdoff > 0)
    {
        --holdoff;
        return false;
    }

    // The holdoff is spent first, so it also counts down while no model is installed.
    if (! activeModel.modelValid)
        return false;

    // Capped so the counter cannot overflow during long quiet spells.
    if (sinceTrigger <= sinceTriggerLimit - 1)
        ++sinceTrigger;

    if (peakCountdown >= 1)
    {
        peakValue = std::max (peakValue, envelope);
        // Returns true on the sample where the countdown reaches 0: at 802.5 Hz the window is
        // int(3.21) = 3 samples.
        return --peakCountdown == 0;
    }

    // Steady detection judges every crossing against the last hit itself, so once the tap's own
    // push and rebound are over it needs no re-arming: a roll's next tap may ring in on the last
    // one's tail.
    if (armed || (steadyOn && sinceTrigger >= steadyRetrigger))
    {
        if (envelope > threshold && sinceTrigger >= spacingR && admitsCrossing (envelope, threshold))
        {
            armed = false;
            sinceTrigger = 0;
            peakValue = envelope;
            peakWindowLength = std::max (1, static_cast<int> (0.004 * rate));
            peakCountdown = peakWindowLength;
            return false;
        }
        if (armed)
            return false;
    }

    // Hysteresis: re-arms only once the envelope drops below half the threshold, or once timeoutT
    // samples have passed since the trigger.
    if (envelope < 0.5 * threshold || sinceTrigger >= timeoutT)
        armed = true;
    return false;
}

bool HitDetector::admitsCrossing (double envelope, double threshold) noexcept
{
    return ! steadyOn || steady.judge (envelope, threshold) == SteadyDetection::Verdict::admitted;
}

bool HitDetector::confirmFire() noexcept
{
    if (isEnabled())
    {
        steady.noteHit (peakValue);
        return true;
    }
    peakValue = 0.0;
    return false;
}

} // namespace bopwell

#include "ui/StatusRules.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    bool isPositive (double value) { return std::isfinite (value) && value > 0.0; }

    juce::String sensorRateLine (const bopwell::ProcessorStatus& status, bool diagnosticsVisible)
    {
        auto line = juce::String::formatted ("sensor %.1f Hz%s", status.sensorRateHz, status.gyroPresent ? " +gyro" : " (no gyro)");
        if (diagnosticsVisible)
            line << juce::String::formatted ("   res %.6f", status.envelope);
        return line;
    }

    struct ScriptedCue
    {
        int count;
        const char* text;
    };

    // The scripted session's three steps, by cue index.
    constexpr ScriptedCue scriptedCues[] { { 3, "3 hits" }, { 10, "10 hits" }, { 24, "flam x6 (4 each)" } };
} // namespace

juce::String statusLine (const bopwell::ProcessorStatus& status, const StatusLineTexts& texts, bool diagnosticsVisible)
{
    if (status.sessionRunning)
        return juce::String::formatted ("REC  dropped %d", static_cast<int> (status.sessionDroppedRows));
    if (status.packLoadBusy)
        return "Loading sample pack  -  " + juce::String (juce::roundToInt (std::clamp (status.packLoadProgress, 0.0, 1.0) * 100.0)) + "%";
    if (status.sessionIoStatus != 0)
        return "Session I/O failed  -  " + texts.sessionErrorText;
    if (texts.restoreMessage.isNotEmpty())
        return "State restore  -  " + texts.restoreMessage;
    if (texts.transientStatus.isNotEmpty())
        return texts.transientStatus;
    if (status.guardTripped)
        return "Output guard tripped - lower speaker volume, then turn Power on again";
    if (status.sensorStalled)
        return "Sensor stalled - no samples arriving; press Retry sensor";
    if (status.sensorFailed)
        return "Sensor failed  -  " + juce::String (status.sensorErrorMessage);
    if (! status.sensorRunning)
        return "Sensor starting...";
    return sensorRateLine (status, diagnosticsVisible);
}

juce::String accessibilityEvent (const bopwell::ProcessorStatus& status)
{
    if (status.calibrationFailureShown)
        return "Calibration failed";
    if (status.calibrationResultReady)
        return "Calibration finished, result ready";
    if (status.guardTripped)
        return "Output guard tripped, Power turned off";
    if (status.sensorFailed)
        return "Sensor failed";
    if (status.sensorStalled)
        return "Sensor stalled, no samples arriving";
    return {};
}

bool statusLineTakesCalibrationLabel (const bopwell::ProcessorStatus& status, bool transientStatusShown, bool calibrationStoppedShown)
{
    const auto labelIsFree = ! status.sessionRunning && ! status.calibrationRequestedOrRunning && ! status.calibrationResultReady
                             && ! status.calibrationFailureShown && ! calibrationStoppedShown;
    return labelIsFree && (transientStatusShown || status.sensorFailed || status.sensorStalled);
}

double PeakHold::next (double envelopePeak)
{
    const auto taken = isPositive (envelopePeak) ? envelopePeak : 0.0;
    if (taken > heldPeak)
    {
        heldPeak = taken;
        ticksLeft = holdTicks;
    }
    else if (ticksLeft < 1)
    {
        heldPeak = std::max (taken, heldPeak * decayPerTick);
    }
    else
    {
        --ticksLeft;
    }
    return heldPeak;
}

int MeterMarks::levelUnits() const { return juce::roundToInt (level * 512.0); }

int MeterMarks::thresholdUnits() const { return juce::roundToInt (threshold * 512.0); }

MeterMarks meterMarks (double thresholdK, double detectionThreshold, double heldPeak)
{
    const auto k = std::isfinite (thresholdK) ? std::clamp (thresholdK, 1.0, 10.0) : 1.0;
    const auto threshold = isPositive (detectionThreshold) ? detectionThreshold : 0.0;
    // The threshold sits at K / 12.5 of full scale: a sensitive setting leaves room above it.
    const auto fullScale = threshold > 1e-12 ? threshold * 12.5 / k : 1.0;
    const auto fraction = [fullScale] (double value) { return std::clamp (value / fullScale, 0.0, 1.0); };
    return { fraction (heldPeak), fraction (threshold), threshold > 0.0 && threshold < heldPeak };
}

bool SurfaceWatch::update (const bopwell::ProcessorStatus& status, double nowMs)
{
    if (status.calibrationRevision != lastCalibrationRevision)
    {
        lastCalibrationRevision = status.calibrationRevision;
        changed = false;
        belowSinceMs = -1.0;
        return changed;
    }
    if (status.calibrationRequestedOrRunning || status.profileIsFactory || ! status.modelValid || ! isPositive (status.calLiveRef)
        || ! isPositive (status.liveBackground))
    {
        changed = false;
        return changed;
    }

    const auto ratio = status.liveBackground / status.calLiveRef;
    if (! changed)
    {
        changed = ratio > changedAbove;
    }
    else if (ratio > settledAtOrBelow)
    {
        belowSinceMs = -1.0;
    }
    else
    {
        if (belowSinceMs < 0.0)
            belowSinceMs = nowMs;
        if (nowMs - belowSinceMs >= settleMs)
            changed = false;
    }
    return changed;
}

CalibrateKey calibrateKey (const bopwell::ProcessorStatus& status, bool surfaceChanged)
{
    constexpr auto setUp = "Set up Bopwell for your surface";
    if (status.calibrationRequestedOrRunning)
        return { "Calibrating\xe2\x80\xa6", "Calibration is running; press to stop" };
    if (status.calibrationFailureShown)
        return { "Try again", "Starts calibration again" };
    if (status.profileIsFactory)
        return { "Default Calibration", setUp };
    if (! status.modelValid)
        return { "Calibrate surface", setUp };
    if (surfaceChanged)
        return { "Recalibrate?", "The surface seems different; press to recalibrate" };
    return { "Calibrated!", "Calibration is ready; press to recalibrate" };
}

ControlEnabling controlEnabling (const bopwell::ProcessorStatus& status, bool undoPending)
{
    const auto busy = status.sessionRunning || status.packLoadBusy;
    return { ! busy, ! busy && ! undoPending, ! status.sessionRunning };
}

int characterIntensity (int activeVoiceCount)
{
    const auto voices = std::clamp (activeVoiceCount, 0, 16);
    if (voices >= 8)
        return 4;
    if (voices >= 4)
        return 3;
    if (voices >= 2)
        return 2;
    return voices;
}

bool SessionCue::looksLike (const SessionCue& other) const
{
    const auto tenths = [] (double seconds) { return juce::roundToInt (seconds * 10.0); };
    return kind == other.kind && index == other.index && tenths (secondsLeft) == tenths (other.secondsLeft);
}

SessionCue sessionCue (const bopwell::ProcessorStatus& status, const juce::String& scenario)
{
    SessionCue cue;
    cue.kind = status.sessionStatus;
    cue.index = status.sessionCue;
    cue.secondsLeft = status.sessionCueSeconds;
    if (cue.index >= 0 && cue.index < static_cast<int> (std::size (scriptedCues)))
    {
        cue.count = scriptedCues[cue.index].count;
        cue.text = scriptedCues[cue.index].text;
    }
    if (status.sessionFreeRun)
        cue.text = scenario
                   + juce::String::formatted ("   %d rows, %d dropped", static_cast<int> (status.sessionRowsWritten),
                                              static_cast<int> (status.sessionDroppedRows));
    return cue;
}

} // namespace bopwellui

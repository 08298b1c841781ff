/*
 * Pure rules that turn one processor reading, plus a few remembered strings and flags, into the
 * status line, the screen-reader event, the calibration-label decision and the control enabling.
 * Each rule checks its conditions in a fixed order, and the first one that holds decides, so
 * earlier conditions outrank later ones.
 */
#include "ui/StatusRules.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    juce::String sensorRateLine (const bopwell::ProcessorStatus& status, bool diagnosticsVisible)
    {
        // For example, 99.96 Hz without a gyro gives "sensor 100.0 Hz (no gyro)"; with diagnostics
        // shown, the residual envelope is added to six decimals.
        auto line = juce::String::formatted ("sensor %.1f Hz%s", status.sensorRateHz, status.gyroPresent ? " +gyro" : " (no gyro)");
        if (diagnosticsVisible)
            line << juce::String::formatted ("   res %.6f", status.envelope);
        return line;
    }
} // namespace

juce::String statusLine (const bopwell::ProcessorStatus& status, const StatusLineTexts& texts, bool diagnosticsVisible)
{
    // A recording session outranks everything else, even a failed sensor.
    if (status.sessionRunning)
        return juce::String::formatted ("REC  dropped %d", static_cast<int> (status.sessionDroppedRows));
    // Progress 0.456 shows as 46%; out-of-range values are clamped, so 1.2 shows as 100%.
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
    // Calibration outcomes outrank the guard and sensor events when both hold.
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

ControlEnabling controlEnabling (const bopwell::ProcessorStatus& status, bool undoPending)
{
    const auto busy = status.sessionRunning || status.packLoadBusy;
    // The fields run in the order settings, undo, drop box. A session disables all three; a pack
    // load disables settings and undo but not the drop box; a pending undo alone disables only
    // undo.
    return { ! busy, ! busy && ! undoPending, ! status.sessionRunning };
}

} // namespace bopwellui

#include "ui/DiagnosticsRules.h"

namespace bopwellui
{

const char* const sessionRefusedText = "Session cannot start; check sensor/calibration/output";
const char* const nothingToExportText = "Nothing to export - capture a strike first";

bool isDiagnosticsShortcut (const juce::KeyPress& key)
{
    return key == juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
}

juce::String diagnosticHitsReadout (const bopwell::ProcessorStatus& status)
{
    return juce::String::formatted ("hits %d      last %.4f g  ->  in %.3f  ->  out %.3f", status.hitsAccepted, status.lastHitStrength,
                                    status.lastHitInput, status.lastHitLevel);
}

juce::String residualReadout (const bopwell::ProcessorStatus& status)
{
    const auto dropped = status.hitsDropped > 0 ? juce::String::formatted ("   dropped %d", status.hitsDropped) : juce::String();
    return juce::String::formatted ("residual %.5f   thr %.5f", status.residualLevel, status.detectionThreshold) + dropped;
}

SaveFileRequest sessionSaveRequest (const char* scenario)
{
    const auto name = scenario == nullptr ? juce::String ("session.csv") : "session_" + juce::String (scenario) + ".csv";
    return { "Save session recording", desktopFile (name), "*.csv" };
}

SaveFileRequest captureSaveRequest() { return { "Export waveform capture", desktopFile ("capture.csv"), "*.csv" }; }

juce::String captureExportFailedText (const juce::File& target) { return "Capture export failed: " + target.getFullPathName(); }

} // namespace bopwellui

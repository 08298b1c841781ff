/*
 * Builds the diagnostics panel's texts, save requests and session cue from a ProcessorStatus.
 * sessionCue takes the scripted step's count and text from a fixed table by cue index, and a free
 * run replaces the text with its scenario and row counts. SessionCue::looksLike lets the view skip
 * redraws that would change nothing visible.
 */
#include "ui/DiagnosticsRules.h"

namespace bopwellui
{

namespace
{
    struct ScriptedCue
    {
        int count;
        const char* text;
    };

    // The scripted session's three steps, by cue index.
    constexpr ScriptedCue scriptedCues[] { { 3, "3 hits" }, { 10, "10 hits" }, { 24, "flam x6 (4 each)" } };
} // namespace


const char* const sessionRefusedText = "Session cannot start; check sensor/calibration/output";
const char* const nothingToExportText = "Nothing to export - capture a strike first";

juce::String curveCaptionText (bopwell::DesktopPlatform platform)
{
    // macOS keeps the wording "output level". Every other platform states that the Y axis is the
    // shown level and the MIDI velocity.
    return platform == bopwell::DesktopPlatform::macOS ? "Velocity sensitivity   -   X: input force      Y: output level"
                                                       : "Velocity sensitivity - X: input force   Y: shown level, MIDI velocity";
}

bool isDiagnosticsShortcut (const juce::KeyPress& key)
{
    // Comparing against a KeyPress matches the key code together with the exact set of modifiers.
    return key == juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
}

juce::String diagnosticHitsReadout (const bopwell::ProcessorStatus& status)
{
    // Strength is shown to four decimals in g, and the curve's input and output to three.
    return juce::String::formatted ("hits %d      last %.4f g  ->  in %.3f  ->  out %.3f", status.hitsAccepted, status.lastHitStrength,
                                    status.lastHitInput, status.lastHitLevel);
}

juce::String residualReadout (const bopwell::ProcessorStatus& status)
{
    // The dropped count is appended only when some hits were dropped, so the readout stays short
    // in normal use.
    const auto dropped = status.hitsDropped > 0 ? juce::String::formatted ("   dropped %d", status.hitsDropped) : juce::String();
    return juce::String::formatted ("residual %.5f   thr %.5f", status.residualLevel, status.detectionThreshold) + dropped;
}

SaveFileRequest sessionSaveRequest (const char* scenario)
{
    // A null scenario gives session.csv. A scenario named tapping gives session_tapping.csv.
    const auto name = scenario == nullptr ? juce::String ("session.csv") : "session_" + juce::String (scenario) + ".csv";
    return { "Save session recording", desktopFile (name), "*.csv" };
}

SaveFileRequest captureSaveRequest() { return { "Export waveform capture", desktopFile ("capture.csv"), "*.csv" }; }

juce::String captureExportFailedText (const juce::File& target) { return "Capture export failed: " + target.getFullPathName(); }

bool SessionCue::looksLike (const SessionCue& other) const
{
    // Times are compared in rounded tenths. 2.34 s and 2.26 s both become 23 and look alike, while
    // 2.34 s and 2.36 s become 23 and 24 and differ.
    const auto tenths = [] (double seconds) { return juce::roundToInt (seconds * 10.0); };
    return kind == other.kind && index == other.index && tenths (secondsLeft) == tenths (other.secondsLeft);
}

SessionCue sessionCue (const bopwell::ProcessorStatus& status, const juce::String& scenario)
{
    SessionCue cue;
    cue.kind = status.sessionStatus;
    cue.index = status.sessionCue;
    cue.secondsLeft = status.sessionCueSeconds;
    // An index outside the table, such as the default −1, leaves count at 0 and the text empty.
    if (cue.index >= 0 && cue.index < static_cast<int> (std::size (scriptedCues)))
    {
        cue.count = scriptedCues[cue.index].count;
        cue.text = scriptedCues[cue.index].text;
    }
    // A free run replaces any scripted text with the scenario and its row counts.
    if (status.sessionFreeRun)
        cue.text = scenario
                   + juce::String::formatted ("   %d rows, %d dropped", static_cast<int> (status.sessionRowsWritten),
                                              static_cast<int> (status.sessionDroppedRows));
    return cue;
}

} // namespace bopwellui

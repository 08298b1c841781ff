// The editor's curve editor and session views: what the user's curve edits hand to the processor,
// and what the status loop shows of sessions, hits and strikes.
#include "ui/SensorMidiEditor.h"

void SensorMidiEditor::attachViewHandlers()
{
    // Refused while a session records: the next state change brings the processor's curve back.
    curveEditor.onChange = [this] { processor.setCurve (editedCurve); };
}

void SensorMidiEditor::showCurve()
{
    editedCurve = processor.getCurve();
    curveEditor.repaint();
}

void SensorMidiEditor::showSessionCue (const bopwell::ProcessorStatus& status)
{
    const auto cue = bopwellui::sessionCue (status, texts.sessionScenario);
    if (! cue.looksLike (cueView.shown()))
        cueView.show (cue);
}

void SensorMidiEditor::showDiagnosticViews (const bopwell::ProcessorStatus& status)
{
    // Before the first hit the processor's last hit is a zero, not a hit at zero.
    curveEditor.setLastHit (status.hitsAccepted > 0 ? status.lastHitInput : -1.0, status.lastHitLevel);
    takeOverStrikeCapture();
}

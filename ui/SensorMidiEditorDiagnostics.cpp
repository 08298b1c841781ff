// The diagnostics panel: the views, readouts and commands a developer scores detection with. It
// stays out of a new user's way until Ctrl+Shift+D brings it up, with the Advanced key beside it.
#include "ui/SensorMidiEditor.h"

#include "diagnostics/SessionScript.h"
#include "ui/DesignCanvas.h"

namespace
{
// Without the panel the readouts take no room; with it they sit in the strips above the logo and
// below the help line, the only space the panel leaves free.
const juce::Rectangle<float> hitsReadoutArea { 20.0f, 0.0f, 500.0f, 14.0f };
const juce::Rectangle<float> statusReadoutArea { 10.0f, 460.0f, 220.0f, 14.0f };
const juce::Rectangle<float> residualReadoutArea { 230.0f, 460.0f, 300.0f, 14.0f };
} // namespace

void SensorMidiEditor::setUpDiagnostics()
{
    statusReadout.setComponentID ("statusReadout");
    hitsReadout.setComponentID ("hitsReadout");
    residualReadout.setComponentID ("residualReadout");
    recordSessionButton.onClick = [this] { startSession(); };
    exportCsvButton.onClick = [this] { exportCapture(); };
    advancedButton.onClick = [this] { setDiagnosticsVisible (! diagnosticsVisible); };
    advancedButton.setTooltip ("Shows or hides the diagnostics panel (Ctrl+Shift+D)");
    helpByControl.emplace (&advancedButton, bopwellui::ControlHelp::advanced);
}

bool SensorMidiEditor::handleDiagnosticsShortcut (const juce::KeyPress& key)
{
    if (! bopwellui::isDiagnosticsShortcut (key))
        return false;
    setDiagnosticsVisible (! diagnosticsVisible);
    advancedButton.setVisible (diagnosticsVisible);
    return true;
}

void SensorMidiEditor::setDiagnosticsVisible (bool shouldShow)
{
    diagnosticsVisible = shouldShow;
    for (auto* panel : std::initializer_list<juce::Component*> { &scopeView, &cueView, &curveEditor, &curveCaption, &residualReadout,
                                                                 &exportCsvButton, &recordSessionButton, &scenarioBox })
        panel->setVisible (shouldShow);
    // The other two readouts belong to no panel, but only the panel gives them room.
    statusReadout.setVisible (shouldShow);
    hitsReadout.setVisible (shouldShow);
    advancedButton.setToggleState (shouldShow, juce::dontSendNotification);
    shownHits = -1; // the other readout's text is written again on the next tick
    placeDiagnosticsReadouts();
    repaint(); // the help line moves with the panel
}

void SensorMidiEditor::placeDiagnosticsReadouts()
{
    const bopwellui::DesignCanvas canvas (getLocalBounds());
    const auto place = [&] (juce::Label& readout, juce::Rectangle<float> area)
    { readout.setBounds (diagnosticsVisible ? canvas.place (area) : juce::Rectangle<int>()); };
    place (hitsReadout, hitsReadoutArea);
    place (statusReadout, statusReadoutArea);
    place (residualReadout, residualReadoutArea);
}

void SensorMidiEditor::showDiagnosticsReadouts (const bopwell::ProcessorStatus& status)
{
    if (! diagnosticsVisible)
    {
        if (status.hitsAccepted != shownHits)
        {
            shownHits = status.hitsAccepted;
            hitsReadout.setText ("Hits: " + juce::String (shownHits), juce::dontSendNotification);
        }
        return;
    }
    hitsReadout.setText (bopwellui::diagnosticHitsReadout (status), juce::dontSendNotification);
    residualReadout.setText (bopwellui::residualReadout (status), juce::dontSendNotification);
}

// Only the panel takes a capture over: hidden, the capture waits and no new strike replaces it. The
// export keeps the capture as the processor made it; the scope may stand in a rate for a missing one.
void SensorMidiEditor::takeOverStrikeCapture()
{
    bopwell::StrikeCaptureSnapshot taken;
    if (! processor.takeStrikeCapture (taken))
        return;
    exportCopy = taken;
    scopeView.show (taken);
}

void SensorMidiEditor::startSession()
{
    if (processor.readStatus().sessionRunning)
    {
        processor.stopSession();
        return;
    }
    const auto* scenario = bopwell::scenarioForItemId (scenarioBox.getSelectedId());
    chooseSaveFile (bopwellui::sessionSaveRequest (scenario),
                    [editor = juce::Component::SafePointer<SensorMidiEditor> (this), scenario] (const juce::File& file)
                    {
                        if (editor != nullptr)
                            editor->sessionFileChosen (file, scenario);
                    });
}

void SensorMidiEditor::sessionFileChosen (const juce::File& file, const char* scenario)
{
    if (file == juce::File())
        return;
    const auto started = scenario == nullptr ? processor.startScriptedSession (file) : processor.startFreeRunSession (file, scenario);
    transientStatus = started ? juce::String() : juce::String (bopwellui::sessionRefusedText);
}

void SensorMidiEditor::exportCapture()
{
    if (! exportCopy)
    {
        transientStatus = bopwellui::nothingToExportText;
        return;
    }
    // The file holds the capture shown when the user asked, whatever strikes while the chooser is open.
    chooseSaveFile (bopwellui::captureSaveRequest(),
                    [editor = juce::Component::SafePointer<SensorMidiEditor> (this),
                     capture = std::make_shared<const bopwell::StrikeCaptureSnapshot> (*exportCopy)] (const juce::File& file)
                    {
                        if (editor != nullptr)
                            editor->captureFileChosen (file, *capture);
                    });
}

void SensorMidiEditor::captureFileChosen (const juce::File& file, const bopwell::StrikeCaptureSnapshot& capture)
{
    if (file == juce::File())
        return;
    transientStatus = bopwell::writeCaptureCsv (file, capture) ? juce::String() : bopwellui::captureExportFailedText (file);
}

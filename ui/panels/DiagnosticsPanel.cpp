/*
 * Runs the diagnostics area below the main screen: the curve editor, strike scope, session cue,
 * scenario picker, Session and Export keys, the readouts, and the Advanced key that shows or hides
 * it all. Each tick, show() reloads the curve when the processor's state revision moves, updates
 * the cue, publishes a finished session and refreshes the readouts. A strike capture is taken over
 * only while the area is shown. A recording writes into the temporary file of a FileReplacement
 * held in sessionFile, until publishSessionFile commits it on stop, at the script's end or in the
 * destructor. File choosers answer later, so their callbacks hold a SafePointer and drop the
 * answer if the panel is gone.
 */
#include "ui/panels/DiagnosticsPanel.h"

#include "diagnostics/SessionScript.h"
#include "ui/ControlHelp.h"
#include "ui/DiagnosticsRules.h"
#include "ui/StatusRules.h"
#include "ui/TabStops.h"
#include "ui/lookandfeel/Fonts.h"

namespace bopwellui
{

namespace
{
    // The panel's rows, below the main screen: the scope across the width, the curve beside the
    // session's cue and scenario, a row of keys, and the readouts at the foot.
    constexpr float top = DesignCanvas::height;
    // Alone on the main screen, the Advanced key waits in the corner, clear of the help line.
    const juce::Rectangle<float> advancedKeyOnMainScreen { 436.0f, 444.0f, 84.0f, 22.0f };

    // Every readout is 11 high and may squash its text to 70% of its width before it starts to cut
    // the text short.
    void styleReadout (juce::Label& readout, FontFace face, juce::Colour colour)
    {
        readout.setFont (makeFont (face, 11.0f, false));
        readout.setColour (juce::Label::textColourId, colour);
        readout.setMinimumHorizontalScale (0.7f);
    }
} // namespace

DiagnosticsPanel::DiagnosticsPanel (EditorServices& servicesToUse) :
    services (servicesToUse), lastStateRevision (services.processor.readStatus().stateRevision)
{
    curveEditor.setComponentID ("curveEditor");
    scopeView.setComponentID ("scopeView");
    cueView.setComponentID ("cueView");
    curveCaption.setComponentID ("curveCaption");
    curveCaption.setText (curveCaptionText(), juce::dontSendNotification);
    styleReadout (curveCaption, FontFace::handwritten, juce::Colour (0xff8b98a8));
    styleReadout (statusReadout, FontFace::handwritten, juce::Colour (0xff6f7c8c));
    styleReadout (hitsReadout, FontFace::monospaced, juce::Colour (0xffdfe9f5));
    styleReadout (residualReadout, FontFace::monospaced, juce::Colour (0xff8b98a8));
    statusReadout.setComponentID ("statusReadout");
    hitsReadout.setComponentID ("hitsReadout");
    residualReadout.setComponentID ("residualReadout");

    describeControl (exportCsvButton, "exportCsvButton", {}, "Exports the captured strike waveform as CSV");
    describeControl (recordSessionButton, "recordSessionButton", {}, "Starts or stops a diagnostic recording session");
    describeControl (scenarioBox, "scenarioBox", "Session mode", "Scripted session or a free-run recording scenario");
    describeControl (advancedButton, "advancedButton", {}, "Shows or hides the diagnostics panel");
    advancedButton.setTooltip ("Shows or hides the diagnostics panel (Ctrl+Shift+D)");
    setControlHelp (advancedButton, ControlHelp::advanced);
    setTabStop (scenarioBox, TabStop::scenario);
    setTabStop (exportCsvButton, TabStop::exportCsv);
    setTabStop (recordSessionButton, TabStop::session);
    setTabStop (advancedButton, TabStop::advanced);

    // The item ids are the ones the session start reads the scenario back from.
    scenarioBox.addItem ("scripted 3/10/flam", bopwell::scriptedItemId);
    // Scenario ids run on from firstScenarioItemId in sessionScenarios order, which is the order
    // scenarioForItemId relies on to read them back.
    auto scenarioId = bopwell::firstScenarioItemId;
    for (const juce::String name : bopwell::sessionScenarios)
        scenarioBox.addItem ("free: " + name + (bopwell::isArmedScenario (name) ? " (armed)" : ""), scenarioId++);
    // Set without notification, so building the box triggers no change handling.
    scenarioBox.setSelectedId (bopwell::scriptedItemId, juce::dontSendNotification);

    // Refused while a session records: the next state change brings the processor's curve back.
    curveEditor.onChange = [this] { services.processor.setCurve (editedCurve); };
    recordSessionButton.onClick = [this] { startSession(); };
    exportCsvButton.onClick = [this] { exportCapture(); };
    advancedButton.onClick = [this]
    {
        if (onToggleRequested != nullptr)
            onToggleRequested();
    };

    addControls (*this, { &curveEditor, &scopeView, &cueView, &curveCaption, &statusReadout, &hitsReadout, &residualReadout, &exportCsvButton,
                          &recordSessionButton, &scenarioBox, &advancedButton });
    showCurve();
}

std::vector<EditorPanel::Placement> DiagnosticsPanel::layout()
{
    // The Advanced key moves between the panel's key row and the main screen's corner as the panel
    // is shown or hidden.
    return { { &scopeView, { 16, top + 6, 508, 96 } },
             { &curveCaption, { 16, top + 108, 250, 16 } },
             { &curveEditor, { 16, top + 126, 250, 74 } },
             { &cueView, { 282, top + 108, 242, 50 } },
             { &scenarioBox, { 282, top + 164, 242, 22 } },
             { &recordSessionButton, { 282, top + 206, 76, 24 } },
             { &exportCsvButton, { 362, top + 206, 80, 24 } },
             { &advancedButton, isDiagnosticsShown() ? juce::Rectangle<float> { 446, top + 206, 78, 24 } : advancedKeyOnMainScreen },
             { &hitsReadout, { 16, top + 236, 508, 14 } },
             { &residualReadout, { 16, top + 252, 250, 14 } },
             { &statusReadout, { 282, top + 252, 242, 14 } } };
}

void DiagnosticsPanel::diagnosticsShownChanged()
{
    const auto shown = isDiagnosticsShown();
    // The Advanced key is left out, because it stays usable on the main screen; showAdvancedKey
    // decides whether it shows.
    for (auto* part : std::initializer_list<juce::Component*> { &scopeView, &cueView, &curveEditor, &curveCaption, &statusReadout,
                                                                &hitsReadout, &residualReadout, &exportCsvButton, &recordSessionButton,
                                                                &scenarioBox })
        part->setVisible (shown);
    advancedButton.setToggleState (shown, juce::dontSendNotification);
    // When the panel is hidden, the readout is rewritten only when the count differs from
    // shownHits, so this makes the plain count replace the diagnostic text.
    shownHits = -1; // the hit readout is written again on the next tick
}

DiagnosticsPanel::~DiagnosticsPanel()
{
    // Nothing is open unless a session started. Otherwise the session is stopped and its file
    // committed, so closing the editor keeps the recording.
    if (sessionFile == nullptr)
        return;
    services.processor.stopSession();
    publishSessionFile (services.processor.readStatus().sessionStatus);
}

void DiagnosticsPanel::showAdvancedKey (bool shouldShow) { advancedButton.setVisible (shouldShow); }

void DiagnosticsPanel::show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double)
{
    // The curve is reloaded only when the processor's state changed, so an edit in progress is not
    // overwritten each tick.
    if (status.stateRevision != lastStateRevision)
    {
        lastStateRevision = status.stateRevision;
        showCurve();
    }
    // The cue view is pushed only when the new cue looks different from the one shown.
    if (const auto cue = sessionCue (status, texts.sessionScenario); ! cue.looksLike (cueView.shown()))
        cueView.show (cue);
    // A script that ran out is still finishing until the processor's tick has written its footer.
    if (sessionFile != nullptr && ! status.sessionRunning && ! status.sessionFinishing)
        publishSessionFile (status.sessionStatus);
    // Built once instead of on every tick.
    static const juce::String stopText ("Stop"), sessionText ("Session");
    recordSessionButton.setButtonText (status.sessionRunning ? stopText : sessionText);
    // The diagnostics area has no undo, so the settings enabling is asked for with nothing
    // pending.
    const auto settings = controlEnabling (status, false).settings;
    curveEditor.setEnabled (settings);
    scenarioBox.setEnabled (settings);
    showReadouts (status, texts);
}

void DiagnosticsPanel::showCurve()
{
    editedCurve = services.processor.getCurve();
    curveEditor.repaint();
}

void DiagnosticsPanel::showReadouts (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts)
{
    statusReadout.setText (
        statusLine (status, { texts.restoreMessage, texts.sessionErrorText, services.transientStatus.message() }, isDiagnosticsShown()),
        juce::dontSendNotification);
    // Hidden, the panel shows only the hit count, written just when it changes.
    if (! isDiagnosticsShown())
    {
        if (status.hitsAccepted != shownHits)
        {
            shownHits = status.hitsAccepted;
            hitsReadout.setText ("Hits: " + juce::String (shownHits), juce::dontSendNotification);
        }
        return;
    }
    // Before the first hit the processor's last hit is a zero, not a hit at zero.
    curveEditor.setLastHit (status.hitsAccepted > 0 ? status.lastHitInput : -1.0, status.lastHitLevel);
    takeOverStrikeCapture();
    hitsReadout.setText (diagnosticHitsReadout (status), juce::dontSendNotification);
    residualReadout.setText (bopwellui::residualReadout (status), juce::dontSendNotification);
}

// Only the panel takes a capture over: hidden, the capture waits and no new strike replaces it. The
// export keeps the capture as the processor made it; the scope may stand in a rate for a missing one.
void DiagnosticsPanel::takeOverStrikeCapture()
{
    bopwell::StrikeCaptureSnapshot taken;
    if (! services.processor.takeStrikeCapture (taken))
        return;
    // A copy is kept for Export, since the capture is now taken from the processor and shown in
    // the scope.
    exportCopy = taken;
    scopeView.show (taken);
}

void DiagnosticsPanel::startSession()
{
    // While a session records, the Session key acts as Stop and publishes the file at once.
    if (services.processor.readStatus().sessionRunning)
    {
        services.processor.stopSession();
        publishSessionFile (services.processor.readStatus().sessionStatus);
        return;
    }
    // A null scenario, from the scripted item, selects the scripted session.
    const auto* scenario = bopwell::scenarioForItemId (scenarioBox.getSelectedId());
    chooseSaveFile (sessionSaveRequest (scenario),
                    [panel = juce::Component::SafePointer<DiagnosticsPanel> (this), scenario] (const juce::File& file)
                    {
                        if (panel != nullptr)
                            panel->sessionFileChosen (file, scenario);
                    });
}

void DiagnosticsPanel::sessionFileChosen (const juce::File& file, const char* scenario)
{
    // An empty File means the chooser was cancelled.
    if (file == juce::File())
        return;
    auto& processor = services.processor;
    auto output = std::make_unique<bopwell::FileReplacement> (file);
    const auto& written = output->temporaryFile();
    // The session writes into the temporary file. It counts as started only if the target can be
    // replaced and the processor accepts; otherwise the replacement is dropped without commit.
    const auto started =
        output->canReplaceTarget()
        && (scenario == nullptr ? processor.startScriptedSession (written) : processor.startFreeRunSession (written, scenario));
    if (started)
        sessionFile = std::move (output);
    // An empty string clears any earlier message; a refusal shows its text.
    services.transientStatus.set (started ? juce::String() : juce::String (sessionRefusedText));
}

void DiagnosticsPanel::publishSessionFile (int sessionStatus)
{
    // Moved out first, so sessionFile is empty whatever follows and a second call does nothing. A
    // failed session's file is dropped without touching the target.
    const auto output = std::move (sessionFile);
    if (output == nullptr || sessionStatus == bopwell::SessionStatus::failed)
        return;
    if (! output->commit())
        services.transientStatus.set ("Could not write the session file \"" + output->targetFile().getFullPathName() + "\".");
}

void DiagnosticsPanel::exportCapture()
{
    // Nothing has been captured since the panel was shown, so there is no file to offer.
    if (! exportCopy)
    {
        services.transientStatus.set (nothingToExportText);
        return;
    }
    // The file holds the capture shown when the user asked, whatever strikes while the chooser is open.
    chooseSaveFile (captureSaveRequest(),
                    [panel = juce::Component::SafePointer<DiagnosticsPanel> (this),
                     capture = std::make_shared<const bopwell::StrikeCaptureSnapshot> (*exportCopy)] (const juce::File& file)
                    {
                        if (panel != nullptr)
                            panel->captureFileChosen (file, *capture);
                    });
}

void DiagnosticsPanel::captureFileChosen (const juce::File& file, const bopwell::StrikeCaptureSnapshot& capture)
{
    if (file == juce::File())
        return;
    // Success clears the status; failure names the file that could not be written.
    services.transientStatus.set (bopwell::writeCaptureCsv (file, capture) ? juce::String() : captureExportFailedText (file));
}

} // namespace bopwellui

/*
 * Drives the calibration part of the editor. On each status tick, show() refreshes the Calibrate
 * key, Apply and Retry, the guidance label, the undo key, control enabling and Retry Sensor from
 * the processor's status. Key presses open confirmations through ask(), whose answers arrive later
 * and act on the processor. Two pieces of state link the two sides. undoPending is set by an undo
 * and cleared by a stop, start, retry or the label's rules. calibrationStoppedUntilMs keeps the
 * label showing a stopped calibration for a while after a cancel.
 */
#include "ui/panels/CalibrationPanel.h"

#include "ui/CalibrationDialogTexts.h"
#include "ui/ControlHelp.h"
#include "ui/StatusRules.h"
#include "ui/TabStops.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    // How long after a confirmed Stop the label and the status line treat the calibration as just
    // stopped; it is compared with nowMs on each tick.
    constexpr double calibrationStoppedShownMs = 1500.0;
    // Apply and Retry sit in the diagnostics panel, under the curve, where a result is reviewed.
    constexpr float resultKeysTop = DesignCanvas::height + 206.0f;

    // Every confirmation answers 1 to its first button or Return, 0 to its second or Escape.
    std::vector<DialogButton> confirmButtons (const juce::String& yes, const juce::String& no)
    {
        return { { yes, 1, juce::KeyPress (juce::KeyPress::returnKey) }, { no, 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    }
} // namespace

CalibrationPanel::CalibrationPanel (EditorServices& servicesToUse) :
    services (servicesToUse), surfaceWatch (services.processor.readStatus().calibrationRevision)
{
    calibrateButton.setButtonText ("Default Calibration");
    describeControl (calibrateButton, "calibrateButton", {}, "Set up Bopwell for your surface");
    describeControl (applyButton, "applyButton", {}, "Applies the calibration result");
    describeControl (retryButton, "retryButton", {}, "Discards the calibration result and starts again");
    describeControl (undoButton, "calibrationUndoButton", {}, "Removes the step being checked or the most recent saved step");
    retrySensorButton.setButtonText ("RETRY SENSOR");
    describeControl (retrySensorButton, "retrySensorButton", {}, "Reopens the motion sensor after a failure");
    calibrationStatus.setComponentID ("calibrationStatus");
    calibrationStatus.setFont (makeFont (FontFace::handwritten, 10.5f, true));
    calibrationStatus.setColour (juce::Label::textColourId, palette::paper);
    calibrationStatus.setJustificationType (juce::Justification::centred);
    calibrationStatus.setInterceptsMouseClicks (false, false);

    setControlHelp (calibrateButton, ControlHelp::calibrate);
    setControlHelp (retrySensorButton, ControlHelp::retrySensor);
    setTabStop (calibrateButton, TabStop::calibrate);
    setTabStop (undoButton, TabStop::undo);
    setTabStop (applyButton, TabStop::apply);
    setTabStop (retryButton, TabStop::retry);
    setTabStop (retrySensorButton, TabStop::retrySensor);

    calibrateButton.onClick = [this] { calibratePressed(); };
    undoButton.onClick = [this] { undoPressed(); };
    applyButton.onClick = [this]
    {
        // The result is applied before the callback runs, so whatever the callback reads already
        // holds the applied calibration.
        services.processor.applyCalibrationResult();
        if (onCalibrationApplied != nullptr)
            onCalibrationApplied();
    };
    retryButton.onClick = [this] { retryPressed(); };
    retrySensorButton.onClick = [this] { retrySensorPressed(); };

    addControls (*this, { &calibrateButton, &applyButton, &retryButton, &calibrationStatus, &undoButton, &retrySensorButton });
    // Only these two start visible; the undo, Apply, Retry and Retry Sensor keys appear once
    // show() decides from the status.
    calibrateButton.setVisible (true);
    calibrationStatus.setVisible (true);
}

std::vector<EditorPanel::Placement> CalibrationPanel::layout()
{
    // Design-unit bounds. Apply and Retry sit at resultKeysTop, below the main canvas, in the
    // diagnostics area.
    return { { &calibrateButton, { 190, 20, 160, 35 } },        { &applyButton, { 16, resultKeysTop, 70, 24 } },
             { &retryButton, { 92, resultKeysTop, 70, 24 } },   { &calibrationStatus, { 110, 78, 320, 33 } },
             { &undoButton, { 324, 78, 14, 14 } },              { &retrySensorButton, { 390, 137, 116, 33 } } };
}

//==============================================================================
// The status loop's share

void CalibrationPanel::show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs)
{
    // Updated first, so that the surface change read by showCalibrateKey and calibrationLabel
    // reflects this tick.
    surfaceWatch.update (status, nowMs);
    const auto resultKeys = resultKeysVisible (status, isDiagnosticsShown());
    applyButton.setVisible (resultKeys);
    retryButton.setVisible (resultKeys);
    showCalibrateKey (status);

    // The label is worked out even when the status line wins, so its clearsUndoPending still takes
    // effect.
    const auto label = calibrationLabel (status, services.processor.getCalibrationResult(),
                                         { isDiagnosticsShown(), nowMs < calibrationStoppedUntilMs, surfaceWatch.surfaceChanged() });
    if (label.clearsUndoPending)
        undoPending = false;
    // The status line may take the label over this tick; the label is drawn once, with the winner.
    if (statusLineTakesLabel (status, nowMs))
        calibrationStatus.setPlainText (
            statusLine (status, { texts.restoreMessage, texts.sessionErrorText, services.transientStatus.message() }, isDiagnosticsShown()));
    else
        showLabel (label);

    // The undo key shows the pending state an undo left behind, until the label's rules clear it.
    const auto undo = undoKeyState (status, undoPending);
    undoButton.setPending (undo.pending);
    undoButton.setVisible (undo.visible);

    const auto enabling = controlEnabling (status, undoPending);
    // Calibrate, Apply and Retry are all enabled or all disabled together.
    for (auto* setting : std::initializer_list<juce::Component*> { &calibrateButton, &applyButton, &retryButton })
        setting->setEnabled (enabling.settings);
    undoButton.setEnabled (enabling.undo);
    showSensorRetry (status);
}

void CalibrationPanel::showCalibrateKey (const bopwell::ProcessorStatus& status)
{
    const auto key = calibrateKey (status, surfaceWatch.surfaceChanged());
    // The text is replaced only when it differs, so an unchanged key is not reset on every tick.
    if (const auto text = juce::String::fromUTF8 (key.text); calibrateButton.getButtonText() != text)
        calibrateButton.setButtonText (text);
    calibrateButton.setDescription (key.description);
}

void CalibrationPanel::showLabel (const CalibrationLabelContent& content)
{
    using Mode = CalibrationStatusLabel::Mode;
    switch (content.mode)
    {
        case Mode::plain: calibrationStatus.setPlainText (content.text); break;
        case Mode::countdown: calibrationStatus.setCountdown (content.number, content.text, content.progress); break;
        case Mode::taps: calibrationStatus.setTapProgress (content.number, content.text, content.busy); break;
        case Mode::busy: calibrationStatus.setBusy(); break;
    }
}

void CalibrationPanel::showSensorRetry (const bopwell::ProcessorStatus& status)
{
    // Shown for either a failed or a stalled sensor, and hidden again once both clear.
    retrySensorButton.setVisible (status.sensorFailed || status.sensorStalled);
}

bool CalibrationPanel::statusLineTakesLabel (const bopwell::ProcessorStatus& status, double nowMs) const
{
    // The few seconds after a stop count, so the stopped message can hold the line against the
    // label.
    return statusLineTakesCalibrationLabel (status, services.transientStatus.isShown(), nowMs < calibrationStoppedUntilMs);
}

//==============================================================================
// What the keys do

void CalibrationPanel::calibratePressed()
{
    auto& processor = services.processor;
    // The action is chosen from a fresh read of the status, not from the last tick's.
    switch (calibrateKeyAction (processor.readStatus()))
    {
        case CalibrateKeyAction::confirmStop:
            // The tap being captured goes first, so the user never comes back to half of one.
            processor.pauseCalibration();
            // Status is read again after pausing. If the calibration has ended meanwhile, no
            // question is asked and nothing needs resuming.
            if (processor.readStatus().calibrationRequestedOrRunning)
                ask ("Stop calibration?", "Your current progress will be lost.\nYour previous calibration will stay available.",
                     confirmButtons ("Stop", "Keep calibrating"),
                     [] (CalibrationPanel& panel, int result) { panel.stopCalibrationAnswered (result == 1); });
            break;
        case CalibrateKeyAction::confirmFirstCalibration:
            confirmCalibrationStart ("Calibrate surface?", calibrationGuidanceText(), "Start calibration");
            break;
        case CalibrateKeyAction::confirmRecalibration:
            confirmCalibrationStart ("Recalibrate?", calibrationGuidanceText() + "\n\nThis will replace your current calibration.", "Recalibrate");
            break;
    }
}

void CalibrationPanel::confirmCalibrationStart (const juce::String& title, const juce::String& message, const juce::String& startText)
{
    ask (title, message, confirmButtons (startText, "Cancel"),
         [] (CalibrationPanel& panel, int result)
         {
             // Only the start button (or Return) gives 1; Cancel and Escape leave everything as it
             // was.
             if (result == 1)
                 panel.startCalibration();
         });
}

void CalibrationPanel::confirmFactoryCalibration()
{
    ask ("Restore factory calibration?", factoryCalibrationWarning(), confirmButtons ("Restore", "Cancel"),
         [] (CalibrationPanel& panel, int result)
         {
             // A message appears only when the user confirmed and the processor refused the
             // restore.
             if (result == 1 && ! panel.services.processor.restoreFactoryCalibration())
                 panel.services.presentDialog (panel.getParentComponent(), "Factory calibration unavailable",
                                               "Bopwell could not restore its built-in calibration right now.", messageButtons(), nullptr);
         });
}

void CalibrationPanel::ask (const juce::String& title, const juce::String& message, const std::vector<DialogButton>& buttons,
                            std::function<void (CalibrationPanel&, int)> onResult)
{
    // The screen may be gone by the time the user answers; then the answer has nothing to act on.
    // Otherwise the keys go back to the desk, so a digit taps straight away.
    services.presentDialog (getParentComponent(), title, message, buttons,
                            [panel = juce::Component::SafePointer<CalibrationPanel> (this), onResult = std::move (onResult)] (int result)
                            {
                                // The SafePointer turns null once the panel is deleted.
                                if (panel == nullptr)
                                    return;
                                // Keys go back to the desk only while the panel is on screen and
                                // the hook is set.
                                if (panel->isShowing() && panel->services.returnKeysToDesk != nullptr)
                                    panel->services.returnKeysToDesk();
                                // Answers get the panel as an argument instead of capturing this,
                                // so they never reach a deleted panel.
                                onResult (*panel.getComponent(), result);
                            });
}

void CalibrationPanel::stopCalibrationAnswered (bool stop)
{
    auto& processor = services.processor;
    if (! stop)
    {
        // Undoes the pause made in calibratePressed before the question was asked.
        processor.resumeCalibration();
        return;
    }
    processor.cancelCalibration();
    undoPending = false;
    // Example: a clock at 10000 ms keeps the stopped message until 11500 ms.
    calibrationStoppedUntilMs = services.clockMs() + calibrationStoppedShownMs;
    services.transientStatus.clear();
}

void CalibrationPanel::startCalibration()
{
    // A non-empty string is the processor's reason for refusing. It is shown as the transient
    // status, and the stopped window and undo state are left alone.
    if (auto refusal = services.processor.beginCalibration(); refusal.isNotEmpty())
    {
        services.transientStatus.set (std::move (refusal));
        return;
    }
    // Zero ends any stopped window at once, since nowMs is past it.
    calibrationStoppedUntilMs = 0.0;
    undoPending = false;
    services.transientStatus.clear();
}

void CalibrationPanel::undoPressed()
{
    auto& processor = services.processor;
    // The processor's undo is tried only when the rules allow it. A refused undo leaves
    // undoPending as it was and announces nothing.
    if (! undoAvailable (processor.readStatus()) || ! processor.undoLastCalibrationStep())
        return;
    undoPending = true;
    services.announce ("Last step undone. Wait until Bopwell says ready.", AnnouncementPriority::high);
}

void CalibrationPanel::retryPressed()
{
    undoPending = false;
    // The result under review is discarded before a new calibration begins through the same path
    // as Calibrate, so a refusal shows the same way.
    services.processor.discardCalibrationResult();
    startCalibration();
}

void CalibrationPanel::retrySensorPressed()
{
    // The key flashes as feedback even when the processor ignores the retry.
    retrySensorButton.flash();
    services.processor.retrySensor(); // does nothing while a session records
}

} // namespace bopwellui

// The calibration screens: the Calibrate key's confirmations, starting, stopping and undoing a
// calibration, and the part of the status loop that walks the user through one.
#include "ui/SensorMidiEditor.h"

namespace
{
using bopwellui::DialogButton;

// Shown in both start confirmations; the recalibration one adds a line about replacing the current
// calibration.
const juce::String guidanceText =
    "During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" means the upper end of "
    "that normal range, not excessive force. When tapping the MacBook directly, use only light, controlled taps with a bare "
    "fingertip.";

// After a stop is confirmed, the stopped flag given to the label and status-line rules stays true
// for this long past the moment of the answer.
constexpr double calibrationStoppedShownMs = 1500.0;

// Every confirmation answers 1 to its first button or Return, 0 to its second or Escape.
std::vector<DialogButton> confirmButtons (const juce::String& yes, const juce::String& no)
{
    return { { yes, 1, juce::KeyPress (juce::KeyPress::returnKey) }, { no, 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
}
} // namespace

// Binds the undo, apply and retry keys to their handlers below.
void SensorMidiEditor::attachCalibrationHandlers()
{
    undoButton.onClick = [this] { undoPressed(); };
    applyButton.onClick = [this] { applyPressed(); };
    retryButton.onClick = [this] { retryPressed(); };
}

void SensorMidiEditor::calibratePressed()
{
    // What the Calibrate key means depends on the processor's status: stop a calibration under
    // way, or confirm a first one or a repeat.
    switch (bopwellui::calibrateKeyAction (processor.readStatus()))
    {
        case bopwellui::CalibrateKeyAction::confirmStop:
            // The tap being captured goes first, so the user never comes back to half of one.
            processor.pauseCalibration();
            // Status is read again after pausing; if no calibration is requested or running any
            // more, no stop dialog is shown.
            if (processor.readStatus().calibrationRequestedOrRunning)
                showStopCalibrationConfirmation();
            break;
        case bopwellui::CalibrateKeyAction::confirmFirstCalibration: showCalibrationGuidanceConfirmation(); break;
        case bopwellui::CalibrateKeyAction::confirmRecalibration: showRecalibrationConfirmation(); break;
    }
}

void SensorMidiEditor::showCalibrationGuidanceConfirmation()
{
    confirmCalibrationStart ("Calibrate surface?", guidanceText, "Start calibration");
}

void SensorMidiEditor::showRecalibrationConfirmation()
{
    confirmCalibrationStart ("Recalibrate?", guidanceText + "\n\nThis will replace your current calibration.", "Recalibrate");
}

// Only result 1, from the start button or Return, starts; Cancel or Escape gives 0 and nothing
// happens.
void SensorMidiEditor::confirmCalibrationStart (const juce::String& title, const juce::String& message, const juce::String& startText)
{
    askThenCallEditor (title, message, confirmButtons (startText, "Cancel"),
                       [] (SensorMidiEditor& editor, int result)
                       {
                           if (result == 1)
                               editor.startCalibration();
                       });
}

void SensorMidiEditor::showStopCalibrationConfirmation()
{
    askThenCallEditor ("Stop calibration?", "Your current progress will be lost.\nYour previous calibration will stay available.",
                       confirmButtons ("Stop", "Keep calibrating"),
                       [] (SensorMidiEditor& editor, int result) { editor.stopCalibrationAnswered (result == 1); });
}

void SensorMidiEditor::askThenCallEditor (const juce::String& title, const juce::String& message,
                                          const std::vector<bopwellui::DialogButton>& buttons,
                                          std::function<void (SensorMidiEditor&, int)> onResult)
{
    // The editor may be gone by the time the user answers; then the answer has nothing to act on.
    // Otherwise it takes the keys back from the closed dialog, so the desk's keys tap straight away.
    presentDialog (this, title, message, buttons,
                   [editor = juce::Component::SafePointer<SensorMidiEditor> (this), onResult = std::move (onResult)] (int result)
                   {
                       if (editor == nullptr)
                           return;
                       if (editor->isShowing())
                           editor->grabKeyboardFocus();
                       // The handler receives the checked editor rather than a captured pointer,
                       // so it only ever acts on a live editor.
                       onResult (*editor.getComponent(), result);
                   });
}

// Keep calibrating resumes the paused run. Stop cancels it, drops a pending undo, opens the 1.5 s
// stopped window and clears any transient message.
void SensorMidiEditor::stopCalibrationAnswered (bool stop)
{
    if (! stop)
    {
        processor.resumeCalibration();
        return;
    }
    processor.cancelCalibration();
    undoPending = false;
    calibrationStoppedUntilMs = clockMs() + calibrationStoppedShownMs;
    transientStatus.clear();
}

void SensorMidiEditor::startCalibration()
{
    // A non-empty string from the processor is its reason for refusing; it becomes the transient
    // status and nothing is reset.
    if (auto refusal = processor.beginCalibration(); refusal.isNotEmpty())
    {
        transientStatus = std::move (refusal);
        return;
    }
    // A fresh start closes any stopped window and drops a pending undo left from before.
    calibrationStoppedUntilMs = 0.0;
    undoPending = false;
    transientStatus.clear();
}

void SensorMidiEditor::undoPressed()
{
    // Undo is tried only when status allows it, and is marked pending only when the processor
    // accepts it. The mark keeps the undo key waiting until a label clears it.
    if (! bopwellui::undoAvailable (processor.readStatus()) || ! processor.undoLastCalibrationStep())
        return;
    undoPending = true;
    announcer ("Last step undone. Wait until Bopwell says ready.", bopwellui::AnnouncementPriority::high);
}

void SensorMidiEditor::applyPressed()
{
    processor.applyCalibrationResult();
    // The sensitivity control follows the threshold that applying the result set, read back from
    // status afterwards.
    setSensitivityFromK (processor.readStatus().thresholdK);
}

void SensorMidiEditor::retryPressed()
{
    // Retry throws the result away and starts again through the same refusal check as a first
    // start.
    undoPending = false;
    processor.discardCalibrationResult();
    startCalibration();
}

void SensorMidiEditor::showCalibrationScreens (const bopwell::ProcessorStatus& status, double nowMs)
{
    // Apply and Retry always show or hide together.
    const auto resultKeys = bopwellui::resultKeysVisible (status, diagnosticsVisible);
    applyButton.setVisible (resultKeys);
    retryButton.setVisible (resultKeys);
    showCalibrateKey (status);

    // The label's extra inputs: whether diagnostics show, whether the stopped window is still open
    // (nowMs before calibrationStoppedUntilMs), and whether the surface was seen to change.
    const auto label = bopwellui::calibrationLabel (
        status, processor.getCalibrationResult(), { diagnosticsVisible, nowMs < calibrationStoppedUntilMs, surfaceWatch.surfaceChanged() });
    // The status line may take the label over this tick; the label is drawn once, with the winner.
    if (! statusLineTakesCalibrationLabel (status, nowMs))
        showCalibrationLabel (label);
    // The pending undo is cleared before the undo key's state is worked out below, so the key
    // leaves its waiting state on this same tick.
    if (label.clearsUndoPending)
        undoPending = false;

    const auto undo = bopwellui::undoKeyState (status, undoPending);
    undoButton.setPending (undo.pending);
    undoButton.setVisible (undo.visible);
}

void SensorMidiEditor::showCalibrationLabel (const bopwellui::CalibrationLabelContent& content)
{
    using Mode = bopwellui::CalibrationStatusLabel::Mode;
    // Each mode hands the label only the fields it uses; busy takes none.
    switch (content.mode)
    {
        case Mode::plain: calibrationStatus.setPlainText (content.text); break;
        case Mode::countdown: calibrationStatus.setCountdown (content.number, content.text, content.progress); break;
        case Mode::taps: calibrationStatus.setTapProgress (content.number, content.text, content.busy); break;
        case Mode::busy: calibrationStatus.setBusy(); break;
    }
}

bool SensorMidiEditor::statusLineTakesCalibrationLabel (const bopwell::ProcessorStatus& status, double nowMs) const
{
    // Example: with a transient message set, nowMs at 1000 and calibrationStoppedUntilMs at 2500,
    // both flags passed to the rule are true.
    return bopwellui::statusLineTakesCalibrationLabel (status, transientStatus.isNotEmpty(), nowMs < calibrationStoppedUntilMs);
}

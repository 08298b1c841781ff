// The editor's status loop: every 33 ms it reads the processor once and brings each control, text
// and announcement up to date. JUCE's setters ignore a value that is already shown, so a quiet
// processor costs a reading and a few comparisons, and repaints nothing.
#include "ui/SensorMidiEditor.h"

#include "packs/BuiltInPackTable.h"

// Runs before the single status reading below, so every step in this tick works from one copy of
// the status.
void SensorMidiEditor::refreshStatus (double nowMs)
{
    processor.runPendingCalibrationAnalysis();
    const auto status = processor.readStatus();
    // Comes before every step that quotes texts (pack label, pack result, session scenario, status
    // line), so they all see texts that match this reading.
    refreshTexts (status);
    showPower (status.powerOn);
    guardBadge.setVisible (status.guardTripped);
    character.show (bopwellui::characterIntensity (status.activeVoiceCount), status.voicesStarted, nowMs);
    showSettings (status);
    dropBox.setLoading (status.packLoadBusy, std::clamp (status.packLoadProgress, 0.0, 1.0));
    showPackResult (status);
    showMeters (status);
    showSessionCue (status);
    // While the panel is hidden, the last-hit marker and the scope get nothing, so no strike
    // capture is taken over from the processor.
    if (diagnosticsVisible)
        showDiagnosticViews (status);
    surfaceWatch.update (status, nowMs);
    showCalibrationScreens (status, nowMs);
    recordSessionButton.setButtonText (status.sessionRunning ? "Stop" : "Session");
    showEnabling (status);
    showSensorRetry (status);
    dropBox.setDescription (status.packLoadBusy
                                ? "Sample pack loading; press Return or Space to cancel"
                                : "Choose a built-in pack, load one audio sample or a custom pack, or drop one audio sample, sample "
                                  "folder, or Bopwell pack");
    // Runs whether or not the panel shows; while it is hidden, it keeps only the plain hit count
    // up to date.
    showDiagnosticsReadouts (status);
    announceEvent (status);
    // Runs last, so the line sees any transient message that showPackResult set earlier in this
    // same tick.
    showStatusLine (status, nowMs);
}

void SensorMidiEditor::refreshTexts (const bopwell::ProcessorStatus& status)
{
    const TextCounters counters { status.stateRevision, status.sampleSetRevision, status.packResultGeneration, status.restoreRevision,
                                  status.sessionRevision };
    // The texts are read again only when one of the five revisions has moved since the last read.
    if (counters == textCounters)
        return;
    textCounters = counters;
    texts = processor.readTexts();
}

void SensorMidiEditor::showPower (bool on)
{
    powerButton.setToggleState (on, juce::dontSendNotification);
    if (const auto text = on ? "Power On" : "Power Off"; powerButton.getButtonText() != text)
        powerButton.setButtonText (text);
}

void SensorMidiEditor::showSettings (const bopwell::ProcessorStatus& status)
{
    // Neither revision moved, so the controls already show these settings.
    if (status.stateRevision == lastStateRevision && status.sampleSetRevision == lastSampleSetRevision)
        return;
    // Only a state change reloads the curve; a sample-set change alone leaves the curve editor's
    // edit as it is.
    if (status.stateRevision != lastStateRevision)
        showCurve();
    lastStateRevision = status.stateRevision;
    setSensitivityFromK (status.thresholdK);
    showQuietly (cooldownDial, status.cooldownMs);
    showQuietly (volumeControl, status.masterGain * 100.0);
    setModeToggles (status.choke);
    showPack (status);
}

void SensorMidiEditor::showPack (const bopwell::ProcessorStatus& status)
{
    // Recorded here, not in showSettings, so a pack shown through showPackResult or
    // showCurrentPack also counts as seen, and the next showSettings skips it.
    lastSampleSetRevision = status.sampleSetRevision;
    dropBox.setTitle ("Sample Pack: " + texts.packLabel);
    // An index outside 0 to builtInPackCount - 1 is passed as -1; for example, index 7 with seven
    // built-in packs becomes -1.
    dropBox.setPack (texts.packLabel,
                     texts.builtInPack >= 0 && texts.builtInPack < bopwell::samplepack::builtInPackCount ? texts.builtInPack : -1);
}

void SensorMidiEditor::showPackResult (const bopwell::ProcessorStatus& status)
{
    // Each pack result is handled once, on the tick when its generation first changes.
    if (status.packResultGeneration == lastPackResultGeneration)
        return;
    lastPackResultGeneration = status.packResultGeneration;
    const auto& result = texts.packResult;
    // A good load clears any earlier message and shows the new pack at once; a failed load leaves
    // its message on the status line. In both cases a non-empty message is also announced.
    if (result.ok)
    {
        transientStatus.clear();
        showPack (status);
    }
    else
    {
        transientStatus = result.message;
    }
    if (result.message.isNotEmpty())
        announcer (result.message, bopwellui::AnnouncementPriority::high);
}

void SensorMidiEditor::showMeters (const bopwell::ProcessorStatus& status)
{
    // The envelope peak is taken every tick and passed through the peak hold before it becomes the
    // meter's level mark.
    const auto marks = bopwellui::meterMarks (status.thresholdK, status.detectionThreshold, peakHold.next (processor.takeEnvelopePeak()));
    levelMeter.show (marks);
    // The sensitivity control changes only when a mark moves by at least 0.002 of its range: a
    // level going from 0.400 to 0.401 leaves it alone, while 0.400 to 0.403 updates it.
    if (std::abs (marks.level - sensitivityControl.getLevelFraction()) >= 0.002
        || std::abs (marks.threshold - sensitivityControl.getThresholdFraction()) >= 0.002)
        sensitivityControl.setMeter (marks.level, marks.threshold);
}

void SensorMidiEditor::showCalibrateKey (const bopwell::ProcessorStatus& status)
{
    const auto key = bopwellui::calibrateKey (status, surfaceWatch.surfaceChanged());
    // The key text is decoded as UTF-8 and set only when it differs from what the button already
    // shows.
    if (const auto text = juce::String::fromUTF8 (key.text); calibrateButton.getButtonText() != text)
        calibrateButton.setButtonText (text);
    calibrateButton.setDescription (key.description);
}

void SensorMidiEditor::showEnabling (const bopwell::ProcessorStatus& status)
{
    // One decision covers the whole set: during a pack load, the settings and undo are disabled
    // but the drop box stays enabled.
    const auto enabling = bopwellui::controlEnabling (status, undoPending);
    for (auto* setting : std::initializer_list<juce::Component*> { &sensitivityControl, &cooldownDial, &calibrateButton, &curveEditor,
                                                                   &chokeButton, &overlapButton, &applyButton, &retryButton, &scenarioBox })
        setting->setEnabled (enabling.settings);
    undoButton.setEnabled (enabling.undo);
    dropBox.setEnabled (enabling.dropBox);
}

void SensorMidiEditor::showSensorRetry (const bopwell::ProcessorStatus& status)
{
    const auto wanted = status.sensorFailed || status.sensorStalled;
    // Layout depends on whether the retry key shows, so resized runs only when that visibility
    // flips.
    if (retrySensorButton.isVisible() == wanted)
        return;
    retrySensorButton.setVisible (wanted);
    resized();
}

void SensorMidiEditor::announceEvent (const bopwell::ProcessorStatus& status)
{
    auto event = bopwellui::accessibilityEvent (status);
    // Announced only when the event changes. An empty event is remembered too, so a sensor that
    // fails, recovers and fails again is announced twice.
    if (event == announcedEvent)
        return;
    if (event.isNotEmpty())
        announcer (event, bopwellui::AnnouncementPriority::high);
    announcedEvent = std::move (event);
}

void SensorMidiEditor::showStatusLine (const bopwell::ProcessorStatus& status, double nowMs)
{
    const auto line = bopwellui::statusLine (status, { texts.restoreMessage, texts.sessionErrorText, transientStatus }, diagnosticsVisible);
    statusReadout.setText (line, juce::dontSendNotification);
    // When the rule allows it, the calibration label shows the same line as the status readout.
    if (statusLineTakesCalibrationLabel (status, nowMs))
        calibrationStatus.setPlainText (line);
}

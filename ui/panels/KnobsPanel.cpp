/*
 * Connects the Sensitivity, Cooldown and Volume dials and the Choke and Overlap keys to the
 * processor in both directions: user changes go straight to the processor's setters, while status
 * ticks write processor values back without notification so they do not echo. Settings are reread
 * only when stateRevision changes, but the level meter and the sensitivity knob's arc follow the
 * envelope peak on every tick. Enabling comes from controlEnabling, and Volume is left out of it.
 */
#include "ui/panels/KnobsPanel.h"

#include "engine/SensitivityScale.h"
#include "ui/ControlHelp.h"
#include "ui/StatusRules.h"
#include "ui/TabStops.h"

namespace bopwellui
{

namespace
{
    // A knob's arc and tick are redrawn only when they move by more than this share of the sweep.
    constexpr double meterRedrawStep = 0.002;
    // The two knobs are drawn slightly askew, as if glued onto the page by hand.
    constexpr float volumeTiltDegrees = -0.8f;
    constexpr float sensitivityTiltDegrees = 0.9f;
    // The Cooldown dial sits between the calibration line and the Sensitivity knob's caption, two
    // units shorter than its drawing's 59 so that it overlaps neither.
} // namespace

KnobsPanel::KnobsPanel (EditorServices& servicesToUse) :
    services (servicesToUse), lastStateRevision (services.processor.readStatus().stateRevision)
{
    describeControl (sensitivityControl, "sensitivityControl", "Hit Sensitivity", "Higher recognises softer taps");
    describeControl (cooldownDial, "cooldownControl", "Cooldown", {});
    describeControl (volumeControl, "volumeControl", "Master volume", "Output level from 0 to 100 percent");
    describeControl (chokeButton, "chokeButton", {}, "Choke cuts the ringing voice; Overlap lets voices stack");
    describeControl (overlapButton, "overlapButton", {}, "Overlap lets voices stack instead of cutting the previous voice");
    levelMeter.setComponentID ("levelMeter");
    sensitivityControl.setTilt (sensitivityTiltDegrees);
    volumeControl.setTilt (volumeTiltDegrees);

    // Each focusable control gets its help text and its Tab place in one pass.
    for (const auto& [control, help, stop] : { std::tuple<juce::Component*, ControlHelp, TabStop> { &volumeControl, ControlHelp::volume, TabStop::volume },
                                               { &cooldownDial, ControlHelp::cooldown, TabStop::cooldown },
                                               { &sensitivityControl, ControlHelp::sensitivity, TabStop::sensitivity },
                                               { &chokeButton, ControlHelp::choke, TabStop::choke },
                                               { &overlapButton, ControlHelp::overlap, TabStop::overlap } })
    {
        setControlHelp (*control, help);
        setTabStop (*control, stop);
    }

    // These handlers fire only on user changes, because values coming from the processor are set
    // with dontSendNotification in showQuietly.
    sensitivityControl.onValueChange = [this] { services.processor.setSensitivityPercent (sensitivityControl.getValue()); };
    cooldownDial.onValueChange = [this] { services.processor.setCooldownMs (cooldownDial.getValue()); };
    volumeControl.onValueChange = [this] { services.processor.setVolumePercent (volumeControl.getValue()); };
    chokeButton.onClick = [this] { modePressed (true); };
    overlapButton.onClick = [this] { modePressed (false); };

    addControls (*this, { &sensitivityControl, &cooldownDial, &volumeControl, &levelMeter, &chokeButton, &overlapButton });
    for (auto* shown : std::initializer_list<juce::Component*> { &sensitivityControl, &cooldownDial, &volumeControl, &chokeButton, &overlapButton })
        shown->setVisible (true);

    const auto status = services.processor.readStatus();
    // showValues is called directly, bypassing showSettings' revision check, because
    // lastStateRevision already equals the current revision.
    showValues (status);
    showMeters (status); // the meter starts from the processor's values, not from zero
}

std::vector<EditorPanel::Placement> KnobsPanel::layout()
{
    return { { &sensitivityControl, { 383, 168, 136, 188 } }, { &cooldownDial, { 416, 111, 64, 57 } },
             { &volumeControl, { 22, 174, 136, 188 } },       { &levelMeter, { 0, 0, 0, 0 } },
             { &chokeButton, { 172, 312, 98, 37 } },          { &overlapButton, { 270, 312, 98, 37 } } };
}

void KnobsPanel::show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts&, double)
{
    showSettings (status);
    showMeters (status);
    // Volume is not in this list, so it stays usable whatever controlEnabling says about settings.
    const auto settings = controlEnabling (status, false).settings;
    for (auto* setting : std::initializer_list<juce::Component*> { &sensitivityControl, &cooldownDial, &chokeButton, &overlapButton })
        setting->setEnabled (settings);
}

void KnobsPanel::showSettings (const bopwell::ProcessorStatus& status)
{
    if (status.stateRevision == lastStateRevision)
        return;
    lastStateRevision = status.stateRevision;
    showValues (status);
}

void KnobsPanel::showValues (const bopwell::ProcessorStatus& status)
{
    // The processor holds a threshold value rather than a percent; the knob shows the percent that
    // percentForThresholdK derives from it.
    showQuietly (sensitivityControl, bopwell::sensitivity::percentForThresholdK (status.thresholdK));
    showQuietly (cooldownDial, status.cooldownMs);
    // masterGain is scaled by 100 for the percent knob, so a gain of 0.75 shows as 75.
    showQuietly (volumeControl, status.masterGain * 100.0);
    showMode (status.choke);
}

void KnobsPanel::showMeters (const bopwell::ProcessorStatus& status)
{
    // The envelope peak is taken from the processor on each tick and passed through peakHold
    // before the marks are derived together with both threshold values.
    const auto marks = meterMarks (status.thresholdK, status.detectionThreshold, peakHold.next (services.processor.takeEnvelopePeak()));
    levelMeter.show (marks);
    // The knob redraws only when level or threshold moves by at least 0.002 of the sweep: a level
    // moving from 0.500 to 0.501 leaves it alone, but 0.500 to 0.503 redraws it.
    if (std::abs (marks.level - sensitivityControl.getLevelFraction()) >= meterRedrawStep
        || std::abs (marks.threshold - sensitivityControl.getThresholdFraction()) >= meterRedrawStep)
        sensitivityControl.setMeter (marks.level, marks.threshold);
}

void KnobsPanel::modePressed (bool choke)
{
    services.processor.setChoke (choke); // refused while a session records; the keys still switch
    showMode (choke);
}

void KnobsPanel::showMode (bool choke)
{
    // Both keys are set together so exactly one of the pair shows as on, and neither onClick fires
    // again.
    chokeButton.setToggleState (choke, juce::dontSendNotification);
    overlapButton.setToggleState (! choke, juce::dontSendNotification);
    // The listener hears every mode shown here, whether it came from a press or from the
    // processor's values.
    if (onModeShown != nullptr)
        onModeShown (choke);
}

} // namespace bopwellui

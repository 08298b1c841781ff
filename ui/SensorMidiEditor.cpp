#include "ui/SensorMidiEditor.h"

#include "diagnostics/SessionScript.h"
#include "engine/ControlRules.h"
#include "ui/DesignCanvas.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/ThemedAlertWindow.h"

namespace
{
using bopwellui::ControlHelp;

constexpr double ordinaryTap = 1.0;
constexpr int optionsMenuMinimumWidth = 156;
constexpr int optionsKeyDesignHeight = 33;
constexpr int optionsMenuGap = 6;

// Where the help line is drawn, over the controls, at the foot of the canvas.
const juce::Rectangle<float> helpLineArea { 24.0f, 425.0f, 492.0f, 44.0f };
// With the diagnostics panel shown the line moves under the panel's keys, which it would cover.
const juce::Rectangle<float> helpLineAreaUnderPanel { 24.0f, 443.0f, 492.0f, 18.0f };
constexpr float helpLineTop = 425.0f;

const char* const tapHint = "Play: press 1 to 9 (soft to firm) or click here";

// The ids the accessibility tree and the tests find each control by; controls the design names no
// id for go by their member names.
void describe (juce::Component& component, const juce::String& id, const juce::String& title, const juce::String& description)
{
    component.setComponentID (id);
    component.setTitle (title);
    component.setDescription (description);
}
} // namespace

SensorMidiEditor::SensorMidiEditor (SensorMidiProcessor& processorToShow, bopwellui::VirtualDesk* deskToPlay, juce::File marker) :
    juce::AudioProcessorEditor (processorToShow), processor (processorToShow), desk (deskToPlay),
    lastStateRevision (processor.readStatus().stateRevision), lastPackResultGeneration (processor.readStatus().packResultGeneration),
    lastSampleSetRevision (processor.readStatus().sampleSetRevision), surfaceWatch (processor.readStatus().calibrationRevision)
{
    buildControls();
    showInitialValues (processor.readStatus());
    attachHandlers();
    attachViewHandlers();
    addChildrenInStackingOrder();
    setFocusOrder();
    sampleShell.toBack();
    collage.toBack();
    character.toBack();
    setDiagnosticsVisible (diagnosticsVisible);

    hoverHelpLine = lineFor (ControlHelp::none);
    // Hover help follows the pointer over every child; clicks on empty space tap the desk.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    getConstrainer()->setSizeLimits (bopwellui::DesignCanvas::width, bopwellui::DesignCanvas::height, bopwellui::DesignCanvas::width,
                                     bopwellui::DesignCanvas::height);
    setResizable (false, false);
    setSize (bopwellui::DesignCanvas::width, bopwellui::DesignCanvas::height);
    showMeters (processor.readStatus()); // the meter starts from the processor's values, not from zero
    startTimer (statusIntervalMs);
    onboardingMarker.file = std::move (marker);
    if (onboardingMarker.file != juce::File() && ! onboardingMarker.seen())
        showOnboarding();
}

SensorMidiEditor::~SensorMidiEditor()
{
    stopTimer();
    removeMouseListener (this);
}

void SensorMidiEditor::buildControls()
{
    describe (dropBox, "samplePackControl", {},
              "Choose a built-in pack, load one audio sample or a custom pack, or drop one audio sample, sample folder, or Bopwell pack");

    describe (sensitivityControl, "sensitivityControl", "Hit Sensitivity", "Higher recognises softer taps");
    describe (cooldownDial, "cooldownControl", "Cooldown", {});

    character.setComponentID ("character");
    curveEditor.setComponentID ("curveEditor");
    levelMeter.setComponentID ("levelMeter");
    scopeView.setComponentID ("scopeView");
    cueView.setComponentID ("cueView");
    collage.setComponentID ("collage");
    sampleShell.setComponentID ("sampleShell");
    curveCaption.setText ("Velocity sensitivity   -   X: input force      Y: output level", juce::dontSendNotification);
    curveCaption.setFont (bopwellui::makeFont (bopwellui::FontFace::handwritten, 11.0f, false));
    curveCaption.setColour (juce::Label::textColourId, juce::Colour (0xff8b98a8));
    statusReadout.setFont (bopwellui::makeFont (bopwellui::FontFace::handwritten, 11.0f, false));
    statusReadout.setColour (juce::Label::textColourId, juce::Colour (0xff6f7c8c));
    hitsReadout.setFont (bopwellui::makeFont (bopwellui::FontFace::monospaced, 11.0f, false));
    hitsReadout.setColour (juce::Label::textColourId, juce::Colour (0xffdfe9f5));
    residualReadout.setFont (bopwellui::makeFont (bopwellui::FontFace::monospaced, 11.0f, false));
    residualReadout.setColour (juce::Label::textColourId, juce::Colour (0xff8b98a8));

    describe (powerButton, "powerButton", "Power", "Turns desk-hit sample playback on or off");
    powerButton.setClickingTogglesState (true);
    powerButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2e7d32));

    const juce::String guardText =
        "Bopwell heard very rapid repeated hits and turned Power off to prevent possible speaker feedback. Lower the "
        "speaker volume, then turn Power on again.";
    describe (guardBadge, "guardWarning", "Output guard warning", guardText);
    guardBadge.setTooltip (guardText);

    stopKey.setButtonText ("Stop");
    describe (stopKey, "stopPlaybackButton", {}, "Stops samples that are sounding now without changing Power");
    optionsKey.setButtonText ("Options");
    describe (optionsKey, "optionsButton", {}, "Opens Bopwell settings and information");

    describe (volumeControl, "volumeControl", "Master volume", "Output level from 0 to 100 percent");
    describe (chokeButton, "chokeButton", {}, "Choke cuts the ringing voice; Overlap lets voices stack");
    describe (overlapButton, "overlapButton", {}, "Overlap lets voices stack instead of cutting the previous voice");
    for (auto* art : std::initializer_list<juce::Component*> { &character, &collage, &sampleShell })
    {
        art->setAccessible (false);
        art->setInterceptsMouseClicks (false, false);
    }

    describe (exportCsvButton, "exportCsvButton", {}, "Exports the captured strike waveform as CSV");
    describe (recordSessionButton, "recordSessionButton", {}, "Starts or stops a diagnostic recording session");
    describe (scenarioBox, "scenarioBox", "Session mode", "Scripted session or a free-run recording scenario");
    // The item ids are the ones the session start reads the scenario back from.
    scenarioBox.addItem ("scripted 3/10/flam", bopwell::scriptedItemId);
    auto scenarioId = bopwell::firstScenarioItemId;
    for (const juce::String name : bopwell::sessionScenarios)
        scenarioBox.addItem ("free: " + name + (bopwell::isArmedScenario (name) ? " (armed)" : ""), scenarioId++);
    scenarioBox.setSelectedId (bopwell::scriptedItemId, juce::dontSendNotification);

    calibrateButton.setButtonText ("Default Calibration");
    describe (calibrateButton, "calibrateButton", {}, "Set up Bopwell for your surface");
    describe (applyButton, "applyButton", {}, "Applies the calibration result");
    describe (retryButton, "retryButton", {}, "Discards the calibration result and starts again");
    describe (undoButton, "calibrationUndoButton", {}, "Removes the step being checked or the most recent saved step");
    retrySensorButton.setButtonText ("RETRY SENSOR");
    describe (retrySensorButton, "retrySensorButton", {}, "Reopens the motion sensor after a failure");
    describe (advancedButton, "advancedButton", {}, "Shows or hides the diagnostics panel");
    calibrationStatus.setComponentID ("calibrationStatus");
    calibrationStatus.setFont (bopwellui::makeFont (bopwellui::FontFace::handwritten, 10.5f, true));
    calibrationStatus.setColour (juce::Label::textColourId, bopwellui::palette::paper);
    calibrationStatus.setJustificationType (juce::Justification::centred);
    calibrationStatus.setInterceptsMouseClicks (false, false);
    for (auto* hidden :
         std::initializer_list<juce::Component*> { &applyButton, &retryButton, &undoButton, &retrySensorButton, &advancedButton })
        hidden->setVisible (false);

    helpByControl = { { &powerButton, ControlHelp::power },
                      { &calibrateButton, ControlHelp::calibrate },
                      { &stopKey, ControlHelp::stop },
                      { &optionsKey, ControlHelp::options },
                      { &volumeControl, ControlHelp::volume },
                      { &sensitivityControl, ControlHelp::sensitivity },
                      { &cooldownDial, ControlHelp::cooldown },
                      { &chokeButton, ControlHelp::choke },
                      { &overlapButton, ControlHelp::overlap },
                      { &dropBox, ControlHelp::samplePack },
                      { &retrySensorButton, ControlHelp::retrySensor } };
}

void SensorMidiEditor::showInitialValues (const bopwell::ProcessorStatus& status)
{
    refreshTexts (status);
    showCurve();
    setSensitivityFromK (status.thresholdK);
    showQuietly (cooldownDial, status.cooldownMs);
    showQuietly (volumeControl, status.masterGain * 100.0);
    showPower (status.powerOn);
    guardBadge.setVisible (status.guardTripped);
    setModeToggles (status.choke);
    showPack (status);
}

void SensorMidiEditor::attachHandlers()
{
    sensitivityControl.onValueChange = [this] { sensitivityMoved(); };
    cooldownDial.onValueChange = [this] { processor.setCooldownMs (cooldownDial.getValue()); };
    volumeControl.onValueChange = [this] { processor.setVolumePercent (volumeControl.getValue()); };
    powerButton.onClick = [this] { powerPressed(); };
    stopKey.onClick = [this] { stopPressed(); };
    optionsKey.onClick = [this] { optionsPressed(); };
    attachPackHandlers();
    chokeButton.onClick = [this] { modePressed (true); };
    overlapButton.onClick = [this] { modePressed (false); };
    retrySensorButton.onClick = [this] { retrySensorPressed(); };
    calibrateButton.onClick = [this] { calibratePressed(); };
    attachCalibrationHandlers();
    setUpDiagnostics();
}

void SensorMidiEditor::addChildrenInStackingOrder()
{
    addChildComponent (tooltips);
    for (auto* child : std::initializer_list<juce::Component*> { &sensitivityControl,
                                                                 &cooldownDial,
                                                                 &powerButton,
                                                                 &guardBadge,
                                                                 &stopKey,
                                                                 &optionsKey,
                                                                 &volumeControl,
                                                                 &dropBox,
                                                                 &character,
                                                                 &collage,
                                                                 &sampleShell,
                                                                 &curveEditor,
                                                                 &levelMeter,
                                                                 &scopeView,
                                                                 &cueView,
                                                                 &curveCaption,
                                                                 &statusReadout,
                                                                 &hitsReadout,
                                                                 &residualReadout,
                                                                 &chokeButton,
                                                                 &overlapButton,
                                                                 &exportCsvButton,
                                                                 &recordSessionButton,
                                                                 &scenarioBox,
                                                                 &calibrateButton,
                                                                 &applyButton,
                                                                 &retryButton,
                                                                 &calibrationStatus,
                                                                 &undoButton,
                                                                 &retrySensorButton,
                                                                 &advancedButton })
        addChildComponent (child);

    for (auto* shown : std::initializer_list<juce::Component*> { &sensitivityControl, &cooldownDial, &powerButton, &stopKey, &optionsKey,
                                                                 &volumeControl, &dropBox, &character, &collage, &sampleShell, &chokeButton,
                                                                 &overlapButton, &calibrateButton, &calibrationStatus })
        shown->setVisible (true);
}

void SensorMidiEditor::setFocusOrder()
{
    auto order = 1;
    for (auto* control :
         std::initializer_list<juce::Component*> { &powerButton, &calibrateButton, &stopKey, &optionsKey, &volumeControl, &cooldownDial,
                                                   &sensitivityControl, &chokeButton, &overlapButton, &dropBox, &undoButton, &applyButton,
                                                   &retryButton, &scenarioBox, &exportCsvButton, &recordSessionButton, &retrySensorButton })
        control->setExplicitFocusOrder (order++);
}

//==============================================================================
// What the controls do

void SensorMidiEditor::sensitivityMoved() { processor.setSensitivityPercent (sensitivityControl.getValue()); }

void SensorMidiEditor::powerPressed()
{
    // Power is how the user leaves a failed calibration's message: the previous one stays in force.
    if (processor.readStatus().calibrationFailureShown)
    {
        processor.dismissCalibrationFailure();
        transientStatus.clear();
    }
    processor.setPower (powerButton.getToggleState());
    showPower (processor.readStatus().powerOn);
}

void SensorMidiEditor::modePressed (bool choke)
{
    processor.setChoke (choke); // refused while a session records; the keys still switch
    setModeToggles (choke);
}

void SensorMidiEditor::setModeToggles (bool choke)
{
    chokeButton.setToggleState (choke, juce::dontSendNotification);
    overlapButton.setToggleState (! choke, juce::dontSendNotification);
    sampleShell.setChoke (choke);
}

void SensorMidiEditor::stopPressed()
{
    stopKey.flash();
    processor.stopAllVoices();
    announcer ("Current sample playback stopped", bopwellui::AnnouncementPriority::medium);
}

void SensorMidiEditor::retrySensorPressed()
{
    retrySensorButton.flash();
    processor.retrySensor(); // does nothing while a session records
}

void SensorMidiEditor::optionsPressed()
{
    // The key toggles the menu: a press on it is the one press outside the menu that leaves it open.
    if (isOptionsMenuOpen())
    {
        optionsMenu->dismiss();
        return;
    }
    optionsMenu = std::make_unique<BopwellPopupMenu>();
    optionsMenu->setItems (bopwellui::optionsMenuItems());
    optionsMenu->onDismiss = [this] { optionsKey.setHeld (false); };
    optionsMenu->onSelect = [this] (int itemId)
    {
        if (const auto action = bopwellui::optionActionForItem (itemId))
            optionChosen (*action);
    };
    optionsKey.setHeld (true);
    optionsMenu->showBelow (optionsKey, optionsMenuMinimumWidth, optionsKeyDesignHeight, optionsMenuGap);
}

void SensorMidiEditor::optionChosen (BopwellOptionAction action)
{
    if (action == BopwellOptionAction::restoreFactoryCalibration)
        confirmFactoryCalibration();
    else if (onOptionAction != nullptr)
        onOptionAction (action);
    else
        handleOptionWithoutWindow (action);
}

void SensorMidiEditor::confirmFactoryCalibration()
{
    presentDialog (
        this, "Restore factory calibration?",
        "This replaces your current calibration with Bopwell's built-in quick-start profile. It may not match your "
        "MacBook or surface.",
        { { "Restore", 1, juce::KeyPress (juce::KeyPress::returnKey) }, { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } },
        [editor = juce::Component::SafePointer<SensorMidiEditor> (this)] (int result)
        {
            if (result != 1 || editor == nullptr)
                return;
            if (! editor->processor.restoreFactoryCalibration())
                editor->presentDialog (editor, "Factory calibration unavailable",
                                       "Bopwell could not restore its built-in calibration right now.", bopwellui::messageButtons(),
                                       nullptr);
        });
}

void SensorMidiEditor::setSensitivityFromK (double thresholdK)
{
    showQuietly (sensitivityControl, bopwell::controls::sensitivityForThresholdK (thresholdK));
}

//==============================================================================
// Layout, drawing and the desk

void SensorMidiEditor::resized()
{
    const bopwellui::DesignCanvas canvas (getLocalBounds());
    const auto place = [&canvas] (juce::Component& c, float x, float y, float w, float h) { c.setBounds (canvas.place (x, y, w, h)); };
    // The two knobs are drawn slightly askew, as if glued onto the page by hand.
    const auto placeTilted = [&] (bopwellui::RotaryControl& knob, float x, float y, float w, float h, float degrees)
    {
        place (knob, x, y, w, h);
        knob.setTilt (degrees);
    };

    place (dropBox, 172, 349, 196, 37);
    place (curveEditor, 20, 365, 220, 80);
    place (scopeView, 245, 365, 270, 80);
    place (cueView, 20, 395, 220, 50);
    placeTilted (sensitivityControl, 383, 168, 136, 188, 0.9f);
    place (cooldownDial, 416, 115, 64, 59);
    place (curveCaption, 20, 350, 220, 16);
    place (powerButton, 152, 19, 34, 37);
    place (guardBadge, 172, 68, 180, 15);
    place (stopKey, 354, 21, 30, 33);
    place (optionsKey, 388, 21, 30, 33);
    placeTilted (volumeControl, 22, 174, 136, 188, -0.8f);
    place (chokeButton, 172, 312, 98, 37);
    place (overlapButton, 270, 312, 98, 37);
    place (character, 189, 127, 168, 198);
    place (collage, 0, 0, 540, 466);
    place (sampleShell, 170, 310, 200, 78);
    place (exportCsvButton, 250, 420, 70, 24);
    place (recordSessionButton, 325, 420, 90, 24);
    place (scenarioBox, 20, 370, 220, 22);
    place (calibrateButton, 190, 20, 160, 35);
    place (applyButton, 190, 106, 70, 24);
    place (retryButton, 280, 106, 70, 24);
    place (undoButton, 324, 78, 14, 14);
    place (retrySensorButton, 390, 137, 116, 33);
    place (advancedButton, 420, 420, 90, 24);
    place (calibrationStatus, 110, 78, 320, 33);
    placeDiagnosticsReadouts();
    if (onboarding != nullptr)
        onboarding->setBounds (getLocalBounds());
}

void SensorMidiEditor::paint (juce::Graphics& g) { page.paint (g, getLocalBounds()); }

void SensorMidiEditor::paintOverChildren (juce::Graphics& g)
{
    if (isOnboardingShowing())
        return; // the notice covers the help line and the rings
    const bopwellui::DesignCanvas canvas (getLocalBounds());
    const auto ring = [&] (const juce::Component& around, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (around.getBoundsInParent().toFloat().expanded (2.0f), 6.0f * canvas.scale(), 2.0f);
    };
    // Only a key reached with Tab wears a ring; a click leaves none behind.
    for (const auto& [key, colour] : { std::pair<const bopwellui::PressableKey*, juce::Colour> { &powerButton, bopwellui::palette::blue },
                                       { &stopKey, bopwellui::palette::blue },
                                       { &optionsKey, bopwellui::palette::blue },
                                       { &calibrateButton, bopwellui::palette::paper } })
        if (key->hasKeyboardFocusRing() && key->isVisible())
            ring (*key, colour);
    if (dropBox.hasKeyboardFocusRing())
        ring (dropBox, bopwellui::palette::rose);

    // Stretched a little, as the notebook's lettering is; squeezed where the fallback face is wider.
    const auto area = canvas.place (diagnosticsVisible ? helpLineAreaUnderPanel : helpLineArea);
    auto font = bopwellui::makeFont (bopwellui::FontFace::handwritten, 16.0f * canvas.scale(), false);
    font.setHorizontalScale (1.008f);
    g.setFont (font);
    g.setColour (bopwellui::palette::paper);
    g.drawFittedText (hoverHelpLine, area, juce::Justification::centred, 1, 0.7f);
}

juce::Rectangle<int> SensorMidiEditor::helpStrip() const
{
    const bopwellui::DesignCanvas canvas (getLocalBounds());
    const auto top = canvas.place (0.0f, helpLineTop, 0.0f, 0.0f).getY();
    return getLocalBounds().withTop (top);
}

juce::String SensorMidiEditor::lineFor (ControlHelp help) const
{
    // With no sensor to tap, the first thing a new user needs to know is how to play.
    if (help == ControlHelp::none && desk != nullptr)
        return tapHint;
    return bopwellui::controlHelpLine (help);
}

void SensorMidiEditor::setHoverHelp (ControlHelp help)
{
    auto line = lineFor (help);
    if (line == hoverHelpLine)
        return;
    hoverHelpLine = std::move (line);
    repaint (helpStrip());
}

void SensorMidiEditor::mouseEnter (const juce::MouseEvent& event)
{
    for (auto* c = event.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (const auto found = helpByControl.find (c); found != helpByControl.end())
            return setHoverHelp (found->second);
    setHoverHelp (ControlHelp::none);
}

void SensorMidiEditor::mouseExit (const juce::MouseEvent& event)
{
    if (! getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        setHoverHelp (ControlHelp::none);
}

bool SensorMidiEditor::keyPressed (const juce::KeyPress& key)
{
    if (handleDiagnosticsShortcut (key))
        return true;
    const auto strength = bopwellui::virtualDeskStrengthForKey (key.getTextCharacter());
    if (desk == nullptr || ! strength || key.getModifiers().isAnyModifierKeyDown())
        return false;
    desk->tap (*strength);
    return true;
}

void SensorMidiEditor::mouseDown (const juce::MouseEvent& event)
{
    // Children's presses reach here too, through the hover listener; only empty space is the desk.
    if (desk != nullptr && event.eventComponent == this)
        desk->tap (ordinaryTap);
}

void SensorMidiEditor::timerCallback()
{
    // A finished calibration capture is analysed even while the window is hidden; the rest of the
    // loop only matters on screen.
    if (isShowing())
        refreshStatus (clockMs());
    else
        processor.runPendingCalibrationAnalysis();
}

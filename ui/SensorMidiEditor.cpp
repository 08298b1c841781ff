#include "ui/SensorMidiEditor.h"

#include "ui/AboutBox.h"
#include "ui/ControlHelp.h"
#include "ui/DesignCanvas.h"
#include "ui/DiagnosticsRules.h"
#include "ui/FocusOrderTraverser.h"
#include "ui/StatusRules.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
using bopwellui::ControlHelp;
using bopwellui::DesignCanvas;

constexpr double ordinaryTap = 1.0;

// Where the help line is drawn, over the controls, at the foot of the main screen; narrower while
// the Advanced key waits in the corner beside it.
const juce::Rectangle<float> helpLineFullWidth { 24.0f, 425.0f, 492.0f, 44.0f };
const juce::Rectangle<float> helpLineBesideAdvancedKey { 24.0f, 425.0f, 408.0f, 44.0f };
const juce::Rectangle<float> mainScreen { 0.0f, 0.0f, DesignCanvas::width, DesignCanvas::height };

const char* const tapHint = "Play: press 1 to 9 (soft to firm) or click here";
} // namespace

SensorMidiEditor::SensorMidiEditor (SensorMidiProcessor& processorToShow, bopwellui::VirtualDesk* deskToPlay, juce::File marker) :
    juce::AudioProcessorEditor (processorToShow), processor (processorToShow), desk (deskToPlay),
    services { processor, transientStatus, announcer, presentDialog, clockMs, [this] { grabKeyboardFocus(); } }
{
    character.setComponentID ("character");
    collage.setComponentID ("collage");
    sampleShell.setComponentID ("sampleShell");
    for (auto* art : std::initializer_list<juce::Component*> { &character, &collage, &sampleShell })
    {
        art->setAccessible (false);
        art->setInterceptsMouseClicks (false, false);
    }

    knobs.onModeShown = [this] (bool choke) { sampleShell.setChoke (choke); };
    sampleShell.setChoke (processor.readStatus().choke);
    header.onOptionChosen = [this] (BopwellOptionAction action) { optionChosen (action); };
    diagnostics.onToggleRequested = [this] { setDiagnosticsVisible (! diagnosticsVisible); };
    calibration.onCalibrationApplied = [this] { refreshStatus (clockMs()); };

    // The art lies under every control: the character lowest, the collage over it, the shell that
    // frames the mode keys and the pack box over both.
    addChildComponent (tooltips);
    for (auto* child : std::initializer_list<juce::Component*> { &character, &collage, &sampleShell, &knobs, &header, &pack, &diagnostics,
                                                                 &calibration })
        addAndMakeVisible (child);
    sampleShell.toBack();
    collage.toBack();
    character.toBack();

    hoverHelpLine = lineFor (ControlHelp::none);
    // Hover help follows the pointer over every child; clicks on empty space tap the desk.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    setResizable (false, false);
    setDiagnosticsVisible (false);
    refreshTexts (processor.readStatus());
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

void SensorMidiEditor::setClock (std::function<double()> clock)
{
    clockMs = std::move (clock);
    character.setClock (clockMs);
}

//==============================================================================
// The status loop

void SensorMidiEditor::timerCallback()
{
    // Off screen nothing is worth showing; the processor finishes its own work on its own tick.
    if (isShowing())
        refreshStatus (clockMs());
}

void SensorMidiEditor::refreshStatus (double nowMs)
{
    const auto status = processor.readStatus();
    refreshTexts (status);
    character.show (bopwellui::motion::characterIntensity (status.activeVoiceCount), status.voicesStarted, nowMs);
    for (auto* panel : std::initializer_list<bopwellui::EditorPanel*> { &header, &knobs, &pack, &diagnostics, &calibration })
        panel->show (status, texts, nowMs);
    announceEvent (status);
}

void SensorMidiEditor::refreshTexts (const bopwell::ProcessorStatus& status)
{
    const TextCounters counters { status.stateRevision, status.sampleSetRevision, status.packResultGeneration, status.restoreRevision,
                                  status.sessionRevision };
    if (counters == textCounters)
        return;
    textCounters = counters;
    texts = processor.readTexts();
}

void SensorMidiEditor::announceEvent (const bopwell::ProcessorStatus& status)
{
    auto event = bopwellui::accessibilityEvent (status);
    if (event == announcedEvent)
        return;
    if (event.isNotEmpty())
        announcer (event, bopwellui::AnnouncementPriority::high);
    announcedEvent = std::move (event);
}

//==============================================================================
// The options and the panel

void SensorMidiEditor::optionChosen (BopwellOptionAction action)
{
    // Audio, files and the window belong to a window; an editor shown without one has only these.
    if (action == BopwellOptionAction::restoreFactoryCalibration)
        calibration.confirmFactoryCalibration();
    else if (action == BopwellOptionAction::steadyDetection)
        toggleSteadyDetection();
    else if (onOptionAction != nullptr)
        onOptionAction (action);
    else if (action == BopwellOptionAction::safetyNotice)
        showOnboarding();
    else if (action == BopwellOptionAction::about)
        showAbout();
}

void SensorMidiEditor::toggleSteadyDetection()
{
    const bool on = ! processor.readStatus().steadyDetection;
    processor.setSteadyDetection (on);
    juce::String said = on ? "Steady detection on: one sound per tap, none for tilts or typing" : "Steady detection off: every crossing plays";
    transientStatus.set (said);
    announcer (said, bopwellui::AnnouncementPriority::medium);
}

void SensorMidiEditor::showAbout() { bopwellui::showAbout (presentDialog, this); }

void SensorMidiEditor::setDiagnosticsVisible (bool shouldShow)
{
    diagnosticsVisible = shouldShow;
    for (auto* panel : std::initializer_list<bopwellui::EditorPanel*> { &header, &knobs, &pack, &diagnostics, &calibration })
        panel->setDiagnosticsShown (shouldShow);
    // The window follows the editor's size; its stored position stays where the user put it.
    const auto height = DesignCanvas::heightWith (shouldShow);
    getConstrainer()->setSizeLimits (DesignCanvas::width, height, DesignCanvas::width, height);
    setSize (DesignCanvas::width, height);
    repaint();
}

//==============================================================================
// Layout, drawing and the desk

bopwellui::DesignCanvas SensorMidiEditor::canvas() const
{
    return DesignCanvas (getLocalBounds(), DesignCanvas::heightWith (diagnosticsVisible));
}

void SensorMidiEditor::resized()
{
    const auto onCanvas = canvas();
    character.setBounds (onCanvas.place (189, 127, 168, 198));
    collage.setBounds (onCanvas.place (0, 0, 540, 466));
    sampleShell.setBounds (onCanvas.place (170, 310, 200, 78));
    for (auto* panel : std::initializer_list<juce::Component*> { &header, &knobs, &pack, &diagnostics, &calibration })
        panel->setBounds (getLocalBounds());
    if (onboarding != nullptr)
        onboarding->setBounds (getLocalBounds());
}

void SensorMidiEditor::paint (juce::Graphics& g)
{
    const auto onCanvas = canvas();
    const auto mainArea = onCanvas.place (mainScreen);
    page.paint (g, mainArea);
    g.excludeClipRegion (mainArea);
    g.fillAll (bopwellui::palette::window);
    if (diagnosticsVisible)
    {
        // A faint rule where the main screen ends and the panel begins.
        g.setColour (bopwellui::palette::paper.withAlpha (0.15f));
        g.fillRect (onCanvas.place (16.0f, DesignCanvas::height, 508.0f, 1.0f));
    }
}

juce::Rectangle<float> SensorMidiEditor::helpLineArea() const
{
    return advancedKeyShown && ! diagnosticsVisible ? helpLineBesideAdvancedKey : helpLineFullWidth;
}

void SensorMidiEditor::paintOverChildren (juce::Graphics& g)
{
    if (isOnboardingShowing())
        return; // the notice covers the help line
    const auto onCanvas = canvas();
    // Stretched a little, as the notebook's lettering is; squeezed where a line is wider.
    auto font = bopwellui::makeFont (bopwellui::FontFace::handwritten, 16.0f * onCanvas.scale(), false);
    font.setHorizontalScale (1.008f);
    g.setFont (font);
    g.setColour (bopwellui::palette::paper);
    g.drawFittedText (hoverHelpLine, onCanvas.place (helpLineArea()), juce::Justification::centred, 1, 0.7f);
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
    repaint (canvas().place (helpLineFullWidth));
}

void SensorMidiEditor::mouseEnter (const juce::MouseEvent& event)
{
    for (auto* c = event.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (const auto help = bopwellui::controlHelpOf (*c))
            return setHoverHelp (*help);
    setHoverHelp (ControlHelp::none);
}

void SensorMidiEditor::mouseExit (const juce::MouseEvent& event)
{
    if (! getLocalBounds().contains (event.getEventRelativeTo (this).getPosition()))
        setHoverHelp (ControlHelp::none);
}

bool SensorMidiEditor::keyPressed (const juce::KeyPress& key)
{
    if (bopwellui::isDiagnosticsShortcut (key))
    {
        // The shortcut shows or hides the panel and the Advanced key together.
        setDiagnosticsVisible (! diagnosticsVisible);
        advancedKeyShown = diagnosticsVisible;
        diagnostics.showAdvancedKey (advancedKeyShown);
        return true;
    }
    const auto strength = bopwellui::virtualDeskStrengthForKey (key.getTextCharacter());
    if (desk == nullptr || ! strength || key.getModifiers().isAnyModifierKeyDown())
    {
        // Any other key shook the laptop it was typed on; steady detection keeps that from playing.
        processor.noteKeyPressNow();
        return false;
    }
    desk->tap (*strength);
    return true;
}

void SensorMidiEditor::mouseDown (const juce::MouseEvent& event)
{
    // Children's presses reach here too, through the hover listener; only empty space is the desk.
    if (desk != nullptr && event.eventComponent == this)
        desk->tap (ordinaryTap);
}

std::unique_ptr<juce::ComponentTraverser> SensorMidiEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<bopwellui::FocusOrderTraverser> (*this);
}

//==============================================================================
// The safety and use notice: over the whole editor at the first start and whenever the user asks

void SensorMidiEditor::showOnboarding()
{
    if (onboarding == nullptr)
    {
        onboarding = std::make_unique<bopwellui::OnboardingOverlay>();
        onboarding->onDismiss = [this] { dismissOnboarding(); };
        addChildComponent (*onboarding);
    }
    onboarding->setVisible (true);
    onboarding->toFront (false);
    onboarding->setBounds (getLocalBounds());
    if (! onboarding->isCurrentlyModal (false))
        onboarding->enterModalState (false, nullptr, false);
    // Before the window is on screen there is no focus to take; the editor passes it on once the
    // window gives it the focus.
    if (isShowing())
        onboarding->grabKeyboardFocus();
}

void SensorMidiEditor::focusGained (FocusChangeType)
{
    if (isOnboardingShowing())
        onboarding->grabKeyboardFocus();
}

bool SensorMidiEditor::isOnboardingShowing() const noexcept { return onboarding != nullptr && onboarding->isVisible(); }

void SensorMidiEditor::dismissOnboarding()
{
    onboardingMarker.markSeen();
    if (onboarding->isCurrentlyModal (false))
        onboarding->exitModalState (0);
    onboarding->setVisible (false);
    // The desk keys go to the editor; without this the focus would be left with no one.
    if (isShowing())
        grabKeyboardFocus();
}

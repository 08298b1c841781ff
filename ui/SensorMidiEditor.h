#pragma once

#include "processor/SensorMidiProcessor.h"
#include "ui/Announcer.h"
#include "ui/ControlHelp.h"
#include "ui/DialogPresenter.h"
#include "ui/EditorServices.h"
#include "ui/OnboardingMarker.h"
#include "ui/OnboardingOverlay.h"
#include "ui/OptionsMenu.h"
#include "ui/SaveFileChooser.h"
#include "ui/TransientStatus.h"
#include "ui/VirtualDesk.h"
#include "ui/art/Character.h"
#include "ui/art/CollageOverlay.h"
#include "ui/art/PageBackground.h"
#include "ui/art/SampleShellBackground.h"
#include "ui/panels/CalibrationPanel.h"
#include "ui/panels/DiagnosticsPanel.h"
#include "ui/panels/HeaderPanel.h"
#include "ui/panels/KnobsPanel.h"
#include "ui/panels/PackPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The main screen: the panels that hold the controls, laid over the page and its art on the
// 540 × 474 design canvas (taller by the diagnostics panel while it shows), and kept in step with
// the processor by a 33 ms status loop that reads its read model once a tick and hands the reading
// to each panel. The editor itself owns only what is whole-screen: the scaling, the art, the help
// line, the virtual desk's keys and clicks, the notice and the dialogs' routing.
class SensorMidiEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int statusIntervalMs = 33;

    // The desk may be null (a real sensor); when given, it must outlive the editor. Without a marker
    // file the safety notice opens only when asked for.
    SensorMidiEditor (SensorMidiProcessor& processorToShow, bopwellui::VirtualDesk* deskToPlay, juce::File marker = {});
    ~SensorMidiEditor() override;

    // One tick of the status loop at a monotonic time in milliseconds, as if the editor were on
    // screen; the timer runs it while it is.
    void refreshStatus (double nowMs);

    // The seams tests replace: where announcements, confirmations and save choosers go, and the
    // monotonic milliseconds the loop and the character run on.
    void setAnnouncer (bopwellui::Announcer announcerToUse) { announcer = std::move (announcerToUse); }
    void setDialogPresenter (bopwellui::DialogPresenter presenter) { presentDialog = std::move (presenter); }
    void setSaveFileChooser (bopwellui::SaveFileChooser chooser) { diagnostics.setSaveFileChooser (std::move (chooser)); }
    void setClock (std::function<double()> clock);

    // Where the options menu's choices go that the window handles; the window binds it.
    std::function<void (BopwellOptionAction)> onOptionAction;

    const juce::String& helpLine() const noexcept { return hoverHelpLine; }
    bool isOptionsMenuOpen() const noexcept { return header.isOptionsMenuOpen(); }
    // What the user's last action left to say, shown on the status line when nothing outranks it.
    const juce::String& transientStatusText() const noexcept { return transientStatus.message(); }

    // Shows or hides the diagnostics panel below the main screen, growing or shrinking the editor.
    void setDiagnosticsVisible (bool shouldShow);
    bool isDiagnosticsVisible() const noexcept { return diagnosticsVisible; }
    void startSession() { diagnostics.startSession(); }
    void exportCapture() { diagnostics.exportCapture(); }
    bool hasCaptureToExport() const noexcept { return diagnostics.hasCaptureToExport(); }

    // Covers the editor with the safety and use notice, modally, until the user continues.
    void showOnboarding();
    bool isOnboardingShowing() const noexcept;
    bopwellui::OnboardingOverlay* onboardingOverlay() const noexcept { return onboarding.get(); }
    void showAbout();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    // While the notice shows, the keyboard belongs to it: the window hands its focus to the editor.
    void focusGained (FocusChangeType cause) override;
    // Tab walks the screen's order across the panels.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void timerCallback() override;
    void refreshTexts (const bopwell::ProcessorStatus& status);
    void announceEvent (const bopwell::ProcessorStatus& status);
    void optionChosen (BopwellOptionAction action);
    void toggleSteadyDetection();
    void dismissOnboarding();
    void setHoverHelp (bopwellui::ControlHelp help);
    juce::String lineFor (bopwellui::ControlHelp help) const;
    bopwellui::DesignCanvas canvas() const;
    juce::Rectangle<float> helpLineArea() const;

    SensorMidiProcessor& processor;
    bopwellui::VirtualDesk* desk;
    bopwellui::Announcer announcer = bopwellui::platformAnnouncer();
    bopwellui::DialogPresenter presentDialog = bopwellui::themedDialogPresenter();
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    bopwellui::TransientStatus transientStatus;
    bopwellui::EditorServices services;

    bopwellui::PageBackground page;
    bopwellui::Character character;
    bopwellui::CollageOverlay collage;
    bopwellui::SampleShellBackground sampleShell;
    bopwellui::KnobsPanel knobs { services };
    bopwellui::HeaderPanel header { services };
    bopwellui::PackPanel pack { services };
    bopwellui::DiagnosticsPanel diagnostics { services };
    bopwellui::CalibrationPanel calibration { services };
    juce::TooltipWindow tooltips { this, 650 };

    juce::String hoverHelpLine;
    bool diagnosticsVisible = false;
    bool advancedKeyShown = false;

    // The texts are read again only when a counter that guards them moved, since reading them allocates.
    using TextCounters = std::array<int, 5>;
    TextCounters textCounters { -1, -1, -1, -1, -1 };
    bopwell::ProcessorTexts texts;
    juce::String announcedEvent;

    bopwellui::OnboardingMarker onboardingMarker;
    std::unique_ptr<bopwellui::OnboardingOverlay> onboarding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorMidiEditor)
};

#pragma once

#include "processor/SensorMidiProcessor.h"
#include "ui/Announcer.h"
#include "ui/CalibrationRules.h"
#include "ui/ControlHelp.h"
#include "ui/DiagnosticsRules.h"
#include "ui/DialogPresenter.h"
#include "ui/OnboardingMarker.h"
#include "ui/OnboardingOverlay.h"
#include "ui/OptionsMenu.h"
#include "ui/StatusRules.h"
#include "ui/VirtualDesk.h"
#include "ui/art/Character.h"
#include "ui/art/CollageOverlay.h"
#include "ui/art/PageBackground.h"
#include "ui/art/SampleShellBackground.h"
#include "ui/lookandfeel/BopwellPopupMenu.h"
#include "ui/views/CueView.h"
#include "ui/views/CurveEditor.h"
#include "ui/views/LevelMeter.h"
#include "ui/views/SampleDropBox.h"
#include "ui/views/ScopeView.h"
#include "ui/widgets/CalibrationStatusLabel.h"
#include "ui/widgets/CalibrationUndoButton.h"
#include "ui/widgets/CooldownControl.h"
#include "ui/widgets/GuardAlert.h"
#include "ui/widgets/KeycapButton.h"
#include "ui/widgets/ModeButton.h"
#include "ui/widgets/RotaryControl.h"
#include "ui/widgets/TextKeyButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <optional>

// The main screen: every control of the desk's percussion, laid out on the 540 × 474 design canvas,
// kept in step with the processor by a 33 ms status loop that reads its read model. Where the app
// has no real sensor, the virtual desk is played with the keys 1 to 9 or a click on empty space.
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

    // Where announcements go; the platform's screen reader unless a test records them.
    void setAnnouncer (bopwellui::Announcer announcerToUse) { announcer = std::move (announcerToUse); }

    // Where the options menu's choices go that the window handles; the window binds it.
    std::function<void (BopwellOptionAction)> onOptionAction;

    const juce::String& helpLine() const noexcept { return hoverHelpLine; }
    bool isOptionsMenuOpen() const noexcept { return optionsMenu != nullptr && optionsMenu->isVisible(); }
    bool isSurfaceChanged() const noexcept { return surfaceWatch.surfaceChanged(); }
    // What the user's last action left to say, shown on the status line when nothing outranks it.
    const juce::String& transientStatusText() const noexcept { return transientStatus; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;

    void buildControls();
    void attachHandlers();
    void addChildrenInStackingOrder();
    void setFocusOrder();
    void showInitialValues (const bopwell::ProcessorStatus& status);

    // Handlers
    void sensitivityMoved();
    void powerPressed();
    void modePressed (bool choke);
    void stopPressed();
    void retrySensorPressed();
    void calibratePressed();
    void optionsPressed();
    void optionChosen (BopwellOptionAction action);
    void confirmFactoryCalibration();

    // Packs: the drop box's choices, handled in SensorMidiEditorPacks.cpp
    void attachPackHandlers();
    void packFilesChosen (const bopwellui::SampleDropBox::Files& files);
    void builtInPackChosen (int index);
    void cancelPackLoad();
    void showCurrentPack();

    // Status loop steps
    void refreshTexts (const bopwell::ProcessorStatus& status);
    void showPower (bool on);
    void showSettings (const bopwell::ProcessorStatus& status);
    void showPack (const bopwell::ProcessorStatus& status);
    void showPackResult (const bopwell::ProcessorStatus& status);
    void showMeters (const bopwell::ProcessorStatus& status);
    void showCalibrateKey (const bopwell::ProcessorStatus& status);
    void showEnabling (const bopwell::ProcessorStatus& status);
    void showSensorRetry (const bopwell::ProcessorStatus& status);
    void announceEvent (const bopwell::ProcessorStatus& status);
    void showStatusLine (const bopwell::ProcessorStatus& status, double nowMs);
    void setSensitivityFromK (double thresholdK);
    void setModeToggles (bool choke);

    // A value from the processor, shown without handing it back to the processor.
    template <typename Dial>
    static void showQuietly (Dial& dial, double value)
    {
        if (dial.getValue() == value)
            return;
        dial.setValue (value, juce::dontSendNotification);
        dial.showValue();
    }

    void setHoverHelp (bopwellui::ControlHelp help);
    juce::String lineFor (bopwellui::ControlHelp help) const;
    juce::Rectangle<int> helpStrip() const;

    SensorMidiProcessor& processor;
    bopwellui::VirtualDesk* desk;
    bopwellui::Announcer announcer = bopwellui::platformAnnouncer();

    // The curve the curve editor shapes; the processor's own copy changes only through setCurve.
    bopwell::VelocityCurve editedCurve;

    // The controls, in the order they are made.
    bopwellui::SampleDropBox dropBox;
    bopwellui::CurveEditor curveEditor { editedCurve };
    bopwellui::LevelMeter levelMeter;
    bopwellui::ScopeView scopeView;
    bopwellui::CueView cueView;
    bopwellui::RotaryControl sensitivityControl { "Sensitivity", true };
    bopwellui::CooldownControl cooldownDial;
    juce::Label curveCaption, statusReadout, hitsReadout, residualReadout;
    bopwellui::KeycapButton powerButton { bopwellui::KeycapButton::Kind::power };
    bopwellui::GuardAlert guardBadge;
    bopwellui::KeycapButton stopKey { bopwellui::KeycapButton::Kind::stop };
    bopwellui::KeycapButton optionsKey { bopwellui::KeycapButton::Kind::options };
    bopwellui::RotaryControl volumeControl { "Volume", false };
    bopwellui::ModeButton chokeButton { "Choke" }, overlapButton { "Overlap" };
    bopwellui::Character character;
    bopwellui::CollageOverlay collage;
    bopwellui::SampleShellBackground sampleShell;
    juce::TextButton exportCsvButton { "Export CSV" }, recordSessionButton { "Record session" };
    juce::ComboBox scenarioBox;
    bopwellui::TextKeyButton calibrateButton { bopwellui::TextKeyButton::Kind::calibrate };
    juce::TextButton applyButton { "Apply" }, retryButton { "Retry" };
    bopwellui::CalibrationStatusLabel calibrationStatus;
    bopwellui::CalibrationUndoButton undoButton;
    bopwellui::TextKeyButton retrySensorButton { bopwellui::TextKeyButton::Kind::retrySensor };
    juce::TextButton advancedButton { "Advanced" };
    juce::TooltipWindow tooltips { this, 650 };
    std::unique_ptr<BopwellPopupMenu> optionsMenu;

    std::map<const juce::Component*, bopwellui::ControlHelp> helpByControl;
    juce::String hoverHelpLine;
    bool diagnosticsVisible = false;

    // What the status loop last saw and showed. The texts are read again only when a counter that
    // guards them moved, since reading them allocates.
    using TextCounters = std::array<int, 5>;
    TextCounters textCounters { -1, -1, -1, -1, -1 };
    bopwell::ProcessorTexts texts;
    int shownHits = -1;
    int lastStateRevision;
    int lastPackResultGeneration;
    int lastSampleSetRevision;
    bopwellui::SurfaceWatch surfaceWatch;
    bopwellui::PeakHold peakHold;
    juce::String transientStatus;
    juce::String announcedEvent;
    double calibrationStoppedUntilMs = 0.0;
    bool undoPending = false;

    // The page under the controls: its dots, header burst and name
    bopwellui::PageBackground page;

    //==============================================================================
    // The curve editor and the session's views (SensorMidiEditorViews.cpp)
private:
    void attachViewHandlers();
    void showCurve();
    void showSessionCue (const bopwell::ProcessorStatus& status);
    // The last hit on the curve and the last strike in the scope, while the diagnostics panel shows.
    void showDiagnosticViews (const bopwell::ProcessorStatus& status);

    //==============================================================================
    // Calibration screens (SensorMidiEditorCalibration.cpp)
public:
    // Where confirmations go; themed alert windows unless a test answers them.
    void setDialogPresenter (bopwellui::DialogPresenter presenter) { presentDialog = std::move (presenter); }
    // The monotonic milliseconds a stopped calibration is timed by; the status loop's clock, and the
    // character's.
    void setClock (std::function<double()> clock)
    {
        clockMs = std::move (clock);
        character.setClock (clockMs);
    }

private:
    void attachCalibrationHandlers();
    void showCalibrationGuidanceConfirmation();
    void showRecalibrationConfirmation();
    void showStopCalibrationConfirmation();
    void confirmCalibrationStart (const juce::String& title, const juce::String& message, const juce::String& startText);
    void askThenCallEditor (const juce::String& title, const juce::String& message, const std::vector<bopwellui::DialogButton>& buttons,
                            std::function<void (SensorMidiEditor&, int)> onResult);
    void stopCalibrationAnswered (bool stop);
    void startCalibration();
    void undoPressed();
    void applyPressed();
    void retryPressed();
    void showCalibrationScreens (const bopwell::ProcessorStatus& status, double nowMs);
    void showCalibrationLabel (const bopwellui::CalibrationLabelContent& content);
    bool statusLineTakesCalibrationLabel (const bopwell::ProcessorStatus& status, double nowMs) const;

    bopwellui::DialogPresenter presentDialog = bopwellui::themedDialogPresenter();
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // Onboarding, About and the options an editor without a window handles itself
public:
    // Covers the editor with the safety and use notice, modally, until the user continues.
    void showOnboarding();
    bool isOnboardingShowing() const noexcept;
    bopwellui::OnboardingOverlay* onboardingOverlay() const noexcept { return onboarding.get(); }

    void showAbout();
    static juce::String aboutMessage();

    // While the notice shows, the keyboard belongs to it: the window hands its focus to the editor.
    void focusGained (FocusChangeType cause) override;

private:
    void dismissOnboarding();
    void handleOptionWithoutWindow (BopwellOptionAction action);

    bopwellui::OnboardingMarker onboardingMarker;
    std::unique_ptr<bopwellui::OnboardingOverlay> onboarding;

    //==============================================================================
    // Diagnostics panel, session recording and strike export (SensorMidiEditorDiagnostics.cpp)
public:
    bool isDiagnosticsVisible() const noexcept { return diagnosticsVisible; }
    // Shows or hides the panel, as the Advanced key does; the shortcut also shows or hides the key.
    void setDiagnosticsVisible (bool shouldShow);

    // Starts a session, scripted or the scenario box's free run, in a file the user chooses; or,
    // while one records, stops it.
    void startSession();
    // Saves the strike capture last taken over, as a CSV file the user chooses.
    void exportCapture();
    bool hasCaptureToExport() const noexcept { return exportCopy.has_value(); }

    // Where the session and export choosers go; JUCE's save chooser unless a test answers.
    void setSaveFileChooser (bopwellui::SaveFileChooser chooser) { chooseSaveFile = std::move (chooser); }

private:
    void setUpDiagnostics();
    // The shortcut shows or hides the panel and the Advanced key together.
    bool handleDiagnosticsShortcut (const juce::KeyPress& key);
    void showDiagnosticsReadouts (const bopwell::ProcessorStatus& status);
    void takeOverStrikeCapture();
    void placeDiagnosticsReadouts();
    void sessionFileChosen (const juce::File& file, const char* scenario);
    void captureFileChosen (const juce::File& file, const bopwell::StrikeCaptureSnapshot& capture);

    std::unique_ptr<juce::FileChooser> saveChooser;
    bopwellui::SaveFileChooser chooseSaveFile = [this] (const bopwellui::SaveFileRequest& request,
                                                        std::function<void (const juce::File&)> onChosen)
    { bopwellui::launchSaveChooser (saveChooser, request, std::move (onChosen)); };
    // The capture the export writes: the last one the panel took over, kept until the next.
    std::optional<bopwell::StrikeCaptureSnapshot> exportCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorMidiEditor)
};

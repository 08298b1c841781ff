#pragma once

#include "app/SettingsSaver.h"
#include "app/SetupCommands.h"
#include "app/StandaloneHosting.h"
#include "ui/OptionsMenu.h"

#include <optional>

class SensorMidiEditor;
class SensorMidiProcessor;

// The main window: JUCE's standalone window under the native title bar, opening where the user
// left it, and saving the processor's state soon after every change so that a crash loses little.
class BopwellStandaloneWindow final : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff191d20;
    static constexpr int autosaveIntervalMs = 200;

    // The settings and their saver stay the application's; the window only reads and writes them.
    BopwellStandaloneWindow (juce::PropertySet& settings, bopwell::SettingsSaver& settingsSaver);
    // JUCE's window stores its position as it closes: where the user left it, not where the
    // diagnostics panel lifted it.
    ~BopwellStandaloneWindow() override;

    SensorMidiProcessor* processor() const;

    // Hands the editor's option choices to this window, for as long as the window lives.
    void bindEditorOptions();

    // Save Setup and Load Setup: refused while a session or a pack load runs, else a file chooser.
    void beginExportSetup();
    void beginImportSetup();

    // A message the user must see once, over the main screen, until they close it.
    void showAlert (const juce::String& title, const juce::String& message);

private:
    SensorMidiEditor* shownEditor() const;
    void handleOptionAction (BopwellOptionAction action);
    void showAudioSettings();

    void placeFromSettings (juce::PropertySet& settings);
    void timerCallback() override;
    // The diagnostics panel makes the window taller: lifted to keep its foot on the display while
    // it is, and put back where the user left it once it is short again.
    void resized() override;

    std::optional<int> topBeforeLift;
    bopwell::SettingsSaver& saver;

    // The processor's state and settings counters when the state was last saved.
    std::pair<int, int> savedRevisions;
    bopwell::SetupFileChoosers setupChoosers;
    std::unique_ptr<bopwell::SetupCommands> setupCommands;
};

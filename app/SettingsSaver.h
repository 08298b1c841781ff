#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <functional>

namespace bopwell
{

// How long after a change the settings are written, so that a run of changes is written once.
inline constexpr int settingsSaveDelayMs = 3000;

// Why a file of this many bytes cannot be written in place of the settings file, found by writing
// as much beside it as a save would, through to the disk: the system's reason, or "" when such a
// write works. A folder where the file should be is refused before anything is written.
juce::String whySettingsCannotBeSaved (const juce::File& settingsFile, std::size_t bytes);

// "Bopwell could not save its settings to PATH: REASON".
juce::String settingsNotSavedMessage (const juce::File& settingsFile, const juce::String& reason);

// Writes the settings file and says when it cannot. JUCE's properties file would save on a timer of
// its own and drop the result, so the app's file has that timer off and this one saves instead:
// a while after each change, whenever the window's autosave asks, and at quit, checking every
// result. A failure is reported once; every later change and the quit try again, and a save that
// works clears it, so that a failure after it is reported again. Message thread only.
class SettingsSaver final : private juce::ChangeListener, private juce::Timer
{
public:
    using Report = std::function<void (const juce::String& message)>;

    SettingsSaver (juce::PropertiesFile& settings, Report reportFailure);
    ~SettingsSaver() override;
    SettingsSaver (const SettingsSaver&) = delete;
    SettingsSaver& operator= (const SettingsSaver&) = delete;

    // Before anything is saved: a settings path that can never hold the file (a folder in its
    // place, a folder that cannot be made) is reported as a failed save would be.
    void checkPlace();

    // Writes what changed since the last save that worked; false when that failed.
    bool saveIfNeeded();

    // Why the last save failed, as reported; "" when it worked.
    const juce::String& failure() const noexcept { return lastFailure; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void failed (const juce::String& reason);

    juce::PropertiesFile& settings;
    Report report;
    juce::String lastFailure;
};

} // namespace bopwell

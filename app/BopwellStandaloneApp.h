#pragma once

#include "app/BopwellStandaloneWindow.h"
#include "app/InstanceSocket.h"
#include "app/QuitSignals.h"
#include "app/SensorChoice.h"
#include "app/SettingsSaver.h"
#include "app/SimulatedDesk.h"
#include "app/VirtualMidiOutput.h"
#include "ui/lookandfeel/DialogLookAndFeel.h"

#include <memory>

class SensorMidiProcessor;

// The application: one instance per user session, its settings file, the main window when there is
// a display, and otherwise a holder that runs the processor without one.
class BopwellStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bopwell"; }
    const juce::String getApplicationVersion() override { return BOPWELL_VERSION; }
    // JUCE's own check is left off: on Linux it makes a later start quit without handing its
    // command line over (JUCE's broadcast is empty there), and its lock in /var/tmp is one for the
    // whole machine, so a second session of the same user could never start. The instance socket
    // in the session's runtime folder does both jobs instead.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // What the holder's processor-creation hook returns: a processor on this app's sensor, with the
    // editor the window shows.
    static juce::AudioProcessor* createProcessor();

private:
    // Whether this start goes on to run: not when a running Bopwell took its command line, or
    // should have and could not.
    bool claimTheInstance (const juce::File& socket, const juce::String& commandLine);
    void saveProcessorStates();
    SensorMidiProcessor* makeProcessor();
    juce::StandalonePluginHolder* holder() const;
    void openCommandLineFiles (const juce::String& commandLine);
    // Over the main screen when there is one, else on standard error.
    void tellOnce (const juce::String& title, const juce::String& message);

    std::unique_ptr<bopwell::CommandLineListener> laterStarts;
    juce::ApplicationProperties properties;
    std::unique_ptr<bopwell::SettingsSaver> settingsSaver;
    std::unique_ptr<bopwell::QuitSignals> quitSignals;
    // Outlives the windows that draw with it; shutdown() stops it being the default before it goes.
    juce::SharedResourcePointer<bopwellui::DialogLookAndFeel> lookAndFeel;
    // Declared before the holders, so the sensor outlives every processor reading it: the
    // accelerometer when one plays, else the virtual desk.
    std::unique_ptr<bopwell::AccelerometerSensor> accelerometer;
    std::unique_ptr<bopwell::SimulatedDesk> desk;
    // Declared before the holders too: every processor sends its notes to it while audio runs.
    std::unique_ptr<bopwell::VirtualMidiOutput> virtualMidi;
    bool virtualMidiTried = false;
    std::unique_ptr<BopwellStandaloneWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> headlessHolder;
};

#pragma once

#include "app/BopwellStandaloneWindow.h"
#include "app/SimulatedDesk.h"

#include <memory>

class SensorMidiProcessor;

// The application: one instance per user, its settings file, the main window when there is a
// display, and otherwise a holder that runs the processor without one.
class BopwellStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bopwell"; }
    const juce::String getApplicationVersion() override { return BOPWELL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // What the holder's processor-creation hook returns: a processor on this app's sensor, with the
    // editor the window shows.
    static juce::AudioProcessor* createProcessor();

private:
    void saveProcessorStates();
    SensorMidiProcessor* makeProcessor();
    juce::StandalonePluginHolder* holder() const;
    void openCommandLineFiles (const juce::String& commandLine);

    juce::ApplicationProperties properties;
    // Declared before the holders, so the sensor outlives every processor reading it.
    std::unique_ptr<bopwell::SimulatedDesk> desk;
    std::unique_ptr<BopwellStandaloneWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> headlessHolder;
};

#include "app/BopwellStandaloneApp.h"

#include "app/AppPlaces.h"
#include "app/CommandLineFiles.h"
#include "app/QuitRequest.h"
#include "processor/SensorMidiProcessor.h"
#include "ui/SensorMidiEditor.h"

#include <iostream>

namespace
{
bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
} // namespace

void BopwellStandaloneApp::initialise (const juce::String& commandLine)
{
    properties.setStorageParameters (bopwell::settingsFileOptions (bopwell::AppPlaces::forThisUser()));
    auto& settings = *properties.getUserSettings();

    if (hasDisplay())
    {
        window = std::make_unique<BopwellStandaloneWindow> (settings);
        window->setVisible (true);
    }
    else
    {
        std::cerr << "Bopwell: no display; running without a window until stopped.\n";
        headlessHolder = std::make_unique<juce::StandalonePluginHolder> (&settings, false);
    }

    openCommandLineFiles (commandLine);
}

void BopwellStandaloneApp::shutdown()
{
    headlessHolder = nullptr;
    window = nullptr; // stores the window's position and stops audio
    desk = nullptr;
    properties.saveIfNeeded();
}

void BopwellStandaloneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    openCommandLineFiles (commandLine);
    if (window != nullptr)
        window->toFront (true);
}

void BopwellStandaloneApp::systemRequestedQuit()
{
    bopwell::answerQuitRequest ({ [this] { saveProcessorStates(); }, [] { quit(); },
                                  []
                                  {
                                      if (auto* app = juce::JUCEApplicationBase::getInstance())
                                          app->systemRequestedQuit();
                                  } });
}

void BopwellStandaloneApp::saveProcessorStates()
{
    for (auto* h : { headlessHolder.get(), window != nullptr ? window->getPluginHolder() : nullptr })
        if (h != nullptr)
            h->savePluginState();
}

juce::AudioProcessor* BopwellStandaloneApp::createProcessor()
{
    auto* app = dynamic_cast<BopwellStandaloneApp*> (juce::JUCEApplicationBase::getInstance());
    return app != nullptr ? app->makeProcessor() : nullptr;
}

SensorMidiProcessor* BopwellStandaloneApp::makeProcessor()
{
    // No platform sensor reader exists yet, so every machine gets the virtual desk.
    if (desk == nullptr)
        desk = std::make_unique<bopwell::SimulatedDesk> (bopwell::AppPlaces::forThisUser().sensorLock);

    auto processor = std::make_unique<SensorMidiProcessor> (bopwell::EngineClock::steady(), desk->sensorPlatform());
    processor->setEditorFactory ([shownDesk = desk.get()] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, shownDesk); });
    return processor.release();
}

juce::StandalonePluginHolder* BopwellStandaloneApp::holder() const
{
    return window != nullptr ? window->getPluginHolder() : headlessHolder.get();
}

void BopwellStandaloneApp::openCommandLineFiles (const juce::String& commandLine)
{
    const auto pack = bopwell::packFileToOpen (commandLine);
    auto* h = holder();
    if (! pack || ! pack->existsAsFile() || h == nullptr)
        return;
    if (auto* processor = dynamic_cast<SensorMidiProcessor*> (h->processor.get()))
        processor->startCustomPackLoad (pack->getFullPathName());
}

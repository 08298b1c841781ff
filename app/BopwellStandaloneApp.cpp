/*
 * Runs the standalone application. initialise claims the per-user instance socket and opens the
 * settings file, setting aside an unreadable one first. It then starts a window, or a headless
 * holder when there is no display. shutdown tears these down in a fixed order and reports a failed
 * last save. The holder's creation hook comes back through createProcessor to makeProcessor, which
 * picks the sensor once per run and builds each processor on it. Pack files named on the command
 * line, this start's or a later one's, go to the current processor.
 */
#include "app/BopwellStandaloneApp.h"

#include "app/AppPlaces.h"
#include "app/CommandLineFiles.h"
#include "app/EngineSwitches.h"
#include "app/MidiSettings.h"
#include "app/QuitRequest.h"
#include "app/SettingsCheck.h"
#include "processor/SensorMidiProcessor.h"
#include "ui/SensorMidiEditor.h"

#include <iostream>
#include <utility>

namespace
{
// No displays at all is taken as a session without a screen, and the app then runs headless.
bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
} // namespace

void BopwellStandaloneApp::initialise (const juce::String& commandLine)
{
    const auto places = bopwell::AppPlaces::forThisUser();
    // When the claim fails, quit() has already been called; returning here skips every other part
    // of setup.
    if (! claimTheInstance (places.instanceSocket, commandLine))
        return;

    quitSignals = std::make_unique<bopwell::QuitSignals> ([this] { systemRequestedQuit(); });

    // Must come before getUserSettings(), which opens the file with these options.
    properties.setStorageParameters (bopwell::settingsFileOptions (places));
    // Before the holder reads a value: an unusable one never reaches it.
    const auto settingsNotice = bopwell::setAsideUnusableSettings (properties);
    auto& settings = *properties.getUserSettings();
    // Save failures from then on reach the user through tellOnce: an alert when there is a window,
    // standard error otherwise.
    settingsSaver = std::make_unique<bopwell::SettingsSaver> (settings, [this] (const juce::String& message)
                                                              { tellOnce ("Settings could not be saved", message); });
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());

    if (hasDisplay())
    {
        window = std::make_unique<BopwellStandaloneWindow> (settings, *settingsSaver);
        window->setVisible (true);
    }
    else
    {
        std::cerr << "Bopwell: no display; running without a window until stopped.\n";
        // false leaves the settings owned by the application's properties, not by the holder.
        headlessHolder = std::make_unique<juce::StandalonePluginHolder> (&settings, false);
    }

    if (settingsNotice.isNotEmpty())
    {
        // Standard error keeps it for whoever looks at the session's log later.
        if (window != nullptr)
            std::cerr << "Bopwell: " << settingsNotice << "\n";
        // Without a window, tellOnce writes to standard error itself, so the notice reaches the
        // log once either way.
        tellOnce ("Settings could not be read", settingsNotice);
    }
    settingsSaver->checkPlace();
    // Comes last, because it does nothing until a holder and its processor exist.
    openCommandLineFiles (commandLine);
}

void BopwellStandaloneApp::shutdown()
{
    laterStarts = nullptr; // from now on a later start finds no one to hand over to, and runs itself
    // Ctrl+C and the window's close button quit without asking; the last change is kept all the same.
    saveProcessorStates();
    // The holders go first, so no processor is still running when the MIDI output and the desk are
    // destroyed.
    headlessHolder = nullptr;
    window = nullptr; // stores the window's position and stops audio
    virtualMidi = nullptr;
    desk = nullptr;
    // Cleared only after the window is gone, since the window draws with it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // With the window gone, a failed final save can only be reported on standard error.
    if (settingsSaver != nullptr && ! settingsSaver->saveIfNeeded())
        std::cerr << "Bopwell: " << settingsSaver->failure() << "\n";
    settingsSaver = nullptr;
    quitSignals = nullptr;
}

void BopwellStandaloneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    openCommandLineFiles (commandLine);
    if (window != nullptr)
        window->toFront (true);
}

void BopwellStandaloneApp::systemRequestedQuit()
{
    // Three callbacks: save the processors' states, quit, and ask again through whichever
    // application instance exists when that callback runs, doing nothing if there is none.
    bopwell::answerQuitRequest ({ [this] { saveProcessorStates(); }, [] { quit(); },
                                  []
                                  {
                                      if (auto* app = juce::JUCEApplicationBase::getInstance())
                                          app->systemRequestedQuit();
                                  } });
}

bool BopwellStandaloneApp::claimTheInstance (const juce::File& socket, const juce::String& commandLine)
{
    // Command lines handed over by later starts arrive through anotherInstanceStarted.
    auto claim = bopwell::claimInstance (socket, commandLine, [this] (const juce::String& handed) { anotherInstanceStarted (handed); });
    switch (claim.role)
    {
        // Only the first instance keeps the listener; alone runs without one, handedOver quits
        // normally, and handOverFailed quits with exit code 1.
        case bopwell::InstanceRole::first: laterStarts = std::move (claim.listener); return true;
        case bopwell::InstanceRole::alone:
            std::cerr << "Bopwell: " << claim.problem << "; later starts will run on their own.\n";
            return true;
        case bopwell::InstanceRole::handedOver: break;
        case bopwell::InstanceRole::handOverFailed:
            std::cerr << "Bopwell: " << claim.problem << "\n";
            setApplicationReturnValue (1);
            break;
    }
    quit();
    return false;
}

void BopwellStandaloneApp::saveProcessorStates()
{
    // Both holders are checked; with only one of them present, the other entry is null and is
    // skipped.
    for (auto* h : { headlessHolder.get(), window != nullptr ? window->getPluginHolder() : nullptr })
        if (h != nullptr)
        {
            // Engine switches go into the settings before the holder saves its plugin state, and
            // only when the processor is this app's type and the holder has settings.
            if (auto* processor = dynamic_cast<SensorMidiProcessor*> (h->processor.get()); processor != nullptr && h->settings != nullptr)
                bopwell::EngineSwitches::store (*h->settings, *processor);
            h->savePluginState();
        }
}

juce::AudioProcessor* BopwellStandaloneApp::createProcessor()
{
    // The hook is static, so it finds the app through JUCE's singleton, and returns null when the
    // running application is not this class.
    auto* app = dynamic_cast<BopwellStandaloneApp*> (juce::JUCEApplicationBase::getInstance());
    return app != nullptr ? app->makeProcessor() : nullptr;
}

SensorMidiProcessor* BopwellStandaloneApp::makeProcessor()
{
    // The sensor is chosen once per run: a real accelerometer where one can play (or the one the
    // user chose), else the virtual desk, whose keys tap only when it is what plays.
    if (desk == nullptr && accelerometer == nullptr)
    {
        const auto lock = bopwell::AppPlaces::forThisUser().sensorLock;
        bopwell::iio::RootedFiles machine;
        const auto saved = properties.getUserSettings()->getValue (bopwell::motionSensorSettingKey).toStdString();
        const auto chosen = bopwell::chooseSensor (saved, bopwell::iio::findAccelerometers (machine));
        if (chosen == bopwell::virtualDeskChoice)
            desk = std::make_unique<bopwell::SimulatedDesk> (lock);
        else
            accelerometer = std::make_unique<bopwell::AccelerometerSensor> (chosen, lock);
    }
    // Exactly one of the two was created above, so the expression always names a sensor.
    auto& sensor = accelerometer != nullptr ? accelerometer->sensorPlatform() : desk->sensorPlatform();

    // Where the platform has no virtual MIDI ports the notes still reach the MIDI output chosen
    // in Audio Settings; one failed attempt is enough.
    if (! std::exchange (virtualMidiTried, true))
        virtualMidi = bopwell::VirtualMidiOutput::open ("Bopwell");

    auto processor = std::make_unique<SensorMidiProcessor> (bopwell::EngineClock::steady(), sensor);
    const auto midi = bopwell::MidiSettings::read (*properties.getUserSettings());
    processor->setMidiNote (midi.note);
    processor->setMidiChannel (midi.channel);
    bopwell::EngineSwitches::applyTo (*properties.getUserSettings(), *processor);
    processor->setMidiListener (virtualMidi.get());
    // The desk pointer is taken now; it is null whenever a real accelerometer plays.
    processor->setEditorFactory ([shownDesk = desk.get()] (SensorMidiProcessor& shown)
                                 { return new SensorMidiEditor (shown, shownDesk, bopwell::AppPlaces::forThisUser().onboardingMarker); });
    // Ownership passes to the caller, the holder's creation hook.
    return processor.release();
}

void BopwellStandaloneApp::tellOnce (const juce::String& title, const juce::String& message)
{
    if (window != nullptr)
        window->showAlert (title, message);
    else
        std::cerr << "Bopwell: " << message << "\n";
}

juce::StandalonePluginHolder* BopwellStandaloneApp::holder() const
{
    // The window's holder is preferred; the headless one exists only when there is no window.
    return window != nullptr ? window->getPluginHolder() : headlessHolder.get();
}

void BopwellStandaloneApp::openCommandLineFiles (const juce::String& commandLine)
{
    const auto pack = bopwell::packFileToOpen (commandLine);
    auto* h = holder();
    // A pack named on the command line opens only if the file exists and a holder is running.
    if (! pack || ! pack->existsAsFile() || h == nullptr)
        return;
    // A processor of another type is left alone.
    if (auto* processor = dynamic_cast<SensorMidiProcessor*> (h->processor.get()))
        processor->startCustomPackLoad (pack->getFullPathName());
}

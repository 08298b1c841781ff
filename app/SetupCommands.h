#pragma once

#include "app/SetupFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SensorMidiProcessor;

namespace bopwell
{

// What a setup file chooser is opened with.
struct SetupChooserRequest
{
    juce::String title;
    juce::String patterns;
    juce::File initialFile;
    bool saving = false;
};

// Opens a chooser and, later, hands the file the user chose (juce::File() when none) to the
// callback. The window's are JUCE's file choosers; tests hand a file over themselves.
using SetupChooser = std::function<void (const SetupChooserRequest&, std::function<void (const juce::File&)>)>;

// The window's Save Setup and Load Setup: the guard, the choosers, and one alert for every way
// they can stop.
class SetupCommands
{
public:
    using ProcessorSource = std::function<SensorMidiProcessor*()>;
    using AlertSink = std::function<void (const SetupAlert&)>;

    SetupCommands (juce::PropertySet& settings, ProcessorSource processorSource, SetupChooser chooser, AlertSink alertSink);

    void beginExport();
    void beginImport();

private:
    void finishExport (const juce::File& chosen, const juce::MemoryBlock& bytes);
    void finishImport (const juce::File& chosen);
    bool refused (const std::optional<SetupAlert>& alert);

    SetupFiles files;
    ProcessorSource processor;
    SetupChooser choose;
    AlertSink showAlert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SetupCommands)
};

// JUCE's file choosers, each kept until the next of its kind replaces it, so a chooser still open
// stays alive while the window does.
class SetupFileChoosers
{
public:
    void open (const SetupChooserRequest& request, std::function<void (const juce::File&)> onChosen);

private:
    std::unique_ptr<juce::FileChooser> exportChooser, importChooser;
};

// A setup command's alert: the themed alert with a warning icon and one OK button, which Escape
// presses too, modal but not blocking.
void showSetupAlert (juce::Component* parent, const SetupAlert& alert);

} // namespace bopwell

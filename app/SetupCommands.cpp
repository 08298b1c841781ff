/*
 * Export and import each run in two halves: a begin method checks the processor through SetupFiles
 * and opens the chooser, and a finish method runs when the chooser hands back a file. Every
 * SetupFiles result passes through refused, which shows the alert if there is one. The chooser
 * callbacks hold a weak reference, so a chooser that answers after the commands are gone does
 * nothing.
 */
#include "app/SetupCommands.h"

#include "processor/SensorMidiProcessor.h"
#include "ui/lookandfeel/ThemedAlertWindow.h"

namespace bopwell
{

SetupCommands::SetupCommands (juce::PropertySet& settings, ProcessorSource processorSource, SetupChooser chooser, AlertSink alertSink) :
    files (settings), processor (std::move (processorSource)), choose (std::move (chooser)), showAlert (std::move (alertSink))
{
}

// Returns true exactly when there was an alert, after showing it; each caller returns at once on
// true, so a stop shows one alert.
bool SetupCommands::refused (const std::optional<SetupAlert>& alert)
{
    if (alert)
        showAlert (*alert);
    return alert.has_value();
}

void SetupCommands::beginExport()
{
    // The processor is fetched once, so the guard and the snapshot refer to the same one.
    auto* shown = processor();
    if (refused (SetupFiles::checkAvailable (shown)))
        return;
    // What the user sees now is what gets saved, whatever changes while the chooser is open.
    juce::MemoryBlock bytes;
    if (refused (SetupFiles::takeExportBytes (*shown, bytes)))
        return;

    // The lambda copies the bytes, so the later write uses this snapshot after this method has
    // returned.
    choose ({ "Export Bopwell setup", "*.bopwellsetup", files.initialFile(), true },
            [self = juce::WeakReference<SetupCommands> (this), bytes] (const juce::File& chosen)
            {
                // An empty file means the user chose nothing; a destroyed SetupCommands makes the
                // weak reference null.
                if (self != nullptr && chosen != juce::File())
                    self->finishExport (chosen, bytes);
            });
}

void SetupCommands::finishExport (const juce::File& chosen, const juce::MemoryBlock& bytes) { refused (files.writeExport (chosen, bytes)); }

void SetupCommands::beginImport()
{
    if (refused (SetupFiles::checkAvailable (processor())))
        return;
    choose ({ "Import Bopwell setup", "*.bopwellsetup;*.json", files.initialFile(), false },
            [self = juce::WeakReference<SetupCommands> (this)] (const juce::File& chosen)
            {
                if (self != nullptr && chosen != juce::File())
                    self->finishImport (chosen);
            });
}

// The guard runs again inside the import: a pack load may have started while the chooser was open.
void SetupCommands::finishImport (const juce::File& chosen) { refused (files.importFile (processor(), chosen)); }

void SetupFileChoosers::open (const SetupChooserRequest& request, std::function<void (const juce::File&)> onChosen)
{
    auto& slot = request.saving ? exportChooser : importChooser;
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns);
    const auto flags = request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting
                                      : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    slot->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void showSetupAlert (juce::Component* parent, const SetupAlert& alert)
{
    // The window is made with new and not kept, because enterModalState's last argument makes it
    // delete itself when dismissed.
    auto* window = new bopwellui::ThemedAlertWindow (alert.title, alert.message, juce::MessageBoxIconType::WarningIcon, parent);
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true, nullptr, true);
}

} // namespace bopwell

/*
 * Opens JUCE's asynchronous save dialog, held in a caller's slot, and forwards its result; also
 * names files on the user's desktop.
 */
#include "ui/SaveFileChooser.h"

namespace bopwellui
{

void launchSaveChooser (std::unique_ptr<juce::FileChooser>& slot, const SaveFileRequest& request,
                        std::function<void (const juce::File&)> onChosen)
{
    // Assigning the slot destroys any chooser it still held before this one opens.
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns);
    slot->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting,
                       [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

// getChildFile only builds the path; nothing is created on disk.
juce::File desktopFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);
}

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bopwellui
{

// What a save chooser opens on.
struct SaveFileRequest
{
    juce::String title;
    juce::File initialFile;
    juce::String patterns;
};

// Asks where to save and, later, hands over the file the user chose (juce::File() when they
// cancelled). The editor asks through JUCE's chooser; a test answers in the user's place.
using SaveFileChooser = std::function<void (const SaveFileRequest&, std::function<void (const juce::File&)>)>;

// JUCE's asynchronous save chooser, warning before it overwrites. The chooser lives in the slot,
// so whoever owns the slot closes a chooser still open when it goes.
void launchSaveChooser (std::unique_ptr<juce::FileChooser>& slot, const SaveFileRequest& request,
                        std::function<void (const juce::File&)> onChosen);

// The desktop folder's file of this name, where the diagnostic files are offered first.
juce::File desktopFile (const juce::String& name);

} // namespace bopwellui

/*
 * Builds the About text from the version and commit macros and shows it through the dialog
 * presenter passed in by the caller.
 */
#include "ui/AboutBox.h"

#include "BuildCommit.h"

namespace bopwellui
{

juce::String aboutMessage()
{
    return juce::String ("Bopwell ") + BOPWELL_VERSION + "\nBuild " + BOPWELL_BUILD_COMMIT
           + "\n\nUpdate check will be enabled once the Bopwell homepage is live. Updates are manual - no automatic checks or "
             "notifications.";
}

void showAbout (const DialogPresenter& presentDialog, juce::Component* parent)
{
    // A single button, Close, with result 0 and Escape as its key.
    presentDialog (parent, "About Bopwell", aboutMessage(), { { "Close", 0, juce::KeyPress (juce::KeyPress::escapeKey) } }, nullptr);
}

} // namespace bopwellui

#include "ui/SensorMidiEditor.h"

#include "ui/lookandfeel/ThemedAlertWindow.h"

#include "BuildCommit.h"

namespace
{
// The build is named by the commit it was built from, so a report can be traced to its source.
juce::String buildIdentifier() { return BOPWELL_BUILD_COMMIT; }
} // namespace

juce::String SensorMidiEditor::aboutMessage()
{
    return juce::String ("Bopwell ") + BOPWELL_VERSION + "\nBuild " + buildIdentifier()
           + "\n\nUpdate check will be enabled once the Bopwell homepage is live. Updates are manual - no automatic checks or "
             "notifications.";
}

void SensorMidiEditor::showAbout()
{
    bopwellui::showThemedDialog (this, "About Bopwell", aboutMessage(), { { "Close", 0, juce::KeyPress (juce::KeyPress::escapeKey) } },
                                 nullptr);
}

void SensorMidiEditor::handleOptionWithoutWindow (BopwellOptionAction action)
{
    // Audio, files and the window belong to a window; an editor shown without one has only these.
    if (action == BopwellOptionAction::safetyNotice)
        showOnboarding();
    else if (action == BopwellOptionAction::about)
        showAbout();
}

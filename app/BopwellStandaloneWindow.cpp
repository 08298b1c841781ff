#include "app/BopwellStandaloneWindow.h"

#include "app/WindowPlacement.h"
#include "processor/SensorMidiProcessor.h"

namespace
{
std::vector<bopwell::DisplayArea> desktopDisplays()
{
    std::vector<bopwell::DisplayArea> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& display : displays.displays)
        areas.push_back ({ display.totalArea, display.userArea, display.isMain });
    return areas;
}

// A whole new state or one changed setting: either is worth saving.
std::pair<int, int> revisionsOf (const SensorMidiProcessor& processor)
{
    const auto status = processor.readStatus();
    return { status.stateRevision, status.settingsRevision };
}
} // namespace

BopwellStandaloneWindow::BopwellStandaloneWindow (juce::PropertySet& settings) :
    juce::StandaloneFilterWindow ("Bopwell", juce::Colour (backgroundColour), &settings, false)
{
    // Our own keys replace JUCE's options button, which has no room left under a zero-height bar.
    // Losing JUCE's bar and border would stretch the editor over their place, so the window shrinks
    // around the editor's own size instead.
    const auto contentSize = getContentComponent()->getBounds();
    setUsingNativeTitleBar (true);
    setTitleBarHeight (0);
    setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
    // When the window is activated the focus goes to the window itself if it wants it, and the
    // desk keys would never reach the editor; without it, the focus falls to the editor.
    setWantsKeyboardFocus (false);
    placeFromSettings (settings);

    if (auto* shown = processor())
        savedRevisions = revisionsOf (*shown);
    startTimer (autosaveIntervalMs);
}

SensorMidiProcessor* BopwellStandaloneWindow::processor() const { return dynamic_cast<SensorMidiProcessor*> (getAudioProcessor()); }

void BopwellStandaloneWindow::placeFromSettings (juce::PropertySet& settings)
{
    const auto bounds = bopwell::initialWindowBounds (settings.getIntValue ("windowX", bopwell::noStoredCoordinate),
                                                      settings.getIntValue ("windowY", bopwell::noStoredCoordinate), getWidth(),
                                                      getHeight(), desktopDisplays());
    if (bounds)
        setBounds (*bounds);
}

void BopwellStandaloneWindow::timerCallback()
{
    auto* shown = processor();
    if (shown == nullptr)
        return;
    const auto revisions = revisionsOf (*shown);
    if (revisions == savedRevisions)
        return;

    pluginHolder->savePluginState();
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (pluginHolder->settings.get()))
        file->saveIfNeeded();
    savedRevisions = revisions;
}

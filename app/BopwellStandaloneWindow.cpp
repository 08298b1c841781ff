#include "app/BopwellStandaloneWindow.h"

#include "app/BopwellAudioSettingsContent.h"
#include "app/EngineSwitches.h"
#include "app/WindowPlacement.h"
#include "processor/SensorMidiProcessor.h"
#include "ui/SensorMidiEditor.h"
#include "ui/art/AppIcon.h"

namespace
{
// Large enough for a dock's big icons; the window manager scales it down for the title bar.
constexpr int windowIconSize = 128;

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

BopwellStandaloneWindow::BopwellStandaloneWindow (juce::PropertySet& settings, bopwell::SettingsSaver& settingsSaver) :
    juce::StandaloneFilterWindow ("Bopwell", juce::Colour (backgroundColour), &settings, false), saver (settingsSaver)
{
    // Our own keys replace JUCE's options button, which has no room left under a zero-height bar.
    // Losing JUCE's bar and border would stretch the editor over their place, so the window shrinks
    // around the editor's own size instead.
    const auto contentSize = getContentComponent()->getBounds();
    setUsingNativeTitleBar (true);
    setTitleBarHeight (0);
    // The native title bar gave the window a new peer; the icon goes to that one, for the task
    // bar and the window switcher.
    if (auto* peer = getPeer())
        peer->setIcon (bopwellui::appIcon (windowIconSize));
    setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
    // When the window is activated the focus goes to the window itself if it wants it, and the
    // desk keys would never reach the editor; without it, the focus falls to the editor.
    setWantsKeyboardFocus (false);
    placeFromSettings (settings);
    setupCommands = std::make_unique<bopwell::SetupCommands> (
        settings, [this] { return processor(); },
        [this] (const bopwell::SetupChooserRequest& request, std::function<void (const juce::File&)> onChosen)
        { setupChoosers.open (request, std::move (onChosen)); },
        [this] (const bopwell::SetupAlert& alert) { bopwell::showSetupAlert (getContentComponent(), alert); });
    bindEditorOptions();

    if (auto* shown = processor())
        savedRevisions = revisionsOf (*shown);
    startTimer (autosaveIntervalMs);
}

BopwellStandaloneWindow::~BopwellStandaloneWindow()
{
    if (topBeforeLift)
        setTopLeftPosition (getX(), *topBeforeLift);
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

    if (pluginHolder->settings != nullptr)
        bopwell::EngineSwitches::store (*pluginHolder->settings, *shown);
    pluginHolder->savePluginState();
    saver.saveIfNeeded();
    savedRevisions = revisions;
}

SensorMidiEditor* BopwellStandaloneWindow::shownEditor() const
{
    auto* shown = getAudioProcessor();
    return shown != nullptr ? dynamic_cast<SensorMidiEditor*> (shown->getActiveEditor()) : nullptr;
}

void BopwellStandaloneWindow::bindEditorOptions()
{
    auto* editor = shownEditor();
    if (editor == nullptr)
        return;
    // The editor may outlive the window by a moment at shutdown; a choice made then goes nowhere.
    editor->onOptionAction = [window = juce::Component::SafePointer<BopwellStandaloneWindow> (this)] (BopwellOptionAction action)
    {
        if (window != nullptr)
            window->handleOptionAction (action);
    };
}

void BopwellStandaloneWindow::handleOptionAction (BopwellOptionAction action)
{
    switch (action)
    {
        case BopwellOptionAction::audioSettings: showAudioSettings(); break;
        case BopwellOptionAction::saveSetup: beginExportSetup(); break;
        case BopwellOptionAction::loadSetup: beginImportSetup(); break;
        case BopwellOptionAction::restoreFactoryCalibration: // the editor's own, never handed on
        case BopwellOptionAction::steadyDetection: break;
        case BopwellOptionAction::safetyNotice:
            if (auto* editor = shownEditor())
                editor->showOnboarding();
            break;
        case BopwellOptionAction::about:
            if (auto* editor = shownEditor())
                editor->showAbout();
            break;
    }
}

void BopwellStandaloneWindow::showAudioSettings()
{
    auto& shown = *getAudioProcessor();
    const auto channels = [&shown] (bool isInput)
    {
        auto* bus = shown.getBus (isInput, 0);
        return bus != nullptr ? bus->getNumberOfChannels() : 0;
    };
    BopwellAudioSettingsContent::launchDialog (pluginHolder->deviceManager, channels (true), channels (false));
}

void BopwellStandaloneWindow::beginExportSetup() { setupCommands->beginExport(); }

void BopwellStandaloneWindow::beginImportSetup() { setupCommands->beginImport(); }

void BopwellStandaloneWindow::showAlert (const juce::String& title, const juce::String& message)
{
    bopwell::showSetupAlert (getContentComponent(), { title, message });
}

void BopwellStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr || ! isOnDesktop())
        return;
    const auto area = display->userArea;
    if (topBeforeLift && *topBeforeLift + getHeight() <= area.getBottom())
    {
        setTopLeftPosition (getX(), *topBeforeLift);
        topBeforeLift.reset();
    }
    else if (getBottom() > area.getBottom())
    {
        if (! topBeforeLift)
            topBeforeLift = getY();
        setTopLeftPosition (getX(), std::max (area.getY(), area.getBottom() - getHeight()));
    }
}

/*
 * Builds the Power, Stop and Options keys and the guard badge, wires each key's click to a handler
 * that acts on the processor, and on every status tick mirrors the processor's power and guard
 * state onto them. After a press, Power's toggle is set again from what the processor reports, so
 * a refused change shows as refused. While it lives, the Options menu is owned here, and a chosen
 * item, once mapped to an action, is forwarded through onOptionChosen.
 */
#include "ui/panels/HeaderPanel.h"

#include "ui/ControlHelp.h"
#include "ui/TabStops.h"

namespace bopwellui
{

namespace
{
    constexpr int optionsMenuMinimumWidth = 156;
    constexpr int optionsKeyDesignHeight = 33;
    constexpr int optionsMenuGap = 6;

    const char* const guardText = "Bopwell heard very rapid repeated hits and turned Power off to prevent possible speaker feedback. Lower "
                                  "the speaker volume, then turn Power on again.";
} // namespace

HeaderPanel::HeaderPanel (EditorServices& servicesToUse) : services (servicesToUse)
{
    describeControl (powerButton, "powerButton", "Power", "Turns desk-hit sample playback on or off");
    // Clicking flips the toggle before onClick runs, so powerPressed reads the wanted state from
    // getToggleState.
    powerButton.setClickingTogglesState (true);
    powerButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2e7d32));
    describeControl (guardBadge, "guardWarning", "Output guard warning", guardText);
    guardBadge.setTooltip (guardText);
    stopKey.setButtonText ("Stop");
    describeControl (stopKey, "stopPlaybackButton", {}, "Stops samples that are sounding now without changing Power");
    optionsKey.setButtonText ("Options");
    describeControl (optionsKey, "optionsButton", {}, "Opens Bopwell settings and information");

    setControlHelp (powerButton, ControlHelp::power);
    setControlHelp (stopKey, ControlHelp::stop);
    setControlHelp (optionsKey, ControlHelp::options);
    setTabStop (powerButton, TabStop::power);
    setTabStop (stopKey, TabStop::stop);
    setTabStop (optionsKey, TabStop::options);

    powerButton.onClick = [this] { powerPressed(); };
    stopKey.onClick = [this] { stopPressed(); };
    optionsKey.onClick = [this] { optionsPressed(); };

    addControls (*this, { &powerButton, &guardBadge, &stopKey, &optionsKey });
    // The badge stays hidden from addControls until the guard trips; only the three keys are shown
    // at once.
    for (auto* key : { &powerButton, &stopKey, &optionsKey })
        key->setVisible (true);
    // The panel starts from the processor's current state instead of waiting for the first status
    // tick.
    const auto status = services.processor.readStatus();
    showPower (status.powerOn);
    guardBadge.setVisible (status.guardTripped);
}

std::vector<EditorPanel::Placement> HeaderPanel::layout()
{
    return { { &powerButton, { 152, 19, 34, 37 } },
             { &guardBadge, { 172, 68, 180, 15 } },
             { &stopKey, { 354, 21, 30, 33 } },
             { &optionsKey, { 388, 21, 30, 33 } } };
}

void HeaderPanel::show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts&, double)
{
    showPower (status.powerOn);
    guardBadge.setVisible (status.guardTripped);
}

void HeaderPanel::showPower (bool on)
{
    powerButton.setToggleState (on, juce::dontSendNotification);
    // The text is replaced only when it differs, so a tick where nothing changed leaves the button
    // untouched.
    if (const auto text = on ? "Power On" : "Power Off"; powerButton.getButtonText() != text)
        powerButton.setButtonText (text);
}

void HeaderPanel::powerPressed()
{
    auto& processor = services.processor;
    // Power is how the user leaves a failed calibration's message: the previous one stays in force.
    if (processor.readStatus().calibrationFailureShown)
    {
        processor.dismissCalibrationFailure();
        services.transientStatus.clear();
    }
    // The toggle already holds the state the user asked for; showPower then shows whatever the
    // processor actually took.
    processor.setPower (powerButton.getToggleState());
    showPower (processor.readStatus().powerOn);
}

void HeaderPanel::stopPressed()
{
    // Stop is momentary: flash gives the visual feedback, and Power is left as it was.
    stopKey.flash();
    services.processor.stopAllVoices();
    services.announce ("Current sample playback stopped", AnnouncementPriority::medium);
}

void HeaderPanel::optionsPressed()
{
    // The key toggles the menu: a press on it is the one press outside the menu that leaves it open.
    if (isOptionsMenuOpen())
    {
        optionsMenu->dismiss();
        return;
    }
    // A new menu is made on each opening so its items reflect steadyDetection as it is now;
    // assigning it destroys any previous menu.
    optionsMenu = std::make_unique<BopwellPopupMenu>();
    optionsMenu->setItems (optionsMenuItems ({ services.processor.readStatus().steadyDetection }));
    // However the menu closes, the key's held look is released.
    optionsMenu->onDismiss = [this] { optionsKey.setHeld (false); };
    optionsMenu->onSelect = [this] (int itemId)
    {
        // Items that map to no action, and any choice made while no listener is set, are ignored.
        if (const auto action = optionActionForItem (itemId); action && onOptionChosen != nullptr)
            onOptionChosen (*action);
    };
    // The key looks held for as long as the menu is open.
    optionsKey.setHeld (true);
    optionsMenu->showBelow (optionsKey, optionsMenuMinimumWidth, optionsKeyDesignHeight, optionsMenuGap);
}

} // namespace bopwellui

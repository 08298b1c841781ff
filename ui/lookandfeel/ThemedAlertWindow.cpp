#include "ui/lookandfeel/ThemedAlertWindow.h"

#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

ThemedAlertWindow::ThemedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                                      juce::Component* componentToCentreAround) :
    juce::AlertWindow (title, message, iconType, componentToCentreAround)
{
    setColour (backgroundColourId, palette::blush);
    setColour (textColourId, palette::ink);
    setColour (outlineColourId, palette::ink);
    // The box has round corners: what lies outside them belongs to whatever is behind the window.
    setOpaque (false);
    setLookAndFeel (&lookAndFeel.get());
}

// The shared look-and-feel may go with this window; it must not still be in use when it does.
ThemedAlertWindow::~ThemedAlertWindow() { setLookAndFeel (nullptr); }

ThemedAlertWindow& showThemedDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                                     const std::vector<DialogButton>& buttons, std::function<void (int)> onResult)
{
    auto* window = new ThemedAlertWindow (title, message, juce::MessageBoxIconType::NoIcon, parent);
    for (const auto& button : buttons)
        window->addButton (button.text, button.result, button.key);

    auto* callback = onResult ? juce::ModalCallbackFunction::create (std::move (onResult)) : nullptr;
    window->enterModalState (true, callback, true);
    return *window;
}

std::vector<DialogButton> messageButtons() { return { { "Close", 0, juce::KeyPress (juce::KeyPress::escapeKey) } }; }

void showThemedMessage (juce::Component* parent, const juce::String& title, const juce::String& message)
{
    showThemedDialog (parent, title, message, messageButtons(), nullptr);
}

} // namespace bopwellui

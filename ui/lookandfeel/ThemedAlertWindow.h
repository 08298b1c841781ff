#pragma once

#include "ui/lookandfeel/DialogLookAndFeel.h"

#include <functional>
#include <vector>

namespace bopwellui
{

// Every confirmation and message box of the app: an alert window on blush paper in the dialog
// look-and-feel, with ink text and outline.
class ThemedAlertWindow final : public juce::AlertWindow
{
public:
    ThemedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                       juce::Component* componentToCentreAround = nullptr);
    ~ThemedAlertWindow() override;

private:
    juce::SharedResourcePointer<DialogLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemedAlertWindow)
};

struct DialogButton
{
    juce::String text;
    int result = 0;
    juce::KeyPress key;
};

// Shows a themed dialog without an icon, centred over the parent (or the screen when it is null),
// modally; it deletes itself once dismissed, after onResult (when given) has heard the result of
// the button that closed it (0 for Escape).
ThemedAlertWindow& showThemedDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                                     const std::vector<DialogButton>& buttons, std::function<void (int)> onResult);

// A message's one button: "Close", which Escape presses too.
std::vector<DialogButton> messageButtons();

// A message the user can only acknowledge, with the message's button.
void showThemedMessage (juce::Component* parent, const juce::String& title, const juce::String& message);

} // namespace bopwellui

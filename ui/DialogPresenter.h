#pragma once

#include "ui/lookandfeel/ThemedAlertWindow.h"

#include <functional>
#include <vector>

// Where the editor's confirmations and message boxes go: themed alert windows in the app, a
// recorder in tests, which answers a dialog by calling its result back as a button would.
namespace bopwellui
{

using DialogPresenter = std::function<void (juce::Component* parent, const juce::String& title, const juce::String& message,
                                            const std::vector<DialogButton>& buttons, std::function<void (int)> onResult)>;

inline DialogPresenter themedDialogPresenter()
{
    return [] (juce::Component* parent, const juce::String& title, const juce::String& message, const std::vector<DialogButton>& buttons,
               std::function<void (int)> onResult) { showThemedDialog (parent, title, message, buttons, std::move (onResult)); };
}

} // namespace bopwellui

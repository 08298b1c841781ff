#include "ui/widgets/PressableKey.h"

#include "ui/widgets/DesignFrame.h"
#include "ui/widgets/FocusRing.h"

namespace bopwellui
{

PressableKey::PressableKey (const juce::String& name) : juce::Button (name) {}

void PressableKey::flash()
{
    flashing = true;
    repaint();
    startTimer (flashMs);
}

void PressableKey::timerCallback()
{
    stopTimer();
    flashing = false;
    repaint();
}

void PressableKey::setHeld (bool shouldBeHeld)
{
    if (held == shouldBeHeld)
        return;
    held = shouldBeHeld;
    repaint();
}

PressableKey::Face PressableKey::paintCap (juce::Graphics& g, const KeyCapColours& colours, juce::Point<float> designSize) const
{
    const auto unit = DesignFrame (getLocalBounds(), designSize.x, designSize.y).length (1.0f);
    return { drawKeyCap (g, getLocalBounds().toFloat(), colours, looksPressed(), unit), unit };
}

void PressableKey::focusGained (FocusChangeType cause)
{
    juce::Button::focusGained (cause);
    showFocusRing (focusShowsRing (cause));
}

void PressableKey::focusLost (FocusChangeType cause)
{
    juce::Button::focusLost (cause);
    showFocusRing (false);
}

void PressableKey::showFocusRing (bool shouldShow)
{
    focusRing = shouldShow;
    if (auto* parent = getParentComponent())
        parent->repaint();
}

} // namespace bopwellui

/*
 * Tracks three ways a key can look pressed: a real mouse press, a timed flash and a hold. The
 * combined look goes to drawKeyCap, scaled to the key's design size. flash and the timer work as a
 * pair: flash sets the flag and starts a 90 ms timer, and that timer's one tick clears the flag.
 */
#include "ui/widgets/PressableKey.h"

#include "ui/widgets/DesignFrame.h"

namespace bopwellui
{

PressableKey::PressableKey (const juce::String& name) : WithFocusRing<juce::Button> (name) {}

void PressableKey::flash()
{
    flashing = true;
    repaint();
    // A flash during a flash restarts the 90 ms.
    startTimer (flashMs);
}

void PressableKey::timerCallback()
{
    // The timer is stopped first, so each flash ends after a single tick.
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
    // One design unit in pixels, taken from the smaller of the two axis scales.
    const auto unit = DesignFrame (getLocalBounds(), designSize.x, designSize.y).length (1.0f);
    return { drawKeyCap (g, getLocalBounds().toFloat(), colours, looksPressed(), unit), unit };
}

} // namespace bopwellui

/*
 * Prepares sliders for the knobs' vertical drag and carries that drag from press to move.
 */
#include "ui/widgets/VerticalDrag.h"

namespace bopwellui
{

void setUpForVerticalDrag (juce::Slider& slider, double maximum, double step)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, maximum, step);
    slider.setWantsKeyboardFocus (true);
}

void VerticalDrag::press (juce::Slider& slider, const juce::MouseEvent& event)
{
    // A disabled control still hears the mouse; it must not move.
    if (! slider.isEnabled())
        return;
    slider.grabKeyboardFocus();
    start = Start { slider.getValue(), event.position.y };
}

void VerticalDrag::drag (juce::Slider& slider, const juce::MouseEvent& event) const
{
    // With no recorded press, moves do nothing; each move works from the press point, not the
    // previous move, so the value follows the total travel.
    if (start)
        slider.setValue (rule (start->value, start->pressY, event.position.y), juce::sendNotificationAsync);
}

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events and pictures of a widget that no window shows.
namespace widgetfixtures
{

// A left-button event at `position` for a press that began at `pressPosition`, both in the
// component's own coordinates.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> pressPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pressPosition,
             now,
             1,
             position != pressPosition };
}

// Presses at `from`, drags straight to `to` and releases there.
inline void dragFromTo (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    component.mouseDown (mouseAt (component, from, from));
    component.mouseDrag (mouseAt (component, to, from));
    component.mouseUp (mouseAt (component, to, from));
}

// The component and its children drawn over a plain background, at the component's size.
inline juce::Image paintOver (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

// A hand-drawn line goes over itself a second time, faintly; blending a colour over itself may
// round one step off, which no eye and no test should count as another colour.
inline bool sameInk (juce::Colour painted, juce::Colour expected)
{
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 1; };
    return close (painted.getRed(), expected.getRed()) && close (painted.getGreen(), expected.getGreen())
           && close (painted.getBlue(), expected.getBlue()) && close (painted.getAlpha(), expected.getAlpha());
}

} // namespace widgetfixtures

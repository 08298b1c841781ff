#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// A widget is drawn in its own design units and laid out at whatever scale the editor's canvas
// has; this maps the one onto the other so every shape and hit area keeps its proportions.
class DesignFrame
{
public:
    DesignFrame (juce::Rectangle<int> bounds, float designWidth, float designHeight) :
        scaleX (static_cast<float> (bounds.getWidth()) / designWidth), scaleY (static_cast<float> (bounds.getHeight()) / designHeight)
    {
    }

    juce::Point<float> point (float x, float y) const { return { x * scaleX, y * scaleY }; }
    juce::Rectangle<float> rect (float x, float y, float w, float h) const { return { x * scaleX, y * scaleY, w * scaleX, h * scaleY }; }

    // Radii, stroke widths and font heights: round things stay round when the box is not exact.
    float length (float units) const { return units * std::min (scaleX, scaleY); }

private:
    float scaleX;
    float scaleY;
};

} // namespace bopwellui

/*
 * Computes the uniform scale and the centring offset once, in the constructor. Both place and
 * transform apply that same mapping.
 */
#include "ui/DesignCanvas.h"

#include <algorithm>

namespace bopwellui
{

// For an area of 1080 × 474 with the default height, s = min(474/474, 1080/540) = 1. The offset is
// then ((1080 − 540)/2, 0) = (270, 0), so the canvas is centred horizontally.
DesignCanvas::DesignCanvas (juce::Rectangle<int> area, int designHeight) :
    s (std::min (static_cast<float> (area.getHeight()) / static_cast<float> (designHeight), static_cast<float> (area.getWidth()) / width)),
    offset (static_cast<float> (area.getX()) + (static_cast<float> (area.getWidth()) - width * s) / 2.0f,
            static_cast<float> (area.getY()) + (static_cast<float> (area.getHeight()) - static_cast<float> (designHeight) * s) / 2.0f)
{
}

// Position and size are each rounded on their own, so two adjacent rectangles may overlap or leave
// a gap of one pixel.
juce::Rectangle<int> DesignCanvas::place (juce::Rectangle<float> design) const
{
    return { juce::roundToInt (offset.x + design.getX() * s), juce::roundToInt (offset.y + design.getY() * s),
             juce::roundToInt (design.getWidth() * s), juce::roundToInt (design.getHeight() * s) };
}

// Scaling first and then translating maps a design point p to p × s + offset, the same mapping
// that place uses.
juce::AffineTransform DesignCanvas::transform() const { return juce::AffineTransform::scale (s).translated (offset); }

} // namespace bopwellui

/*
 * Strokes a path with a full pen, then again with a lighter, thinner, slightly displaced pen.
 */
#include "ui/widgets/Sketch.h"

namespace bopwellui
{

void strokeSketched (juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float thickness)
{
    const juce::PathStrokeType pen (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);
    g.strokePath (outline, pen);

    const auto bounds = outline.getBounds();
    // Turning about the path's own centre, then shifting right and up by a share of the thickness,
    // scales the offset with the pen.
    const auto slip = juce::AffineTransform::rotation (0.012f, bounds.getCentreX(), bounds.getCentreY())
                          .translated (thickness * 0.35f, -thickness * 0.25f);
    g.setColour (colour.withMultipliedAlpha (0.45f));
    g.strokePath (outline, juce::PathStrokeType (thickness * 0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), slip);
}

} // namespace bopwellui

/*
 * Draws a key cap from rounded rectangles: a body, a top face inset more at the front than at the
 * back so the front wall shows, and a sketched ink outline. Pressing moves the face down and
 * darkens it. shadedKeyCap derives the body colour from the top colour.
 */
#include "ui/widgets/KeyCap.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/Sketch.h"

namespace bopwellui
{

namespace
{
    constexpr float outlineWidth = 1.5f;
    constexpr float bodyCorner = 5.0f;
    constexpr float topCorner = 4.0f;
    constexpr float sideWall = 2.5f;
    constexpr float backWall = 1.5f;
    constexpr float frontWall = 5.0f;
    constexpr float sinkDepth = 2.0f;
    constexpr float pressedShade = 0.18f;
    constexpr float bodyShade = 0.3f;
} // namespace

KeyCapColours shadedKeyCap (juce::Colour top, juce::Colour legend)
{
    // The body is the top colour taken 30% of the way towards ink.
    return { top.interpolatedWith (palette::ink, bodyShade), top, legend };
}

juce::Rectangle<float> drawKeyCap (juce::Graphics& g, juce::Rectangle<float> bounds, const KeyCapColours& colours, bool pressed, float unit)
{
    // One unit in from the bounds leaves room for the half of the 1.5-unit outline that falls
    // outside the body.
    const auto body = bounds.reduced (unit);
    g.setColour (colours.body);
    g.fillRoundedRectangle (body, bodyCorner * unit);

    // A press trims 2 more units from the top and 2 fewer from the bottom, so the face moves down
    // without changing height: the back wall becomes 3.5 units and the front wall 3.
    const auto sink = pressed ? sinkDepth * unit : 0.0f;
    const auto top = body.withTrimmedLeft (sideWall * unit)
                         .withTrimmedRight (sideWall * unit)
                         .withTrimmedTop (backWall * unit + sink)
                         .withTrimmedBottom (frontWall * unit - sink);
    // A pressed face is shaded 18% towards ink.
    g.setColour (pressed ? colours.top.interpolatedWith (palette::ink, pressedShade) : colours.top);
    g.fillRoundedRectangle (top, topCorner * unit);
    g.setColour (palette::ink.withAlpha (0.55f));
    g.drawRoundedRectangle (top, topCorner * unit, unit);

    juce::Path outline;
    outline.addRoundedRectangle (body, bodyCorner * unit);
    strokeSketched (g, outline, palette::ink, outlineWidth * unit);
    // Callers draw the legend inside this face.
    return top;
}

} // namespace bopwellui

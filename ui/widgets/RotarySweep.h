#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// Knob and dial share one sweep: three quarters of a turn, from 135° left of straight up to 135°
// right of it, leaving the gap at the bottom for the value label. Angles run clockwise from
// straight up, as juce::Path arcs and Point::getPointOnCircumference take them.
inline float sweepAngle (double fraction)
{
    constexpr float sweep = juce::MathConstants<float>::pi * 1.5f;
    return static_cast<float> (juce::jlimit (0.0, 1.0, fraction)) * sweep - sweep / 2.0f;
}

// Ten steps of scale around the sweep, in the current colour: the two ends and the middle reach
// out to `majorOuter`, the others to `minorOuter`.
void drawSweepTicks (juce::Graphics& g, juce::Point<float> centre, float inner, float minorOuter, float majorOuter, float width);

} // namespace bopwellui

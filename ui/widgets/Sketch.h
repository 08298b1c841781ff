#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// Outlines look drawn by hand when a second, lighter pass of the pen lands a little off the first.
void strokeSketched (juce::Graphics& g, const juce::Path& outline, juce::Colour colour, float thickness);

} // namespace bopwellui

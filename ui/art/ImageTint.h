#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// The image in one colour: every pixel takes the colour and keeps its own transparency.
juce::Image tintedKeepingAlpha (const juce::Image& source, juce::Colour colour);

} // namespace bopwellui

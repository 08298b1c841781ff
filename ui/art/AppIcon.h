#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// The app's icon, size by size pixels: the header's burst on a rounded paper tile, the same art
// for the launcher, the file manager and the window.
juce::Image appIcon (int size);

} // namespace bopwellui

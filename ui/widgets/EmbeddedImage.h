#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// One of the images built into the app, decoded once and shared through JUCE's image cache; an
// invalid image when the name is unknown, so a widget draws without it rather than failing.
juce::Image embeddedImage (const char* resourceName);

} // namespace bopwellui

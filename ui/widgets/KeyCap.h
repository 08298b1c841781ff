#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

struct KeyCapColours
{
    juce::Colour body;   // the sides and the front the key stands on
    juce::Colour top;    // the face the finger lands on
    juce::Colour legend; // symbol or text on the face
};

// The usual key: its body is the top face in shadow.
KeyCapColours shadedKeyCap (juce::Colour top, juce::Colour legend);

// A keyboard key seen from the front: a body with an ink outline and a lighter top face that sinks
// and darkens while pressed. `unit` is the length of one design unit at the current scale. Returns
// the top face, where the legend goes.
juce::Rectangle<float> drawKeyCap (juce::Graphics& g, juce::Rectangle<float> bounds, const KeyCapColours& colours, bool pressed,
                                   float unit);

} // namespace bopwellui

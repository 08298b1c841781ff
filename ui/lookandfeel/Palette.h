#pragma once

#include <juce_graphics/juce_graphics.h>

// The crayon colours every screen draws with.
namespace bopwellui::palette
{

inline const juce::Colour window { 0xff191d20 }; // main window background
inline const juce::Colour paper { 0xfff2ede3 };  // cream paper, light text on dark
inline const juce::Colour blush { 0xffecd7de };  // dialog and alert background
inline const juce::Colour sky { 0xffb1d4e9 };    // button faces, highlights
inline const juce::Colour blue { 0xff4f96e6 };   // accents, focus rings, "on" states
inline const juce::Colour ink { 0xff24354c };    // text and outlines
inline const juce::Colour rose { 0xffd3a2b8 };   // button focus ring, drop box ring

// Key caps: Power is two blues, its top lighter; Stop and Options have their own.
inline const juce::Colour powerKeyTop { 0xff6c8ed7 };
inline const juce::Colour powerKey { 0xff4c6397 };
inline const juce::Colour optionsKey { 0xffa5979b };
inline const juce::Colour stopKey { 0xff7c94a3 };

// Decoration of the character and collage art; pink also marks the detection threshold.
inline const juce::Colour periwinkle { 0xff98acd7 };
inline const juce::Colour pink { 0xffe5b1cb };
inline const juce::Colour mustard { 0xfff2c14e };

} // namespace bopwellui::palette

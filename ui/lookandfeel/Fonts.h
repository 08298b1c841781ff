#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// The two faces the design is drawn in. Neither ships with Linux, so both fall back to the
// system's default faces.
enum class FontFace
{
    handwritten, // everything the look-and-feel hands out
    monospaced,  // the hit and residual readouts
};

struct FontChoice
{
    juce::String typefaceName;
    float height = 0.0f;
    bool bold = false;

    bool operator== (const FontChoice&) const = default;
};

// The handwritten face draws small for its nominal size, so it is asked for at 1.4 × the requested
// height; the monospaced face at the height as requested. When the system resolves the face to a
// typeface of another name (none at all on Linux), the default sans-serif or monospaced typeface
// takes its place at the same height and style, so no text goes missing.
FontChoice chooseFont (FontFace face, float requestedHeight, bool bold, const juce::String& resolvedTypefaceName);

// The font to draw with on this system: asks it which typeface the face resolves to.
juce::Font makeFont (FontFace face, float requestedHeight, bool bold);

// The text as this font can draw it: a character its typeface lacks, which would draw as an empty
// box, gives way to a plain look-alike where there is one (the full-width plus to "+").
juce::String drawableText (const juce::String& text, const juce::Font& font);

} // namespace bopwellui

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bopwellui
{

// The two faces the design is drawn in. Neither ships with Linux: the handwritten one is stood in
// for by a free handwritten face embedded in the app, the monospaced one by the system's default.
enum class FontFace
{
    handwritten, // everything the look-and-feel hands out
    monospaced,  // the hit and residual readouts
};

// Where the chosen typeface comes from: the system, by name, or the face embedded in the app.
enum class FontSource
{
    system,
    embedded,
};

struct FontChoice
{
    juce::String typefaceName;
    float height = 0.0f;
    bool bold = false;
    FontSource source = FontSource::system;

    bool operator== (const FontChoice&) const = default;
};

// Which face draws, in order of preference:
// - the designed face, when the system resolves its name to it (resolvedTypefaceName);
// - for handwritten text, the embedded stand-in, when it loaded (embeddedTypefaceName, empty when
//   it did not), at the height that gives it the designed face's proportions;
// - the default sans-serif or monospaced typeface, at the same height and style, so no text goes
//   missing.
// The designed handwritten face draws small for its nominal size, so it, and the default sans-serif
// that takes its place, are asked for at 1.4 × the requested height; the monospaced face at the
// height as requested.
FontChoice chooseFont (FontFace face, float requestedHeight, bool bold, const juce::String& resolvedTypefaceName,
                       const juce::String& embeddedTypefaceName);

// The font to draw with on this system: asks it which typeface the face resolves to, and falls
// back to the embedded handwritten face (Bold for bold requests) before the default faces.
juce::Font makeFont (FontFace face, float requestedHeight, bool bold);

// The text as this font can draw it: a character its typeface lacks, which would draw as an empty
// box, gives way to a plain look-alike where there is one (the full-width plus to "+").
juce::String drawableText (const juce::String& text, const juce::Font& font);

// The font to draw the text in: this one, or the default sans-serif at its height and style where
// its typeface lacks a character that has no look-alike (the handwritten face has no check mark).
juce::Font fontThatDraws (const juce::String& text, const juce::Font& font);

} // namespace bopwellui

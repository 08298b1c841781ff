#include "ui/lookandfeel/Fonts.h"

namespace bopwellui
{

namespace
{
    constexpr float handwrittenScale = 1.4f;

    juce::String designedTypeface (FontFace face)
    {
        return face == FontFace::handwritten ? "Chalkboard SE" : "Menlo";
    }

    juce::String defaultTypeface (FontFace face)
    {
        return face == FontFace::handwritten ? juce::Font::getDefaultSansSerifFontName() : juce::Font::getDefaultMonospacedFontName();
    }

    struct LookAlike
    {
        juce::juce_wchar character;
        juce::juce_wchar plain;
    };
    constexpr LookAlike lookAlikes[] = { { 0xff0b, '+' } };

    juce::String glyphOutline (juce::Typeface& typeface, juce::juce_wchar character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
        juce::Path outline;
        if (! glyphs.isEmpty())
            typeface.getOutlineForGlyph (glyphs.getFirst(), outline);
        return outline.toString();
    }

    // A typeface without a character hands out its "missing" glyph for it: the one it gives a
    // code point no typeface has.
    bool typefaceLacks (juce::Typeface& typeface, juce::juce_wchar character)
    {
        constexpr juce::juce_wchar unassigned = 0x10fffd; // private use, never in a system face
        return glyphOutline (typeface, character) == glyphOutline (typeface, unassigned);
    }

    juce::Font fontFor (const FontChoice& choice)
    {
        return { choice.typefaceName, choice.height, choice.bold ? juce::Font::bold : juce::Font::plain };
    }
} // namespace

FontChoice chooseFont (FontFace face, float requestedHeight, bool bold, const juce::String& resolvedTypefaceName)
{
    const auto height = face == FontFace::handwritten ? requestedHeight * handwrittenScale : requestedHeight;
    const auto designed = designedTypeface (face);
    return { resolvedTypefaceName == designed ? designed : defaultTypeface (face), height, bold };
}

juce::Font makeFont (FontFace face, float requestedHeight, bool bold)
{
    const auto wanted = fontFor ({ designedTypeface (face), requestedHeight, bold });
    return fontFor (chooseFont (face, requestedHeight, bold, wanted.getTypefacePtr()->getName()));
}

juce::String drawableText (const juce::String& text, const juce::Font& font)
{
    auto drawable = text;
    for (const auto& lookAlike : lookAlikes)
        if (drawable.containsChar (lookAlike.character) && typefaceLacks (*font.getTypefacePtr(), lookAlike.character))
            drawable = drawable.replaceCharacter (lookAlike.character, lookAlike.plain);
    return drawable;
}

} // namespace bopwellui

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

} // namespace bopwellui

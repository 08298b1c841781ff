#include "ui/lookandfeel/Fonts.h"

#include "BopwellAssets.h"

namespace bopwellui
{

namespace
{
    // The designed handwritten face draws small for its nominal size; DejaVu Sans, Debian's default
    // sans-serif, takes its place at the same scale where neither it nor the embedded face can be had.
    constexpr float handwrittenScale = 1.4f;
    // The embedded face is narrower than DejaVu Sans: at the same height "Default Calibration"
    // (11.5, bold) is 76 % as wide, its capitals 95 % as tall. Its height is set by the longest
    // caption, the curve's "Velocity sensitivity - X: input force Y: output level" (11): 273 px at
    // 1.2 × the height, which its 210-pixel label squeezes to fit at 0.77, above the 0.7 it allows
    // (at 1.4 it would not fit and be cut short). At 1.2 the calibrate key's caption takes 97 of
    // its 147 px and the help line "Play: press 1 to 9 (soft to firm) or click here" (16) 316 of
    // 492, and its capitals are 81 % the size of DejaVu Sans's at 1.4 ×.
    constexpr float embeddedHandwrittenScale = 1.2f;

    float designedScale (FontFace face) { return face == FontFace::handwritten ? handwrittenScale : 1.0f; }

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

    // Null when the resource is missing or FreeType cannot read it, so that text falls back to the
    // default face rather than to a typeface without glyphs.
    juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
    {
        int size = 0;
        const auto* data = BopwellAssets::getNamedResource (resourceName, size);
        if (data == nullptr || size <= 0)
            return nullptr;
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
        return typeface != nullptr && typeface->getName().isNotEmpty() ? typeface : nullptr;
    }

    // Loaded once, on first use from whichever thread paints first; the typefaces are shared by
    // every font made from them.
    juce::Typeface::Ptr embeddedHandwritten (bool bold)
    {
        struct Faces
        {
            juce::Typeface::Ptr regular, bold;
        };
        static const Faces faces { embeddedTypeface ("ComicNeueRegular_otf"), embeddedTypeface ("ComicNeueBold_otf") };
        return bold ? faces.bold : faces.regular;
    }
} // namespace

FontChoice chooseFont (FontFace face, float requestedHeight, bool bold, const juce::String& resolvedTypefaceName,
                       const juce::String& embeddedTypefaceName)
{
    const auto designed = designedTypeface (face);
    if (resolvedTypefaceName == designed)
        return { designed, requestedHeight * designedScale (face), bold, FontSource::system };
    // The readouts' columns need a monospaced face, so only handwritten text takes the stand-in.
    if (face == FontFace::handwritten && embeddedTypefaceName.isNotEmpty())
        return { embeddedTypefaceName, requestedHeight * embeddedHandwrittenScale, bold, FontSource::embedded };
    return { defaultTypeface (face), requestedHeight * designedScale (face), bold, FontSource::system };
}

juce::Font makeFont (FontFace face, float requestedHeight, bool bold)
{
    const auto wanted = fontFor ({ designedTypeface (face), requestedHeight, bold });
    const auto standIn = face == FontFace::handwritten ? embeddedHandwritten (bold) : nullptr;
    const auto choice = chooseFont (face, requestedHeight, bold, wanted.getTypefacePtr()->getName(),
                                    standIn != nullptr ? standIn->getName() : juce::String());
    // A font made from the typeface itself keeps it through height and stretch changes; asked for by
    // name it would be looked up among the system's faces, where the embedded one is not.
    return choice.source == FontSource::embedded ? juce::Font (standIn).withHeight (choice.height) : fontFor (choice);
}

juce::String drawableText (const juce::String& text, const juce::Font& font)
{
    auto drawable = text;
    for (const auto& lookAlike : lookAlikes)
        if (drawable.containsChar (lookAlike.character) && typefaceLacks (*font.getTypefacePtr(), lookAlike.character))
            drawable = drawable.replaceCharacter (lookAlike.character, lookAlike.plain);
    return drawable;
}

juce::Font fontThatDraws (const juce::String& text, const juce::Font& font)
{
    for (const auto character : text)
        if (character > 0x7f && typefaceLacks (*font.getTypefacePtr(), character))
            return { juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags() };
    return font;
}

} // namespace bopwellui

#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

using namespace bopwellui;

TEST (Fonts, TheDesignedFaceIsKeptOnlyWhenTheSystemHasIt)
{
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const auto mono = juce::Font::getDefaultMonospacedFontName();
    struct Case
    {
        const char* what;
        FontFace face;
        float height;
        bool bold;
        const char* resolved;
        FontChoice expected;
    };
    const Case cases[] = {
        { "handwritten, found: 1.4 x the height", FontFace::handwritten, 12.0f, false, "Chalkboard SE", { "Chalkboard SE", 16.8f, false } },
        { "handwritten, bold kept", FontFace::handwritten, 17.0f, true, "Chalkboard SE", { "Chalkboard SE", 23.8f, true } },
        { "handwritten, another face: default sans-serif, same size and style", FontFace::handwritten, 11.5f, true, "DejaVu Sans", { sans, 16.1f, true } },
        { "handwritten, no face at all", FontFace::handwritten, 10.5f, false, "", { sans, 14.7f, false } },
        { "monospaced, found: the height as asked", FontFace::monospaced, 11.0f, false, "Menlo", { "Menlo", 11.0f, false } },
        { "monospaced, missing: default monospaced", FontFace::monospaced, 11.0f, false, "", { mono, 11.0f, false } },
    };
    for (const auto& c : cases)
    {
        const auto choice = chooseFont (c.face, c.height, c.bold, c.resolved);
        EXPECT_EQ (choice.typefaceName, c.expected.typefaceName) << c.what;
        EXPECT_FLOAT_EQ (choice.height, c.expected.height) << c.what;
        EXPECT_EQ (choice.bold, c.expected.bold) << c.what;
    }
}

TEST (Fonts, WithoutTheDesignedFacesTextFallsBackToTheDefaultFaces)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    if (installed.contains ("Chalkboard SE") || installed.contains ("Menlo"))
        GTEST_SKIP() << "this system has the designed faces";

    const auto handwritten = makeFont (FontFace::handwritten, 10.0f, true);
    EXPECT_EQ (handwritten.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (handwritten.getHeight(), 14.0f);
    EXPECT_TRUE (handwritten.isBold());

    const auto monospaced = makeFont (FontFace::monospaced, 11.0f, false);
    EXPECT_EQ (monospaced.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (monospaced.getHeight(), 11.0f);
    EXPECT_FALSE (monospaced.isBold());
}

TEST (Fonts, ACharacterTheFaceLacksGivesWayToItsPlainLookAlike)
{
    // DejaVu Sans, Debian's default face, has no full-width forms: the menu's "＋" drew as a box.
    if (! juce::Font::findAllTypefaceNames().contains ("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const juce::Font dejaVu ("DejaVu Sans", 14.0f, juce::Font::plain);
    const auto fullWidthPlus = juce::String::fromUTF8 ("\xef\xbc\x8b");
    EXPECT_EQ (drawableText (fullWidthPlus, dejaVu), "+");
    EXPECT_EQ (drawableText ("Load " + fullWidthPlus + " now", dejaVu), "Load + now");

    const auto drawnAsIs = juce::String::fromUTF8 ("Chocolate \xe2\x9c\x93 Load Sample Pack\xe2\x80\xa6"); // ✓ and … it has
    EXPECT_EQ (drawableText (drawnAsIs, dejaVu), drawnAsIs);
}

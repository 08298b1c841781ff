/*
 * Checks how the look and feel picks fonts. chooseFont is tested as a pure rule over a face kind,
 * height, boldness, the name the system resolved and the embedded face's name. makeFont,
 * drawableText and fontThatDraws are tested against the machine's real fonts. The tests that
 * expect the embedded face skip themselves when a designed face is installed. Together they pin
 * the height scaling, the fall-back order from designed face to embedded face to the JUCE default,
 * and how characters a face cannot draw are replaced.
 */
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

using namespace bopwellui;

TEST (Fonts, TheDesignedFaceFirstThenTheEmbeddedHandwrittenFaceThenTheDefault)
{
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    const auto mono = juce::Font::getDefaultMonospacedFontName();
    constexpr auto system = FontSource::system;
    constexpr auto embedded = FontSource::embedded;
    struct Case
    {
        const char* what;
        FontFace face;
        float height;
        bool bold;
        // The name the system resolved the requested face to; rows leave it empty for no face at
        // all, as they do the embedded name for no embedded face.
        const char* resolved;
        const char* embeddedName;
        FontChoice expected;
    };
    const Case cases[] = {
        { "handwritten, designed found: 1.4 x the height", FontFace::handwritten, 12.0f, false, "Chalkboard SE", "Comic Neue", { "Chalkboard SE", 16.8f, false, system } },
        { "handwritten, designed found, bold kept", FontFace::handwritten, 17.0f, true, "Chalkboard SE", "", { "Chalkboard SE", 23.8f, true, system } },
        { "handwritten, another face: the embedded one at 1.2 x", FontFace::handwritten, 11.5f, false, "DejaVu Sans", "Comic Neue", { "Comic Neue", 13.8f, false, embedded } },
        { "handwritten, no face at all: the embedded one, bold kept", FontFace::handwritten, 10.0f, true, "", "Comic Neue", { "Comic Neue", 12.0f, true, embedded } },
        { "handwritten, neither: default sans-serif, 1.4 x, style kept", FontFace::handwritten, 11.5f, true, "DejaVu Sans", "", { sans, 16.1f, true, system } },
        { "handwritten, nothing at all", FontFace::handwritten, 10.5f, false, "", "", { sans, 14.7f, false, system } },
        { "monospaced, found: the height as asked", FontFace::monospaced, 11.0f, false, "Menlo", "", { "Menlo", 11.0f, false, system } },
        { "monospaced, found, bold kept over an embedded face", FontFace::monospaced, 11.0f, true, "Menlo", "Comic Neue", { "Menlo", 11.0f, true, system } },
        { "monospaced, missing: default monospaced, never the handwritten stand-in", FontFace::monospaced, 11.0f, false, "DejaVu Sans Mono", "Comic Neue", { mono, 11.0f, false, system } },
        { "monospaced, missing, bold", FontFace::monospaced, 12.0f, true, "", "", { mono, 12.0f, true, system } },
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, so a height such as 12 × 1.4 computed
    // in float still matches the literal 16.8.
    for (const auto& c : cases)
    {
        const auto choice = chooseFont (c.face, c.height, c.bold, c.resolved, c.embeddedName);
        EXPECT_EQ (choice.typefaceName, c.expected.typefaceName) << c.what;
        EXPECT_FLOAT_EQ (choice.height, c.expected.height) << c.what;
        EXPECT_EQ (choice.bold, c.expected.bold) << c.what;
        EXPECT_EQ (choice.source, c.expected.source) << c.what;
    }
}

namespace
{
// True when either designed face is installed. The embedded-face tests skip then, because
// chooseFont takes a designed face whenever the system resolves to it.
bool hasDesignedFaces()
{
    const auto installed = juce::Font::findAllTypefaceNames();
    return installed.contains ("Chalkboard SE") || installed.contains ("Menlo");
}
} // namespace

// Without the designed faces, a handwritten request at 10 comes back as the embedded face at 12
// (the 1.2 factor), in the Regular or Bold style that matches the request. A monospaced request
// keeps 11 and the JUCE default monospaced name.
TEST (Fonts, WithoutTheDesignedFacesHandwrittenTextIsTheEmbeddedFaceAndReadoutsTheDefaultMonospaced)
{
    if (hasDesignedFaces())
        GTEST_SKIP() << "this system has the designed faces";

    struct Case
    {
        bool bold;
        const char* style;
    };
    for (const auto& c : { Case { false, "Regular" }, Case { true, "Bold" } })
    {
        const auto handwritten = makeFont (FontFace::handwritten, 10.0f, c.bold);
        EXPECT_EQ (handwritten.getTypefaceName(), "Comic Neue") << c.style;
        EXPECT_EQ (handwritten.getTypefacePtr()->getStyle(), c.style);
        EXPECT_FLOAT_EQ (handwritten.getHeight(), 12.0f) << c.style;
        EXPECT_EQ (handwritten.isBold(), c.bold) << c.style;
        // Every font of a style draws with the one typeface loaded from the app's own data, which
        // survives the stretch and size changes the widgets make, and draws real letters.
        const auto stretched = makeFont (FontFace::handwritten, 16.0f, c.bold).withHorizontalScale (1.008f).withHeight (30.0f);
        EXPECT_EQ (stretched.getTypefacePtr(), handwritten.getTypefacePtr()) << c.style;
        // A font built from the same name through the system's own lookup must hold a different
        // typeface object, which shows makeFont uses its loaded copy.
        EXPECT_NE (handwritten.getTypefacePtr(), juce::Font ("Comic Neue", 10.0f, c.bold ? juce::Font::bold : juce::Font::plain).getTypefacePtr())
            << c.style << ": not whatever the system's fonts hold under that name";
        EXPECT_GT (stretched.getStringWidthFloat ("Default Calibration"), 0.0f) << c.style;
    }

    const auto monospaced = makeFont (FontFace::monospaced, 11.0f, false);
    EXPECT_EQ (monospaced.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (monospaced.getHeight(), 11.0f);
    EXPECT_FALSE (monospaced.isBold());
}

// Each caption is measured in the embedded face at its drawn height, boldness and stretch, then
// multiplied by the narrowest squeeze applied there, and must fit its room. The label passes with
// any width up to 210 / 0.7 = 300.
TEST (Fonts, TheEmbeddedFaceKeepsKeyCaptionsAndTheHelpLineWithinTheirDesignWidths)
{
    if (hasDesignedFaces())
        GTEST_SKIP() << "this system has the designed faces";

    // Room in design pixels, and the narrowest squeeze the text is drawn with there.
    struct Case
    {
        const char* text;
        float height;
        bool bold;
        float stretch;
        float room;
        float squeeze;
    };
    const Case cases[] = {
        { "Default Calibration", 11.5f, true, 1.008f, 147.0f, 1.0f },                                  // the calibrate key's face
        { "Retry Sensor", 11.5f, true, 1.008f, 103.0f, 1.0f },                                         // the retry key's face
        { "Play: press 1 to 9 (soft to firm) or click here", 16.0f, false, 1.008f, 492.0f, 1.0f },    // the help line
        { "Velocity sensitivity   -   X: input force      Y: output level", 11.0f, false, 1.0f, 210.0f, 0.7f }, // a label
    };
    for (const auto& c : cases)
    {
        const auto font = makeFont (FontFace::handwritten, c.height, c.bold).withHorizontalScale (c.stretch);
        EXPECT_LE (font.getStringWidthFloat (c.text) * c.squeeze, c.room) << c.text;
    }
}

// drawableText swaps a character the face lacks for its plain equivalent, alone or inside longer
// text, and leaves characters the face has exactly as they were.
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

TEST (Fonts, TheEmbeddedFaceDrawsTheFullWidthPlusAsAPlainOne)
{
    // The embedded face has no full-width forms either; its "+" is there.
    if (hasDesignedFaces())
        GTEST_SKIP() << "this system has the designed faces";
    const auto font = makeFont (FontFace::handwritten, 11.0f, false);
    EXPECT_EQ (drawableText ("Load " + juce::String::fromUTF8 ("\xef\xbc\x8b") + " now", font), "Load + now");
}

TEST (Fonts, TextTheEmbeddedFaceCannotDrawFallsToTheSansSerifFace)
{
    // The pack menu marks the pack in use with a check mark, which the handwritten face lacks.
    if (hasDesignedFaces())
        GTEST_SKIP() << "this system has the designed faces";
    const auto font = makeFont (FontFace::handwritten, 11.0f, true);
    // Only the typeface changes: the check mark falls to the default sans-serif while height and
    // boldness carry over. Text the embedded face can draw keeps the very same typeface object.
    const auto checked = fontThatDraws (juce::String::fromUTF8 ("\xe2\x9c\x93"), font);
    EXPECT_EQ (checked.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (checked.getHeight(), font.getHeight());
    EXPECT_TRUE (checked.isBold());
    EXPECT_EQ (fontThatDraws ("Chocolate", font).getTypefacePtr(), font.getTypefacePtr());
}

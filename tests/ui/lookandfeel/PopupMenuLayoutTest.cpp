/*
 * Tests the pure geometry of the themed popup menu. menuScale derives a scale from the anchor's
 * height, menuContentWidth and menuContentHeight size the content at design size, menuBoundsBelow
 * places and scales it under the anchor, menuRowBounds lays out its rows, and menuKeptOnDisplay
 * moves it back onto the screen. The fixed-pitch measure below replaces real font metrics, so
 * every expected width is plain arithmetic.
 */
#include "ui/lookandfeel/PopupMenuLayout.h"

#include <gtest/gtest.h>

using namespace bopwellui;

namespace
{
// Every plain character 5 units wide, every bold one 6.
float fixedPitch (const juce::String& text, bool bold) { return (float)text.length() * (bold ? 6.0f : 5.0f); }

PopupMenuItem item (juce::String text)
{
    PopupMenuItem made;
    made.text = std::move (text);
    return made;
}
} // namespace

// The scale is anchorHeight / designHeight with a floor of 0.5: 10 / 33 would be about 0.3 but
// gives 0.5, while 44 / 33 is kept as it is.
TEST (PopupMenuLayout, ScaleFollowsTheAnchorButNeverDropsBelowHalf)
{
    struct Case
    {
        int anchorHeight;
        int designHeight;
        float scale;
    };
    const Case cases[] = {
        { 33, 33, 1.0f }, { 66, 33, 2.0f }, { 37, 37, 1.0f }, { 16, 32, 0.5f }, { 10, 33, 0.5f }, { 44, 33, 44.0f / 33.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (menuScale (c.anchorHeight, c.designHeight), c.scale) << c.anchorHeight << " / " << c.designHeight;
}

// The expected widths show each row costing 28 (8 + 12 + 8) plus its text; 30 plain characters
// give 28 + 150 = 178. Bold text is measured at 6 a character (28 + 36 = 64), and right text adds
// a 6 gap plus its width. A section header adds 14, the indent adds as given, and separators add
// nothing however long their text.
TEST (PopupMenuLayout, WidthFitsTheWidestRowOrTheMinimum)
{
    auto bold = item ("Volume");
    bold.bold = true;
    auto withRightText = item ("Cooldown");
    withRightText.rightText = "120 ms";
    auto header = item ("Packs");
    header.sectionHeader = true;
    auto indented = item ("Bongos");
    indented.indent = 12;
    auto longSeparator = item (juce::String::repeatedString ("-", 100));
    longSeparator.separator = true;

    struct Case
    {
        const char* what;
        std::vector<PopupMenuItem> items;
        int minimumWidth;
        int width;
    };
    const Case cases[] = {
        { "short items: the minimum", { item ("Help") }, 156, 156 },
        { "plain: 8 + 12 + 8 + text", { item (juce::String::repeatedString ("x", 30)) }, 100, 178 },
        { "bold text measured bold", { bold }, 0, 64 },
        { "right text after a 6 gap", { withRightText }, 0, 28 + 40 + 6 + 30 },
        { "header arrow takes 14", { header }, 0, 28 + 25 + 14 },
        { "indent added", { indented }, 0, 12 + 28 + 30 },
        { "separators take no width", { longSeparator }, 20, 20 },
        { "the widest row wins", { item ("Help"), withRightText, header }, 0, 104 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (menuContentWidth (c.items, c.minimumWidth, fixedPitch), c.width) << c.what;
}

TEST (PopupMenuLayout, WidthIsRoundedUp)
{
    // A width of 10.2 for any text makes the row 28 + 10.2 = 38.2, which must round up to 39, not
    // to the nearer 38.
    const auto fractional = [] (const juce::String&, bool) { return 10.2f; };
    EXPECT_EQ (menuContentWidth ({ item ("a") }, 0, fractional), 39);
}

// An empty menu is 12 high, the insets above and below. An item without its own rowHeight adds 24,
// and an explicit rowHeight is used as given.
TEST (PopupMenuLayout, HeightIsTheRowsAndTheInsets)
{
    auto separator = item ({});
    separator.separator = true;
    separator.rowHeight = 10;
    auto tall = item ("Tall");
    tall.rowHeight = 30;
    EXPECT_EQ (menuContentHeight ({}), 12);
    EXPECT_EQ (menuContentHeight ({ item ("a"), separator, tall }), 12 + 24 + 10 + 30);
}

// The menu sits a gap below the anchor's bottom, with gap and size both scaled. At 1.5 that gives
// 233 + 8 × 1.5 = 245, and 156 × 101 becomes 234 × 151.5, drawn as 152.
TEST (PopupMenuLayout, SitsBelowTheAnchorAtItsScale)
{
    const juce::Rectangle<int> anchor (300, 200, 80, 33);
    EXPECT_EQ (menuBoundsBelow (anchor, 1.0f, 156, 100, 6), juce::Rectangle<int> (300, 239, 156, 100));
    EXPECT_EQ (menuBoundsBelow (anchor, 1.5f, 156, 101, 8), juce::Rectangle<int> (300, 245, 234, 152));
    EXPECT_EQ (menuBoundsBelow (anchor, 0.5f, 200, 62, 6), juce::Rectangle<int> (300, 236, 100, 31));
}

// Rows start at the scaled 6-pixel inset, span the width minus both insets, and stack with no
// gaps. At 1.5 the inset is 9, the width 234 − 18 = 216, and row heights 24, 10 and 24 become 36,
// 15 and 36.
TEST (PopupMenuLayout, RowsStackFromTheTopInsideTheInset)
{
    auto separator = item ({});
    separator.separator = true;
    separator.rowHeight = 10;
    const std::vector<PopupMenuItem> items { item ("a"), separator, item ("b") };

    EXPECT_EQ (menuRowBounds (items, 1.0f, 156),
               (std::vector<juce::Rectangle<int>> { { 6, 6, 144, 24 }, { 6, 30, 144, 10 }, { 6, 40, 144, 24 } }));
    EXPECT_EQ (menuRowBounds (items, 1.5f, 234),
               (std::vector<juce::Rectangle<int>> { { 9, 9, 216, 36 }, { 9, 45, 216, 15 }, { 9, 60, 216, 36 } }));
}

// A menu that fits below stays put. If not, it flips above when there is more room there, ending a
// gap above the anchor (600 − 8 − 300 = 292). If it fits neither way it takes the whole display
// height, and past the right edge it slides left until its right side meets the display's (1280 −
// 156 = 1124).
TEST (PopupMenuLayout, AMenuStaysOnItsDisplay)
{
    const juce::Rectangle<int> display (0, 0, 1280, 800);
    const juce::Rectangle<int> anchor (300, 200, 196, 37);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> anchor;
        juce::Rectangle<int> below;
        juce::Rectangle<int> expected;
    };
    const Case cases[] {
        { "fits below", anchor, { 300, 245, 200, 300 }, { 300, 245, 200, 300 } },
        { "too long below, more room above", { 300, 600, 196, 37 }, { 300, 645, 200, 300 }, { 300, 292, 200, 300 } },
        { "too long either way: as much as fits", { 300, 300, 196, 37 }, { 300, 345, 200, 900 }, { 300, 0, 200, 800 } },
        { "off the right edge", { 1200, 200, 30, 33 }, { 1200, 239, 156, 100 }, { 1124, 239, 156, 100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (menuKeptOnDisplay (c.below, c.anchor, display), c.expected) << c.what;
}

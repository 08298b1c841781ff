/*
 * Tests for BopwellPopupMenu in two settings. PaintedMenu builds the rows off screen for pixel
 * checks. OpenMenu shows the menu on the desktop below a button in a window and records onSelect
 * and onDismiss calls, in order, in `events`; it needs a display. menuLostTheForeground is also
 * tested on its own with plain components.
 */
#include "ui/lookandfeel/BopwellPopupMenu.h"

#include "support/MessageLoop.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace palette = bopwellui::palette;
using bopwell::test::paintedImage;
using bopwell::test::pixelIs;

namespace
{
BopwellPopupMenu::Item menuItem (int id, juce::String text)
{
    BopwellPopupMenu::Item item;
    item.id = id;
    item.text = std::move (text);
    return item;
}

// Rows at scale 1 start at y 6: 24 high, the separator 10.
std::vector<BopwellPopupMenu::Item> sampleItems()
{
    auto selected = menuItem (1, "Bongos");
    selected.selected = true;
    auto accented = menuItem (2, "Congas");
    accented.accent = true;
    auto plain = menuItem (3, "Tabla");
    // A separator carries no id or text and is given a 10-unit row instead of the usual 24.
    auto separator = menuItem (0, {});
    separator.separator = true;
    separator.rowHeight = 10;
    auto disabled = menuItem (5, "Darbuka");
    disabled.enabled = false;
    auto header = menuItem (7, "More packs");
    header.sectionHeader = true;
    // A header that reports a click but keeps the menu open (see
    // ClickingASectionHeaderReportsItButStaysOpen).
    header.closesMenu = false;
    return { selected, accented, plain, separator, disabled, header };
}

// From rows starting at 6 and 24 high: the selected row spans 6–30 (centre 18), the accented row
// 30–54 (centre 42), and the plain row 54–78 (centre 66). The separator spans 78–88, with its line
// sampled at 82.
constexpr int selectedRowY = 18, accentedRowY = 42, plainRowY = 66, separatorLineY = 82;
// Directly after the 10-unit separator: 78 + 10.
constexpr int disabledRowTop = 88;
// Sampling here reads a row's background, never its text.
constexpr int rowFreeX = 170; // right of every text

// The darkest red channel in a row's text band: how dark its text gets.
int darkestRed (const juce::Image& image, int rowTop)
{
    // Starts at full red, so a band with no text returns 255. The scan covers x 14–119 across the
    // row's 24 lines.
    auto darkest = 255;
    for (int y = rowTop; y < rowTop + 24; ++y)
        for (int x = 14; x < 120; ++x)
            darkest = juce::jmin (darkest, (int)image.getPixelAt (x, y).getRed());
    return darkest;
}

struct PaintedMenu : ::testing::Test
{
    PaintedMenu()
    {
        menu.setItems (sampleItems());
        // Rows exist only after rebuildRows, and getRow depends on them. The height comes from
        // menuContentHeight, so the rows fill the menu exactly.
        menu.rebuildRows();
        menu.setSize (200, bopwellui::menuContentHeight (sampleItems()));
    }

    BopwellPopupMenu menu;
};

// The options key in a window of the editor's size, its menu open below it.
struct OpenMenu : ::testing::Test
{
    void SetUp() override
    {
        // Skips the whole fixture when no display is available, since the menu must go on the
        // desktop.
        BOPWELL_SKIP_WITHOUT_DISPLAY();
        window.setBounds (200, 150, 540, 474);
        window.setVisible (true);
        window.addAndMakeVisible (*anchor);
        window.addAndMakeVisible (elsewhere);
        anchor->setBounds (20, 10, 80, 33);
        elsewhere.setBounds (300, 300, 50, 50);
        menu.setItems (sampleItems());
        menu.onSelect = [this] (int id) { events.push_back ("select " + std::to_string (id)); };
        menu.onDismiss = [this] { events.push_back ("dismiss"); };
        show();
    }

    // Width 156 and gap 6 are design units, and 33 is the anchor's design height; the anchor's
    // actual height divided by 33 sets the scale. With the anchor 33 high this gives scale 1.
    void show() { menu.showBelow (*anchor, 156, 33, 6); }

    // Open means both visible and on the desktop; a dismissed menu must fail at least one of
    // these.
    bool isOpen() const { return menu.isVisible() && menu.isOnDesktop(); }

    juce::Component window;
    // Held by pointer so DismissedWhenTheAnchorIsDeleted can destroy it while the menu is open.
    std::unique_ptr<juce::Component> anchor = std::make_unique<juce::TextButton> ("Options");
    juce::Component elsewhere;
    BopwellPopupMenu menu;
    std::vector<std::string> events;
};
} // namespace

TEST_F (PaintedMenu, BackgroundIsPaperOutlinedInInkWithRoundCorners)
{
    const auto image = paintedImage (menu);
    EXPECT_TRUE (pixelIs (image, 100, 3, palette::paper));
    // The top and left edges are ink, the inside is paper, and the corner pixel at (0, 0) is
    // transparent.
    EXPECT_TRUE (pixelIs (image, 100, 0, palette::ink));
    EXPECT_TRUE (pixelIs (image, 0, 60, palette::ink));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (PaintedMenu, RowsAreTintedByTheirState)
{
    // Row 2 is the plain "Tabla" row, put under the mouse for this test.
    menu.getRow (2)->setState (juce::Button::buttonOver);
    const auto image = paintedImage (menu);
    EXPECT_TRUE (pixelIs (image, rowFreeX, selectedRowY, palette::ink)) << "selected";
    EXPECT_TRUE (pixelIs (image, rowFreeX, accentedRowY, palette::sky.interpolatedWith (palette::paper, 0.45f))) << "accented";
    EXPECT_TRUE (pixelIs (image, rowFreeX, plainRowY, palette::sky.interpolatedWith (palette::paper, 0.28f))) << "under the mouse";
    // The separator line is ink at alpha 0x73 over the paper.
    EXPECT_TRUE (pixelIs (image, rowFreeX, separatorLineY, palette::paper.overlaidWith (palette::ink.withAlpha ((juce::uint8)0x73))))
        << "separator";
}

TEST_F (PaintedMenu, AccentedRowUnderTheMouseShowsTheHighlight)
{
    // The accented row under the mouse takes the 0.28 highlight, not its own 0.45 accent tint, so
    // the hover tint wins.
    menu.getRow (1)->setState (juce::Button::buttonOver);
    EXPECT_TRUE (pixelIs (paintedImage (menu), rowFreeX, accentedRowY, palette::sky.interpolatedWith (palette::paper, 0.28f)));
}

TEST_F (PaintedMenu, DisabledTextIsFaded)
{
    const auto image = paintedImage (menu);
    // Ink at 42 % over paper at its darkest.
    const auto fadedInk = palette::paper.overlaidWith (palette::ink.withMultipliedAlpha (0.42f));
    // A 2-step tolerance: the disabled text may be no darker than ink at 42 % over paper.
    EXPECT_GE (darkestRed (image, disabledRowTop), fadedInk.getRed() - 2);
    // plainRowY − 12 = 54, the top of the plain row.
    EXPECT_LT (darkestRed (image, plainRowY - 12), fadedInk.getRed() - 2) << "enabled text is darker";
}

TEST_F (PaintedMenu, OnlyEnabledItemsTakeClicksAndFocus)
{
    const struct
    {
        size_t row;
        bool takesPart;
    } cases[] = { { 0, true }, { 2, true }, { 3, false }, { 4, false }, { 5, true } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (menu.getRow (c.row)->isEnabled(), c.takesPart) << c.row;
        EXPECT_EQ (menu.getRow (c.row)->getWantsKeyboardFocus(), c.takesPart) << c.row;
    }
}

TEST (BopwellPopupMenuFocus, ClosesWhenTheAppOrAnotherWindowTakesTheForeground)
{
    juce::Component menu, anchorWindow, dialog;
    const struct
    {
        const char* what;
        bool appActive;
        const juce::Component* focused;
        bool closes;
    } cases[] = {
        { "the menu has the keyboard", true, &menu, false },     { "the anchor's window has it", true, &anchorWindow, false },
        { "no window has it yet", true, nullptr, false },        { "a dialog came to the front", true, &dialog, true },
        { "another application is active", false, &menu, true },
    };
    // The arguments are: the app is active, the focused component, the menu, and the anchor's
    // window. It closes only when another application is active or a component other than the menu
    // or the anchor's window has focus; null focus keeps it open.
    for (const auto& c : cases)
        EXPECT_EQ (bopwellui::menuLostTheForeground (c.appActive, c.focused, menu, &anchorWindow), c.closes) << c.what;
}

TEST_F (OpenMenu, OpensBelowTheAnchorAtItsScale)
{
    const auto expectedHeight = bopwellui::menuContentHeight (sampleItems());
    EXPECT_TRUE (isOpen());
    // Screen position x 200 + 20 = 220 and y 150 + 10 + 33 + 6 = 199, from the window, the anchor
    // and the gap.
    EXPECT_EQ (menu.getScreenBounds(), juce::Rectangle<int> (220, 199, 156, expectedHeight));

    menu.dismiss();
    menu.showBelow (*anchor, 156, 66, 6); // an anchor drawn at half its design height
    // An anchor 33 pixels high with a design height of 66 gives scale 0.5. The width is 156 × 0.5
    // = 78, and y is 150 + 10 + 33 + 3 = 196, the 6-unit gap halved.
    EXPECT_EQ (menu.getScreenBounds(), juce::Rectangle<int> (220, 196, 78, juce::roundToInt (expectedHeight * 0.5f)));
    // At scale 0.5 the 6-unit inset becomes 3 and the 24-unit row becomes 12, so the row is 78 − 6
    // = 72 wide.
    EXPECT_EQ (menu.getRow (0)->getBounds(), juce::Rectangle<int> (3, 3, 72, 12));
}

TEST_F (OpenMenu, EscapeWithoutModifiersDismisses)
{
    const struct
    {
        const char* what;
        juce::KeyPress key;
        bool dismisses;
    } cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "a letter", juce::KeyPress ('a', {}, 'a'), false },
    };
    for (const auto& c : cases)
    {
        // Reopens before each key, because an earlier case may have dismissed the menu, and clears
        // the events left from opening.
        show();
        events.clear();
        EXPECT_EQ (menu.keyPressed (c.key), c.dismisses) << c.what;
        EXPECT_EQ (isOpen(), ! c.dismisses) << c.what;
        EXPECT_EQ (events, c.dismisses ? std::vector<std::string> { "dismiss" } : std::vector<std::string> {}) << c.what;
    }
}

TEST_F (OpenMenu, ClickingAClosingRowDismissesBeforeReportingTheChoice)
{
    menu.getRow (2)->triggerClick();
    // The click's effects arrive through the message loop, so messages are pumped until both
    // events have come in.
    ASSERT_TRUE (bopwell::test::messagesEventually ([this] { return events.size() == 2; }));
    EXPECT_EQ (events, (std::vector<std::string> { "dismiss", "select 3" }));
    EXPECT_FALSE (isOpen());
}

TEST_F (OpenMenu, ClickingASectionHeaderReportsItButStaysOpen)
{
    menu.getRow (5)->triggerClick();
    ASSERT_TRUE (bopwell::test::messagesEventually ([this] { return ! events.empty(); }));
    // Only the selection is reported; no "dismiss" comes with it.
    EXPECT_EQ (events, (std::vector<std::string> { "select 7" }));
    EXPECT_TRUE (isOpen());
}

TEST_F (OpenMenu, OpeningASectionFromItsHeaderGrowsTheOpenMenu)
{
    // While the menu is open, the selection handler swaps in items with the header expanded and
    // one more item, then rebuilds the rows.
    menu.onSelect = [this] (int)
    {
        auto items = sampleItems();
        items.back().expanded = true;
        items.push_back (menuItem (8, "Steel drum"));
        menu.setItems (items);
        menu.rebuildRows();
    };
    menu.getRow (5)->triggerClick();
    ASSERT_TRUE (bopwell::test::messagesEventually ([this] { return menu.getRow (6) != nullptr; }));
    EXPECT_TRUE (isOpen());
    // One extra 24-unit row. The last row ends at the 6-unit bottom inset.
    EXPECT_EQ (menu.getHeight(), bopwellui::menuContentHeight (sampleItems()) + 24);
    EXPECT_EQ (menu.getRow (6)->getBounds().getBottom(), menu.getHeight() - 6);
}

TEST_F (OpenMenu, DismissedWhenTheAnchorOrItsWindowIsHidden)
{
    const struct
    {
        const char* what;
        juce::Component* hidden;
    } cases[] = { { "anchor", anchor.get() }, { "its window", &window } };
    for (const auto& c : cases)
    {
        show();
        events.clear();
        // Hiding dismisses at once, with no message pumping. Visibility is restored below, so the
        // next case can open the menu again.
        c.hidden->setVisible (false);
        EXPECT_FALSE (isOpen()) << c.what;
        EXPECT_EQ (events, (std::vector<std::string> { "dismiss" })) << c.what;
        c.hidden->setVisible (true);
    }
}

TEST_F (OpenMenu, DismissedWhenTheAnchorIsDeleted)
{
    // Destroying the anchor dismisses the menu and reports "dismiss".
    anchor = nullptr;
    EXPECT_FALSE (isOpen());
    EXPECT_EQ (events, (std::vector<std::string> { "dismiss" }));
}

TEST_F (OpenMenu, APressOutsideTheMenuAndItsAnchorDismisses)
{
    const struct
    {
        const char* what;
        std::function<juce::Component&()> pressed; // rows are made anew each time the menu opens
        bool dismisses;
    } cases[] = {
        { "elsewhere in the window", [this]() -> juce::Component& { return elsewhere; }, true },
        { "the window itself", [this]() -> juce::Component& { return window; }, true },
        { "the anchor, which toggles the menu itself", [this]() -> juce::Component& { return *anchor; }, false },
        { "a row", [this]() -> juce::Component& { return *menu.getRow (0); }, false },
        { "the menu's edge", [this]() -> juce::Component& { return menu; }, false },
    };
    for (const auto& c : cases)
    {
        show();
        // The press is given to the menu as an event located on the pressed component. Only
        // presses outside both the menu and the anchor dismiss it.
        menu.mouseDown (widgetfixtures::mouseAt (c.pressed(), { 2.0f, 2.0f }, { 2.0f, 2.0f }));
        EXPECT_EQ (isOpen(), ! c.dismisses) << c.what;
    }
}

TEST_F (OpenMenu, FollowsItsAnchorAndTheAnchorsWindow)
{
    const auto before = menu.getScreenPosition();
    // Moving the window by (40, 25) moves the open menu by the same amount.
    window.setTopLeftPosition (window.getX() + 40, window.getY() + 25);
    EXPECT_EQ (menu.getScreenPosition(), before + juce::Point<int> (40, 25));

    // 66 / 33 gives scale 2, so the menu becomes 156 × 2 = 312 wide and sits 6 × 2 = 12 below the
    // anchor.
    anchor->setBounds (20, 10, 160, 66); // the editor drawn at twice its size
    EXPECT_EQ (menu.getScreenBounds().getTopLeft(), anchor->getScreenBounds().getBottomLeft() + juce::Point<int> (0, 12));
    EXPECT_EQ (menu.getWidth(), 312);
    EXPECT_TRUE (isOpen());
}

/*
 * Tests for DialogLookAndFeel: every colour in its table, the font it hands out for each use, and
 * painted pixels of a button, a combo box and a text editor. Focus rings are checked inside a
 * window on the desktop. Themed attaches the look and feel to a widget for the widget's lifetime.
 * FocusWindow puts its children on screen so they can take keyboard focus.
 */
#include "ui/lookandfeel/DialogLookAndFeel.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

using namespace bopwellui;
using bopwell::test::paintedImage;
using bopwell::test::pixelIs;

namespace
{
const auto shadowOfSky = juce::Colour (0xff8fabbc); // sky at 80.6 % brightness

// A widget built with the look and feel already attached. The look and feel is detached in the
// destructor, so the widget never points at it afterwards; the look and feel must outlive the
// widget.
template <typename WidgetType>
struct Themed : WidgetType
{
    // Passes the remaining arguments to the widget's constructor, e.g. a button's text.
    template <typename... Args>
    explicit Themed (juce::LookAndFeel& lookAndFeelToUse, Args&&... args) : WidgetType (std::forward<Args> (args)...)
    {
        this->setLookAndFeel (&lookAndFeelToUse);
    }
    ~Themed() override { this->setLookAndFeel (nullptr); }
};

// A window on the screen, so that its widgets can take the keyboard focus.
struct FocusWindow : juce::Component
{
    FocusWindow()
    {
        setBounds (100, 100, 300, 200);
        // On the desktop as a top-level window with no style flags, which keyboard focus needs.
        addToDesktop (0);
        setVisible (true);
    }

    // Checks that the widget, or a child of it, really took focus before painting. Without this a
    // missing ring would look like a painting fault.
    juce::Image focusedImageOf (juce::Component& widget)
    {
        addAndMakeVisible (widget);
        widget.grabKeyboardFocus();
        EXPECT_TRUE (widget.hasKeyboardFocus (true));
        return paintedImage (widget);
    }
};
} // namespace

TEST (DialogLookAndFeel, SetsEveryColourOfItsTable)
{
    using namespace juce;
    const DialogLookAndFeel lookAndFeel;
    struct Case
    {
        const char* name;
        int id;
        juce::Colour colour;
    };
// Builds each case with the id's own spelling as its name, via #id, so a failure names the colour
// id.
#define BOPWELL_COLOUR(id, colour)                                                                                                         \
    {                                                                                                                                      \
#id, id, colour                                                                                                                    \
    }
    const Case cases[] = {
        BOPWELL_COLOUR (ResizableWindow::backgroundColourId, palette::blush),
        BOPWELL_COLOUR (AlertWindow::backgroundColourId, palette::blush),
        BOPWELL_COLOUR (AlertWindow::textColourId, palette::ink),
        BOPWELL_COLOUR (AlertWindow::outlineColourId, palette::ink),
        BOPWELL_COLOUR (TextButton::buttonColourId, palette::sky),
        BOPWELL_COLOUR (TextButton::buttonOnColourId, palette::blue),
        BOPWELL_COLOUR (TextButton::textColourOffId, palette::ink),
        BOPWELL_COLOUR (TextButton::textColourOnId, palette::paper),
        BOPWELL_COLOUR (Label::textColourId, palette::ink),
        BOPWELL_COLOUR (TextEditor::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (TextEditor::textColourId, palette::ink),
        BOPWELL_COLOUR (TextEditor::highlightedTextColourId, palette::ink),
        BOPWELL_COLOUR (TextEditor::outlineColourId, palette::ink),
        BOPWELL_COLOUR (TextEditor::highlightColourId, palette::sky),
        BOPWELL_COLOUR (TextEditor::focusedOutlineColourId, palette::blue),
        BOPWELL_COLOUR (TextEditor::shadowColourId, Colours::transparentBlack),
        BOPWELL_COLOUR (ComboBox::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (ComboBox::textColourId, palette::ink),
        BOPWELL_COLOUR (ComboBox::outlineColourId, palette::ink),
        BOPWELL_COLOUR (ComboBox::arrowColourId, palette::ink),
        BOPWELL_COLOUR (ListBox::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (ListBox::outlineColourId, palette::ink),
        BOPWELL_COLOUR (ListBox::textColourId, palette::ink),
        BOPWELL_COLOUR (ScrollBar::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (ScrollBar::trackColourId, palette::sky),
        BOPWELL_COLOUR (ScrollBar::thumbColourId, palette::blue),
        BOPWELL_COLOUR (Slider::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (Slider::trackColourId, palette::sky),
        BOPWELL_COLOUR (Slider::rotarySliderOutlineColourId, palette::sky),
        BOPWELL_COLOUR (Slider::thumbColourId, palette::blue),
        BOPWELL_COLOUR (Slider::rotarySliderFillColourId, palette::blue),
        BOPWELL_COLOUR (PopupMenu::backgroundColourId, palette::paper),
        BOPWELL_COLOUR (PopupMenu::textColourId, palette::ink),
        BOPWELL_COLOUR (PopupMenu::highlightedTextColourId, palette::ink),
        BOPWELL_COLOUR (PopupMenu::highlightedBackgroundColourId, palette::sky),
        BOPWELL_COLOUR (ToggleButton::textColourId, palette::ink),
        BOPWELL_COLOUR (ToggleButton::tickColourId, palette::ink),
        BOPWELL_COLOUR (ToggleButton::tickDisabledColourId, palette::ink),
    };
#undef BOPWELL_COLOUR
    // Compares whole ARGB values, so alpha must match as well as colour.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.colour.getARGB()) << c.name;
}

TEST (DialogLookAndFeel, HandsOutEachUseTheHandwrittenFontAtItsSize)
{
    DialogLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    struct Case
    {
        const char* use;
        juce::Font font;
        float requestedHeight;
        bool bold;
    };
    // The button height of 32 does not change the expected 11.5.
    const Case cases[] = {
        { "text button", lookAndFeel.getTextButtonFont (button, 32), 11.5f, true },
        { "alert title", lookAndFeel.getAlertWindowTitleFont(), 17.0f, true },
        { "alert message", lookAndFeel.getAlertWindowMessageFont(), 12.0f, false },
        { "alert other text", lookAndFeel.getAlertWindowFont(), 11.0f, false },
        { "combo box", lookAndFeel.getComboBoxFont (box), 11.5f, false },
        { "label", lookAndFeel.getLabelFont (label), 11.5f, false },
        { "popup menu", lookAndFeel.getPopupMenuFont(), 11.0f, false },
        { "calibration status", dialogFont (DialogFont::calibrationStatus), 10.5f, true },
        { "knob value", dialogFont (DialogFont::knobValue), 16.0f, false },
        { "drop box and help line", dialogFont (DialogFont::dropBoxAndHelp), 16.0f, false },
        { "dialog title", dialogFont (DialogFont::dialogTitle), 17.0f, true },
        { "dialog subtitle and guard caption", dialogFont (DialogFont::dialogSubtitle), 10.5f, false },
    };
    for (const auto& c : cases)
    {
        // The scale depends on the face this system has (tests/ui/lookandfeel/FontsTest.cpp).
        const auto handwritten = makeFont (FontFace::handwritten, c.requestedHeight, c.bold);
        // The expected height comes from makeFont at the requested height, not from the requested
        // height itself.
        EXPECT_FLOAT_EQ (c.font.getHeight(), handwritten.getHeight()) << c.use;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.use;
        EXPECT_EQ (c.font.getTypefaceName(), handwritten.getTypefaceName()) << c.use;
        EXPECT_EQ (c.font.getTypefacePtr(), handwritten.getTypefacePtr()) << c.use;
    }
}

TEST (DialogLookAndFeel, ALabelGivenAFontOfItsOwnKeepsIt)
{
    DialogLookAndFeel lookAndFeel;
    juce::Label readout;
    const auto own = makeFont (FontFace::monospaced, 15.0f, false);
    readout.setFont (own);
    // A label that already has a font of its own gets that font back instead of the handwritten
    // one.
    EXPECT_EQ (lookAndFeel.getLabelFont (readout), own);
}

TEST (DialogLookAndFeel, ButtonIsAKeyCapOnItsShadow)
{
    // 100 x 40: the face spans y 3..33 with a 2-pixel outline, the shadow y 7..37, 3 pixels of
    // room around both for the focus ring.
    DialogLookAndFeel lookAndFeel;
    Themed<juce::TextButton> button (lookAndFeel, "OK");
    button.setSize (100, 40);
    struct Case
    {
        const char* state;
        juce::Button::ButtonState buttonState;
        juce::Colour face;
        juce::Colour justBelowFace; // the shadow, or the outline of a face pressed onto it
    };
    // Hover and press lighten the face by 16 % toward paper. Pressing also moves the face down
    // onto its shadow, so y 34 shows the face's ink outline instead of the shadow.
    const Case cases[] = {
        { "normal", juce::Button::buttonNormal, palette::sky, shadowOfSky },
        { "mouse over", juce::Button::buttonOver, palette::sky.interpolatedWith (palette::paper, 0.16f), shadowOfSky },
        { "pressed", juce::Button::buttonDown, palette::sky.interpolatedWith (palette::paper, 0.16f), palette::ink },
    };
    for (const auto& c : cases)
    {
        button.setState (c.buttonState);
        const auto image = paintedImage (button);
        EXPECT_TRUE (pixelIs (image, 20, 20, c.face)) << c.state;
        EXPECT_TRUE (pixelIs (image, 20, 34, c.justBelowFace)) << c.state;
        EXPECT_TRUE (pixelIs (image, 4, 20, palette::ink)) << c.state << ": outline";
        EXPECT_TRUE (pixelIs (image, 20, 36, shadowOfSky)) << c.state << ": shadow";
        // x 1 lies in the 3-pixel margin kept for the focus ring, so it stays transparent without
        // focus.
        EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 0) << c.state << ": no ring without focus";
    }
}

TEST (DialogLookAndFeel, ComboBoxIsPaperWithADownArrow14FromTheRight)
{
    DialogLookAndFeel lookAndFeel;
    Themed<juce::ComboBox> box (lookAndFeel);
    box.setSize (120, 30);

    auto image = paintedImage (box);
    EXPECT_TRUE (pixelIs (image, 60, 15, palette::paper));
    EXPECT_TRUE (pixelIs (image, 60, 0, palette::ink)) << "outline";
    // 120 − 14 = 106, the arrow's column.
    EXPECT_TRUE (pixelIs (image, 106, 14, palette::ink)) << "arrow, near its top edge";
    EXPECT_TRUE (pixelIs (image, 111, 15, palette::paper)) << "beside the arrow's point";
    EXPECT_TRUE (pixelIs (image, 106, 19, palette::paper)) << "below the arrow";

    box.setEnabled (false);
    image = paintedImage (box);
    // A disabled box paints its face at about half alpha.
    EXPECT_NEAR (image.getPixelAt (60, 15).getAlpha(), 128, 2) << "half transparent face";
    // The outline at 45 % over the half-transparent face: 0.45 + 0.5 x 0.55 of full cover.
    EXPECT_NEAR (image.getPixelAt (60, 0).getAlpha(), 185, 2) << "outline at 45 %";
}

TEST (DialogLookAndFeel, TextEditorIsPaperOutlinedInInk)
{
    DialogLookAndFeel lookAndFeel;
    Themed<juce::TextEditor> editor (lookAndFeel);
    editor.setSize (120, 30);
    const auto image = paintedImage (editor);
    EXPECT_TRUE (pixelIs (image, 60, 15, palette::paper));
    EXPECT_TRUE (pixelIs (image, 0, 15, palette::ink));
    // The corner pixel is transparent because the corners are rounded.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
}

TEST (DialogLookAndFeel, KeyboardFocusRingsAndOutlines)
{
    // Skips the test when there is no display, since focus needs a window on screen.
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    DialogLookAndFeel lookAndFeel;
    FocusWindow window;

    Themed<juce::TextButton> button (lookAndFeel, "OK");
    button.setBounds (10, 10, 100, 40);
    auto image = window.focusedImageOf (button);
    EXPECT_TRUE (pixelIs (image, 1, 20, palette::rose)) << "button ring";
    // The ring is drawn in the button's 3-pixel margin, outside the ink outline at x 4.
    EXPECT_TRUE (pixelIs (image, 4, 20, palette::ink)) << "button outline inside the ring";

    Themed<juce::TextEditor> editor (lookAndFeel);
    editor.setBounds (10, 60, 120, 30);
    image = window.focusedImageOf (editor);
    // A focused editor swaps its ink outline for blue instead of drawing a ring.
    EXPECT_TRUE (pixelIs (image, 0, 15, palette::blue)) << "text editor outline";

    Themed<juce::ComboBox> box (lookAndFeel);
    box.setBounds (10, 100, 120, 30);
    // Makes the box want keyboard focus, so grabKeyboardFocus can give it focus.
    box.setWantsKeyboardFocus (true);
    image = window.focusedImageOf (box);
    EXPECT_TRUE (pixelIs (image, 60, 0, palette::rose)) << "combo box outline";
}

/*
 * Sets the app's dialog look on top of JUCE's LookAndFeel_V4. The constructor maps the palette
 * onto JUCE colour IDs, and every font query goes through dialogFont, which turns each DialogFont
 * use into the handwritten face at a fixed height and weight. Buttons are drawn as key caps: a
 * darkened shadow, a face that sinks when pressed, an ink outline and a rose focus ring.
 * drawButtonText places its text with the same buttonFace rectangle, so the label moves with the
 * face. Alert boxes, text editors and combo boxes get rounded fills with outlines drawn inside
 * their bounds.
 */
#include "ui/lookandfeel/DialogLookAndFeel.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    struct FontSize
    {
        float height;
        bool bold;
    };

    // Every enum value has a case. A value outside the enum asserts in debug builds and falls back
    // to 11.5 regular.
    FontSize sizeOf (DialogFont use)
    {
        switch (use)
        {
            case DialogFont::textButton: return { 11.5f, true };
            case DialogFont::alertTitle: return { 17.0f, true };
            case DialogFont::alertMessage: return { 12.0f, false };
            case DialogFont::alertText: return { 11.0f, false };
            case DialogFont::comboBox: return { 11.5f, false };
            case DialogFont::label: return { 11.5f, false };
            case DialogFont::popupMenu: return { 11.0f, false };
            case DialogFont::calibrationStatus: return { 10.5f, true };
            case DialogFont::knobValue: return { 16.0f, false };
            case DialogFont::dropBoxAndHelp: return { 16.0f, false };
            case DialogFont::dialogTitle: return { 17.0f, true };
            case DialogFont::dialogSubtitle: return { 10.5f, false };
        }
        jassertfalse;
        return { 11.5f, false };
    }

    // Sets one colour on several JUCE colour IDs at once.
    void setColours (juce::LookAndFeel& lookAndFeel, std::initializer_list<int> colourIds, juce::Colour colour)
    {
        for (const auto id : colourIds)
            lookAndFeel.setColour (id, colour);
    }

    // Key caps: the face sits on a darker copy of itself, and sinks onto it when pressed.
    constexpr float buttonCorner = 8.0f;
    // Sizes in pixels, not scaled. For a button 40 px tall, the 3 px ring gap leaves 34 px. The
    // shadow then starts 4 px lower and the face ends 4 px higher, so 4 px of shadow shows under
    // the face. A press moves the face down 2 px, leaving 2 px of shadow.
    constexpr float buttonShadowDepth = 4.0f;
    constexpr float buttonPressDepth = 2.0f;
    // Multiplies each colour channel, which gives a shadow about 81 % as bright as the face.
    constexpr float buttonShadowBrightness = 0.806f;
    constexpr float buttonHoverTowardsPaper = 0.16f;
    constexpr float focusRingGap = 3.0f; // room outside the face for the 2-pixel ring
    constexpr float lineThickness = 2.0f;
    constexpr float buttonTextIndent = 4.0f;
    // The narrowest horizontal squeeze allowed for button text, used both by drawFittedText and by
    // fittedToWidth.
    constexpr float minimumTextSqueeze = 0.75f;

    constexpr float alertCorner = 14.0f;
    constexpr float textEditorCorner = 7.0f;
    constexpr float comboBoxCorner = 7.0f;
    constexpr float comboBoxArrowWidth = 8.0f;
    constexpr float comboBoxArrowHeight = 5.0f;
    constexpr float comboBoxArrowInset = 14.0f; // from the right edge to the arrow's centre

    juce::Colour darkened (juce::Colour colour, float brightness)
    {
        // The RGB channels are scaled and rounded while alpha is kept, so a translucent colour
        // stays just as translucent.
        const auto scaled = [brightness] (juce::uint8 channel) { return (juce::uint8)juce::roundToInt (channel * brightness); };
        return juce::Colour (scaled (colour.getRed()), scaled (colour.getGreen()), scaled (colour.getBlue()), colour.getAlpha());
    }

    // A rounded outline drawn wholly inside the rectangle, so that neighbours never clip it.
    void drawInnerOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
    {
        g.drawRoundedRectangle (area.reduced (thickness / 2.0f), corner, thickness);
    }

    void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
    {
        // Every icon type other than warning and info gets the question mark.
        const auto symbol = type == juce::MessageBoxIconType::WarningIcon ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.setColour (palette::blue);
        g.fillEllipse (area);
        g.setColour (palette::paper);
        g.setFont (dialogFont (DialogFont::alertTitle));
        g.drawText (symbol, area, juce::Justification::centred, false);
    }
} // namespace

juce::Font dialogFont (DialogFont use)
{
    const auto size = sizeOf (use);
    return makeFont (FontFace::handwritten, size.height, size.bold);
}

DialogLookAndFeel::DialogLookAndFeel()
{
    using namespace juce;
    // Widgets read these colours through findColour, so a colour set on a single component still
    // overrides them.
    setColours (*this, { ResizableWindow::backgroundColourId, AlertWindow::backgroundColourId }, palette::blush);
    setColours (*this, { AlertWindow::textColourId, AlertWindow::outlineColourId }, palette::ink);
    setColours (*this, { TextButton::buttonColourId }, palette::sky);
    setColours (*this, { TextButton::buttonOnColourId }, palette::blue);
    setColours (*this, { TextButton::textColourOffId }, palette::ink);
    setColours (*this, { TextButton::textColourOnId }, palette::paper);
    setColours (*this, { Label::textColourId }, palette::ink);
    setColours (*this, { TextEditor::backgroundColourId }, palette::paper);
    setColours (*this, { TextEditor::textColourId, TextEditor::highlightedTextColourId, TextEditor::outlineColourId }, palette::ink);
    setColours (*this, { TextEditor::highlightColourId }, palette::sky);
    setColours (*this, { TextEditor::focusedOutlineColourId }, palette::blue);
    // A transparent shadow colour removes the text editor's inner shadow.
    setColours (*this, { TextEditor::shadowColourId }, Colours::transparentBlack);
    setColours (*this, { ComboBox::backgroundColourId }, palette::paper);
    setColours (*this, { ComboBox::textColourId, ComboBox::outlineColourId, ComboBox::arrowColourId }, palette::ink);
    setColours (*this, { ListBox::backgroundColourId }, palette::paper);
    setColours (*this, { ListBox::outlineColourId, ListBox::textColourId }, palette::ink);
    setColours (*this, { ScrollBar::backgroundColourId }, palette::paper);
    setColours (*this, { ScrollBar::trackColourId }, palette::sky);
    setColours (*this, { ScrollBar::thumbColourId }, palette::blue);
    setColours (*this, { Slider::backgroundColourId }, palette::paper);
    setColours (*this, { Slider::trackColourId, Slider::rotarySliderOutlineColourId }, palette::sky);
    setColours (*this, { Slider::thumbColourId, Slider::rotarySliderFillColourId }, palette::blue);
    setColours (*this, { PopupMenu::backgroundColourId }, palette::paper);
    setColours (*this, { PopupMenu::textColourId, PopupMenu::highlightedTextColourId }, palette::ink);
    setColours (*this, { PopupMenu::highlightedBackgroundColourId }, palette::sky);
    setColours (*this, { ToggleButton::textColourId, ToggleButton::tickColourId, ToggleButton::tickDisabledColourId }, palette::ink);
}

juce::Font DialogLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return dialogFont (DialogFont::textButton); }
juce::Font DialogLookAndFeel::getAlertWindowTitleFont() { return dialogFont (DialogFont::alertTitle); }
juce::Font DialogLookAndFeel::getAlertWindowMessageFont() { return dialogFont (DialogFont::alertMessage); }
juce::Font DialogLookAndFeel::getAlertWindowFont() { return dialogFont (DialogFont::alertText); }
juce::Font DialogLookAndFeel::getComboBoxFont (juce::ComboBox&) { return dialogFont (DialogFont::comboBox); }
juce::Font DialogLookAndFeel::getPopupMenuFont() { return dialogFont (DialogFont::popupMenu); }

juce::Font DialogLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label that was given a font of its own (a readout, a combo box's text) keeps it; every
    // other label reads in the label font.
    static const auto untouchedLabelFont = juce::Label().getFont();
    // The reference font is built once, on the first call. A label explicitly set to exactly that
    // default font is treated as untouched too.
    return label.getFont() == untouchedLabelFont ? dialogFont (DialogFont::label) : label.getFont();
}

// drawAlertBox also subtracts this height, so the message text stops above the button row.
int DialogLookAndFeel::getAlertWindowButtonHeight() { return 32; }

namespace
{
    juce::Rectangle<float> buttonFace (juce::Rectangle<float> bounds, bool down)
    {
        // The shadow and the face come from the same reduced rectangle, so the text area drawn
        // with this function lines up with the painted face.
        return bounds.reduced (focusRingGap).withTrimmedBottom (buttonShadowDepth).translated (0.0f, down ? buttonPressDepth : 0.0f);
    }

    // The font, made smaller where even the narrowest squeeze of the text is wider than the room.
    juce::Font fittedToWidth (juce::Font font, const juce::String& text, float width)
    {
        const auto squeezed = font.getStringWidthFloat (text) * minimumTextSqueeze;
        // Example: text 200 px wide at height 11.5 squeezes to 150. With only 120 px of room, the
        // height becomes 11.5 × 120 / 150 = 9.2, so the squeezed text just fits.
        return squeezed > width ? font.withHeight (font.getHeight() * width / squeezed) : font;
    }
} // namespace

// One line on the key's face: where the rounded face is missing, the fallback font is wider, and
// a second line would leave two halves too small to read on a small key.
void DialogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    const auto area = buttonFace (button.getLocalBounds().toFloat(), shouldDrawButtonAsDown).reduced (buttonTextIndent, 0.0f);
    // The font is fitted to the face's width minus a 4 px indent on each side.
    g.setFont (fittedToWidth (getTextButtonFont (button, button.getHeight()), button.getButtonText(), area.getWidth()));
    // Toggled-on buttons use the on text colour, and disabled buttons draw their text at half
    // alpha.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), area.toNearestInt(), juce::Justification::centred, 1, minimumTextSqueeze);
}

void DialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // Trimming the top lets the shadow show only below the face.
    const auto shadow = bounds.reduced (focusRingGap).withTrimmedTop (buttonShadowDepth);
    const auto face = buttonFace (bounds, shouldDrawButtonAsDown);

    g.setColour (darkened (backgroundColour, buttonShadowBrightness));
    g.fillRoundedRectangle (shadow, buttonCorner);

    // Hovering lightens the face by mixing 16 % of paper into it.
    g.setColour (shouldDrawButtonAsHighlighted ? backgroundColour.interpolatedWith (palette::paper, buttonHoverTowardsPaper)
                                               : backgroundColour);
    g.fillRoundedRectangle (face, buttonCorner);
    g.setColour (palette::ink);
    drawInnerOutline (g, face, buttonCorner, lineThickness);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (palette::rose);
        // The ring follows the full bounds, in the space that focusRingGap reserved. Its corner is
        // enlarged by the same gap so it runs parallel to the face's corner.
        drawInnerOutline (g, bounds, buttonCorner + focusRingGap, lineThickness);
    }
}

void DialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, alertCorner);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    drawInnerOutline (g, bounds, alertCorner, lineThickness);

    // The window lays its title and message out itself, leaving room on the left for an icon
    // unless it has none; the text goes where that layout expects it.
    constexpr int iconSpace = 80;
    constexpr int iconSize = 48;
    constexpr int textTop = 30;
    // With an icon, the 48 px circle is centred 40 px right of the text area's left edge and 54 px
    // from the top.
    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;
    if (hasIcon)
        drawAlertIcon (g, alert.getAlertType(),
                       juce::Rectangle<float> ((float)iconSize, (float)iconSize)
                           .withCentre ({ (float)textArea.getX() + iconSpace / 2.0f, (float)textTop + iconSize / 2.0f }));

    const auto textLeft = textArea.getX() + (hasIcon ? iconSpace : 0);
    // The text box runs from textTop down to the top of the button row, and it starts after the
    // icon column only when there is an icon.
    const juce::Rectangle<int> textBounds (textLeft, textTop, textArea.getRight() - textLeft,
                                           alert.getHeight() - getAlertWindowButtonHeight() - textTop);
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textBounds.toFloat());
}

void DialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), textEditorCorner);
}

void DialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // hasKeyboardFocus (true) also counts focus held by the editor's children. A read-only editor
    // never shows the focused outline.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    drawInnerOutline (g, juce::Rectangle<int> (width, height).toFloat(), textEditorCorner, lineThickness);
}

void DialogLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    const auto enabled = box.isEnabled();
    // A disabled box draws its fill at half alpha and its lines at 45 %.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle (bounds, comboBoxCorner);

    const auto lineAlpha = enabled ? 1.0f : 0.45f;
    // Keyboard focus replaces the outline colour ID with rose.
    const auto outline = box.hasKeyboardFocus (true) ? palette::rose : box.findColour (juce::ComboBox::outlineColourId);
    g.setColour (outline.withMultipliedAlpha (lineAlpha));
    drawInnerOutline (g, bounds, comboBoxCorner, lineThickness);

    const auto centreX = (float)width - comboBoxArrowInset;
    // The arrow points down, with its base on top. Example: for a box 24 px tall, the base sits at
    // y = 9.5 and the tip at 14.5.
    const auto top = (float)height / 2.0f - comboBoxArrowHeight / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (centreX - comboBoxArrowWidth / 2.0f, top, centreX + comboBoxArrowWidth / 2.0f, top, centreX,
                       top + comboBoxArrowHeight);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (lineAlpha));
    g.fillPath (arrow);
}

} // namespace bopwellui

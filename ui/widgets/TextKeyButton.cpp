/*
 * Paints the worded keys: a cap sized and coloured by kind, its current button text fitted in
 * handwriting, and a paper-coloured focus ring.
 */
#include "ui/widgets/TextKeyButton.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr float textHeight = 11.5f;
    constexpr float textStretch = 1.008f;

    juce::Point<float> designSizeOf (TextKeyButton::Kind kind)
    {
        return kind == TextKeyButton::Kind::calibrate ? juce::Point<float> (160.0f, 35.0f) : juce::Point<float> (116.0f, 33.0f);
    }

    // Calibrate is an everyday key; Retry Sensor only appears when something went wrong.
    KeyCapColours coloursOf (TextKeyButton::Kind kind)
    {
        return shadedKeyCap (kind == TextKeyButton::Kind::calibrate ? palette::sky : palette::mustard, palette::ink);
    }
} // namespace

TextKeyButton::TextKeyButton (Kind kindOfKey) : PressableKey (kindOfKey == Kind::calibrate ? "Calibrate" : "Retry Sensor"), kind (kindOfKey)
{
}

void TextKeyButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto colours = coloursOf (kind);
    // paintCap returns the face area and the unit; the text height and margin below scale by that
    // unit, so 11.5 at a unit of 2 is 23 pixels.
    const auto face = paintCap (g, colours, designSizeOf (kind));

    g.setColour (colours.legend);
    g.setFont (makeFont (FontFace::handwritten, textHeight * face.unit, true).withHorizontalScale (textStretch));
    // Three units of margin each side; one line, which may squeeze to 75% width before being cut
    // short.
    g.drawFittedText (getButtonText(), face.area.reduced (3.0f * face.unit, 0.0f).toNearestInt(), juce::Justification::centred, 1, 0.75f);
}

FocusRingShape TextKeyButton::focusRingShape (float unit) const
{
    auto shape = PressableKey::focusRingShape (unit);
    shape.colour = palette::paper;
    return shape;
}

} // namespace bopwellui

/*
 * Paints a playback mode tab from 98 x 37 design units. A selected tab gets an ink fill. An
 * unselected tab gets a sky wash while hovered or held down. The text is handwritten, in paper on
 * ink or ink on paper. Clicking toggles the tab, and its toggle state alone decides which look it
 * takes.
 */
#include "ui/widgets/ModeButton.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"

namespace bopwellui
{

namespace
{
    constexpr float textHeight = 11.5f;
    constexpr float textStretch = 1.019f;
    constexpr float corner = 9.0f;
} // namespace

ModeButton::ModeButton (const juce::String& modeName) : WithFocusRing<juce::Button> (modeName) { setClickingTogglesState (true); }

void ModeButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    // The tab is inset 2 units on every side.
    const auto tab = frame.rect (2.0f, 2.0f, designWidth - 4.0f, designHeight - 4.0f);
    const bool selected = getToggleState();

    if (selected)
    {
        g.setColour (palette::ink);
        g.fillRoundedRectangle (tab, frame.length (corner));
    }
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        // The wash is stronger while the button is held down than while it is only hovered.
        g.setColour (palette::sky.withAlpha (shouldDrawButtonAsDown ? 0.8f : 0.45f));
        g.fillRoundedRectangle (tab, frame.length (corner));
    }

    g.setColour (selected ? palette::paper : palette::ink);
    // The text is widened by 1.9%.
    g.setFont (makeFont (FontFace::handwritten, frame.length (textHeight), true).withHorizontalScale (textStretch));
    // The text is kept to one line and may shrink to 0.75 of its width.
    g.drawFittedText (getButtonText(), tab.toNearestInt(), juce::Justification::centred, 1, 0.75f);
}

} // namespace bopwellui

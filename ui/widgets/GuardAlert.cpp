/*
 * Paints the output-guard badge in 180 x 15 design units. The built-in crayon word fills the left
 * 58 units, and a handwritten caption follows after a 4-unit gap. The image is loaded once, at
 * construction. When that image is invalid, the caption is still drawn in its place beside the
 * empty space.
 */
#include "ui/widgets/GuardAlert.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"
#include "ui/widgets/EmbeddedImage.h"

namespace bopwellui
{

namespace
{
    constexpr float captionHeight = 10.5f;
    constexpr float wordWidth = 58.0f;
    constexpr float captionGap = 4.0f;
} // namespace

GuardAlert::GuardAlert() : juce::Component ("Output guard"), crayonWord (embeddedImage ("guard_crayon_png")) {}

void GuardAlert::paint (juce::Graphics& g)
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    if (crayonWord.isValid())
        g.drawImage (crayonWord, frame.rect (0.0f, 0.0f, wordWidth, designHeight), juce::RectanglePlacement::xLeft);

    g.setColour (palette::paper);
    g.setFont (makeFont (FontFace::handwritten, frame.length (captionHeight), false));
    // The caption box starts at 62 units and is 118 units wide.
    g.drawFittedText ("turned Power off",
                      frame.rect (wordWidth + captionGap, 0.0f, designWidth - wordWidth - captionGap, designHeight).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace bopwellui

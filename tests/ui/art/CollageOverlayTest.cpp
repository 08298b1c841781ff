#include "ui/art/CollageOverlay.h"

#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;
using bopwell::test::pixelIs;

namespace
{
// A colour laid over the page by the renderer itself, whose integer blending may round a step or
// two away from juce::Colour's own arithmetic.
juce::Colour overThePage (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette::window);
    g.fillAll (colour);
    return image.getPixelAt (0, 0);
}
} // namespace

TEST (CollageOverlay, PaperLiesWhereTheLayoutPutsItAtAnyScale)
{
    // Over the page, as the editor shows it.
    struct Case
    {
        const char* what;
        juce::Point<int> at; // in design units, between two lines of the hatching
        juce::Colour colour;
    };
    const Case cases[] {
        { "pink patch", { 115, 177 }, palette::pink.withAlpha (static_cast<juce::uint8> (0xeb)) },
        { "blue strip", { 300, 437 }, palette::blue.withAlpha (static_cast<juce::uint8> (0xe0)) },
        { "sky patch", { 27, 65 }, palette::sky.withAlpha (static_cast<juce::uint8> (0xe6)) },
        { "periwinkle strip", { 130, 372 }, palette::periwinkle },
        { "bare page", { 480, 300 }, juce::Colours::transparentBlack },
    };
    for (const auto scale : { 1, 2 })
    {
        CollageOverlay collage;
        collage.setSize (540 * scale, 466 * scale);
        const auto image = widgetfixtures::paintOver (collage, palette::window);
        for (const auto& c : cases)
            EXPECT_TRUE (pixelIs (image, c.at.x * scale, c.at.y * scale, overThePage (c.colour))) << c.what << " x" << scale;
    }
}

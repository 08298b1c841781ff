/*
 * Paints a PageBackground into an image of a given size and samples it at design points of the 540
 * × 474 page. It checks two faint grids of dots (blush and blue), the gaps between them, and how a
 * window of another shape centres the page.
 */
#include "ui/art/PageBackground.h"

#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

using namespace bopwellui;
using bopwell::test::pixelIs;

namespace
{
// The image matches the area, and the area starts at the origin, so image pixels are area pixels.
juce::Image pageAt (juce::Rectangle<int> area)
{
    PageBackground page;
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    page.paint (g, area);
    return image;
}

// The colour of a dot as painted: the dot's colour at alpha 0x04 over the window colour.
juce::Colour faint (juce::Colour dot) { return palette::window.overlaidWith (dot.withAlpha (static_cast<juce::uint8> (0x04))); }
} // namespace

TEST (PageBackground, TwoFaintGridsOfDotsStopShortOfTheEdges)
{
    // Four times the design size, so a dot covers whole pixels.
    const auto page = pageAt ({ 0, 0, 2160, 1896 });
    struct Case
    {
        const char* what;
        juce::Point<float> at; // in design units
        juce::Colour colour;
    };
    const Case cases[] {
        { "first blush dot", { 5.08f, 6.15f }, faint (palette::blush) },
        { "last blush dot", { 525.08f, 456.15f }, faint (palette::blush) },
        { "second blue dot, by its left edge", { 22.98f + 0.7f, 21.44f }, faint (palette::blue) },
        { "last blue dot", { 535.98f + 0.7f, 462.44f }, faint (palette::blue) },
        { "between the dots", { 11.5f, 13.0f }, palette::window },
        { "no blush column at 538.08", { 538.08f, 6.15f }, palette::window },
        { "no blush row at 471.15", { 5.08f, 471.15f }, palette::window },
    };
    // Design points are scaled by 4 and truncated, e.g. (5.08, 6.15) lands on pixel (20, 24).
    for (const auto& c : cases)
        EXPECT_TRUE (pixelIs (page, static_cast<int> (c.at.x * 4.0f), static_cast<int> (c.at.y * 4.0f), c.colour)) << c.what;
}

TEST (PageBackground, AnotherShapeOfWindowCentresThePageAndFillsTheRest)
{
    // Twice the design size with 100 pixels to spare above and below.
    const auto page = pageAt ({ 0, 0, 1080, 1148 });
    // 1080 / 540 = 2, and 474 × 2 = 948, leaving 200 spare pixels, 100 above the page. So y = 6.15
    // × 2 + 100 = 112.3 → 112, and x = 5.08 × 2 = 10.16 → 10.
    EXPECT_TRUE (pixelIs (page, 10, 112, faint (palette::blush))); // (5.08, 6.15) on the canvas
    // Inside the 100-pixel band above the page, which is filled with the window colour.
    EXPECT_TRUE (pixelIs (page, 10, 50, palette::window));
    // Below the page's bottom at y 1048, in the band filled with the window colour.
    EXPECT_TRUE (pixelIs (page, 540, 1120, palette::window));
}

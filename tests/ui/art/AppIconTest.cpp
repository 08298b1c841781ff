#include "ui/art/AppIcon.h"

#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

using namespace bopwellui;

namespace
{
// The header burst's inner fill, which the icon shows at its centre.
const juce::Colour burstBlue { 0xff49a0f4 };
} // namespace

TEST (AppIcon, EverySizeShowsTheBurstOnATileWithClearCorners)
{
    for (const int size : { 16, 32, 48, 64, 128, 256 })
    {
        const auto icon = appIcon (size);
        ASSERT_EQ (icon.getBounds(), juce::Rectangle<int> (size, size)) << size;
        EXPECT_EQ (icon.getPixelAt (size / 2, size / 2), burstBlue) << size;
        EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0) << size;
        EXPECT_EQ (icon.getPixelAt (size - 1, size - 1).getAlpha(), 0) << size;
    }
}

TEST (AppIcon, TheTileIsPaperInsideAnInkOutline)
{
    const auto icon = appIcon (256);
    // The tile starts 10 pixels in and its outline is 8 pixels wide; the burst starts below 28.
    EXPECT_EQ (icon.getPixelAt (128, 14), palette::ink);
    EXPECT_EQ (icon.getPixelAt (128, 22), palette::paper);
    EXPECT_EQ (icon.getPixelAt (128, 5).getAlpha(), 0);
}

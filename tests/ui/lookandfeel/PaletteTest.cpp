/*
 * Pins each named palette colour to its exact ARGB value, so a change to any of them fails here
 * under its own name.
 */
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

namespace palette = bopwellui::palette;

// Every expected value has ff in its top byte, the alpha, so all ten colours are fully opaque.
TEST (Palette, NamedColoursHaveTheirExactValues)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    };
    const Case cases[] = {
        { "window", palette::window, 0xff191d20 }, { "paper", palette::paper, 0xfff2ede3 },
        { "blush", palette::blush, 0xffecd7de },   { "sky", palette::sky, 0xffb1d4e9 },
        { "blue", palette::blue, 0xff4f96e6 },     { "ink", palette::ink, 0xff24354c },
        { "rose", palette::rose, 0xffd3a2b8 },     { "powerKey", palette::powerKey, 0xff4c6397 },
        { "pink", palette::pink, 0xffe5b1cb },     { "mustard", palette::mustard, 0xfff2c14e },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;
}

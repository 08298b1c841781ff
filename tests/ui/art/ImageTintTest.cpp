/*
 * Checks that tintedKeepingAlpha paints every pixel in one colour while keeping each pixel's
 * alpha: opaque red becomes opaque sky, half-alpha green becomes sky at alpha 0x80, and the
 * untouched transparent pixel stays transparent. An invalid image gives an invalid result.
 */
#include "ui/art/ImageTint.h"

#include "ui/lookandfeel/PaintProbe.h"

#include <gtest/gtest.h>

using bopwell::test::pixelIs;

TEST (ImageTint, EveryPixelTakesTheColourAndKeepsItsTransparency)
{
    juce::Image source (juce::Image::ARGB, 3, 1, true, juce::SoftwareImageType());
    source.setPixelAt (0, 0, juce::Colours::red);
    source.setPixelAt (1, 0, juce::Colours::green.withAlpha (static_cast<juce::uint8> (0x80)));

    const juce::Colour sky { 0xffb1d4e9 };
    const auto tinted = bopwellui::tintedKeepingAlpha (source, sky);
    EXPECT_TRUE (pixelIs (tinted, 0, 0, sky));
    EXPECT_TRUE (pixelIs (tinted, 1, 0, sky.withAlpha (static_cast<juce::uint8> (0x80))));
    EXPECT_TRUE (pixelIs (tinted, 2, 0, juce::Colours::transparentBlack));
    EXPECT_FALSE (bopwellui::tintedKeepingAlpha ({}, sky).isValid());
}

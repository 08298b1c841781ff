#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace bopwell::test
{

// What a component draws, as its pixels.
inline juce::Image paintedImage (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline std::string argbText (juce::Colour colour) { return colour.toDisplayString (true).toStdString(); }

// Exact, apart from the rounding of blended or alpha-scaled colours.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
{
    const auto actual = image.getPixelAt (x, y);
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 1; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << argbText (actual) << ", expected "
                                         << argbText (expected);
}

inline bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

// A test body that puts windows on the screen starts with this; without an X server it is skipped.
#define BOPWELL_SKIP_WITHOUT_DISPLAY()                                                                                                     \
    if (! bopwell::test::hasDisplay())                                                                                                     \
    GTEST_SKIP() << "needs a display: run it under xvfb-run"

} // namespace bopwell::test

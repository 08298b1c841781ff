#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace bopwellui
{

// An area's size in the pixels a context draws it at. A drawing kept as an image of this size is
// copied 1:1 from then on instead of being drawn again, and drawn afresh only when the size changes.
struct PixelLayerSize
{
    int width = 0;
    int height = 0;
    float pixelScale = 0.0f;

    static PixelLayerSize of (const juce::Graphics& g, int areaWidth, int areaHeight);
    bool operator== (const PixelLayerSize&) const = default;
};

// A new image of that size with the drawing in it; draw works in the area's own units.
juce::Image renderPixelLayer (const PixelLayerSize& size, juce::Image::PixelFormat format,
                              const std::function<void (juce::Graphics&)>& draw);

} // namespace bopwellui

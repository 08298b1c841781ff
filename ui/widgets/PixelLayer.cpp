/*
 * Measures an area in the physical pixels a graphics context draws at, and renders a drawing into
 * an image of exactly that size so later paints can copy it.
 */
#include "ui/widgets/PixelLayer.h"

#include <algorithm>

namespace bopwellui
{

PixelLayerSize PixelLayerSize::of (const juce::Graphics& g, int areaWidth, int areaHeight)
{
    // On a 2x display, a 100 x 50 area gives a pixel scale of 2.
    return { areaWidth, areaHeight, g.getInternalContext().getPhysicalPixelScaleFactor() };
}

juce::Image renderPixelLayer (const PixelLayerSize& size, juce::Image::PixelFormat format,
                              const std::function<void (juce::Graphics&)>& draw)
{
    // At a scale of 1.5, a 100 x 50 area becomes 150 x 75. Each side is at least 1 pixel, so even
    // an empty area gives an image.
    juce::Image layer (format, std::max (1, juce::roundToInt (static_cast<float> (size.width) * size.pixelScale)),
                       std::max (1, juce::roundToInt (static_cast<float> (size.height) * size.pixelScale)), true);
    juce::Graphics g (layer);
    // The scale lets draw work in the area's own units while landing on physical pixels.
    g.addTransform (juce::AffineTransform::scale (size.pixelScale));
    draw (g);
    return layer;
}

} // namespace bopwellui

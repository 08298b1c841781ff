#include "ui/art/AppIcon.h"

#include "BopwellAssets.h"
#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

namespace
{
    std::unique_ptr<juce::Drawable> headerBurst()
    {
        int size = 0;
        const auto* data = BopwellAssets::getNamedResource ("bopwell_header_burst_svg", size);
        return data != nullptr ? juce::Drawable::createFromImageData (data, static_cast<size_t> (size)) : nullptr;
    }
} // namespace

juce::Image appIcon (int size)
{
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    const auto side = static_cast<float> (size);
    // A clear margin keeps the tile from touching its neighbours in a launcher's grid.
    const auto tile = juce::Rectangle<float> (side, side).reduced (side * 0.04f);
    const auto corner = side * 0.18f;
    g.setColour (palette::paper);
    g.fillRoundedRectangle (tile, corner);
    const auto outline = juce::jmax (1.0f, side / 32.0f);
    g.setColour (palette::ink);
    g.drawRoundedRectangle (tile.reduced (outline / 2.0f), corner, outline);
    // Stretched to the square: the burst is wider than tall, and letterboxed it would leave the
    // tile half empty at the smallest sizes.
    if (const auto burst = headerBurst())
        burst->drawWithin (g, tile.reduced (side * 0.07f), juce::RectanglePlacement::stretchToFit, 1.0f);
    return icon;
}

} // namespace bopwellui

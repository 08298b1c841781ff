#pragma once

#include "ui/widgets/PixelLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace bopwellui
{

// The page the main screen is drawn on, under every control: a dark sheet with two faint grids
// of dots, the comic burst in the header and the product's name lettered over it.
class PageBackground
{
public:
    PageBackground();
    ~PageBackground();

    // Fills the area and draws the page on the design canvas centred in it.
    void paint (juce::Graphics& g, juce::Rectangle<int> area);

private:
    // The whole page at an area's size, in the pixels it is shown in.
    const juce::Image& sheetImage (const PixelLayerSize& size);

    std::unique_ptr<juce::Drawable> burst;
    juce::Image sheet;
    PixelLayerSize sheetSize;

    JUCE_DECLARE_NON_COPYABLE (PageBackground)
};

} // namespace bopwellui

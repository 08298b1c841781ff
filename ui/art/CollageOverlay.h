#pragma once

#include "ui/widgets/PixelLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bopwellui
{

// Torn paper glued onto the page under the controls: a blue strip along the foot, a round pink
// patch behind the Volume knob, a sky patch with its shadow near the top left and three thin
// strips under the curve editor. It covers the canvas from (0, 0) to (540, 466).
class CollageOverlay final : public juce::Component
{
public:
    static constexpr float designWidth = 540.0f;
    static constexpr float designHeight = 466.0f;

    void paint (juce::Graphics& g) override;

private:
    // A square of the drawn paper, in the pixels it is shown in.
    struct Tile
    {
        juce::Image pixels;
        juce::Point<int> origin;
    };
    static constexpr int tileSize = 32;

    void drawPaper (juce::Graphics& g) const;
    void renderTiles (const PixelLayerSize& size);

    PixelLayerSize tilesSize;
    std::vector<Tile> tiles;
};

} // namespace bopwellui

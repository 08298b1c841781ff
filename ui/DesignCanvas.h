#pragma once

#include <juce_graphics/juce_graphics.h>

// Every position on the main screen is drawn on a 540 × 474 canvas (taller by the diagnostics
// panel while it shows, which lies below the main screen); a window of another shape scales that
// canvas uniformly and centres it, so the controls keep their proportions.
namespace bopwellui
{

class DesignCanvas
{
public:
    static constexpr int width = 540;
    static constexpr int height = 474;

    static constexpr int diagnosticsPanelHeight = 270;

    explicit DesignCanvas (juce::Rectangle<int> area, int designHeight = height);

    // The canvas's height with or without the diagnostics panel.
    static constexpr int heightWith (bool diagnosticsShown) { return height + (diagnosticsShown ? diagnosticsPanelHeight : 0); }

    float scale() const noexcept { return s; }
    juce::Point<float> origin() const noexcept { return offset; }

    // A design rectangle in the area's pixels, each value rounded to the nearest integer.
    juce::Rectangle<int> place (juce::Rectangle<float> design) const;
    juce::Rectangle<int> place (float x, float y, float w, float h) const { return place ({ x, y, w, h }); }

    // The design's units mapped into the area, for drawing straight onto the canvas.
    juce::AffineTransform transform() const;

private:
    float s;
    juce::Point<float> offset;
};

} // namespace bopwellui

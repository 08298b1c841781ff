#include "ui/art/SampleShellBackground.h"

#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr float corner = 17.0f;
    constexpr float tabsBottom = 39.0f;
    constexpr float tabsDivider = 100.0f;

    // The chosen cell's outer corner, drawn over the outline: down from the top edge, round the
    // corner and down the side past the tabs, then squeezed so that it ends on the tabs' line.
    juce::Path cornerStroke (bool choke, float width)
    {
        const auto side = choke ? 2.0f : width - 2.0f;
        const auto inward = choke ? 16.0f : -16.0f;
        juce::Path stroke;
        stroke.startNewSubPath (side + inward, 2.0f);
        stroke.quadraticTo (side, 2.0f, side, 18.0f);
        stroke.lineTo (side, 45.0f);
        stroke.applyTransform (juce::AffineTransform::scale (1.0f, tabsBottom / 44.0f));
        return stroke;
    }
} // namespace

void SampleShellBackground::setChoke (bool shouldChoke)
{
    if (choke == shouldChoke)
        return;
    choke = shouldChoke;
    repaint();
}

void SampleShellBackground::paint (juce::Graphics& g)
{
    const auto scale = std::min (static_cast<float> (getWidth()) / designWidth, static_cast<float> (getHeight()) / designHeight);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto w = designWidth;
    const auto h = designHeight;

    juce::Path panel;
    panel.addRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner);
    g.setColour (palette::paper);
    g.fillPath (panel);
    g.reduceClipRegion (panel);

    g.setColour (palette::ink);
    g.fillRect (choke ? juce::Rectangle<float> (2.0f, 2.0f, 98.0f, 37.0f) : juce::Rectangle<float> (100.0f, 2.0f, 98.0f, 37.0f));
    g.strokePath (panel, juce::PathStrokeType (2.0f));
    g.drawLine (0.0f, tabsBottom, w, tabsBottom, 2.0f);
    g.drawLine (tabsDivider, 0.0f, tabsDivider, tabsBottom, 2.0f);
    g.strokePath (cornerStroke (choke, w), juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace bopwellui

#include "ui/art/SampleShellBackground.h"

#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

void SampleShellBackground::setChoke (bool shouldChoke)
{
    if (choke == shouldChoke)
        return;
    choke = shouldChoke;
    repaint();
}

void SampleShellBackground::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.5f);
    const auto corner = area.getHeight() * 0.14f;
    g.setColour (palette::paper);
    g.fillRoundedRectangle (area, corner);
    g.setColour (palette::ink);
    g.drawRoundedRectangle (area, corner, 2.0f);
}

} // namespace bopwellui

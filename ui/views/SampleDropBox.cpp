#include "ui/views/SampleDropBox.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr float designHeight = 37.0f;
}

SampleDropBox::SampleDropBox() { setWantsKeyboardFocus (true); }

void SampleDropBox::setPack (const juce::String& newName, int builtInIndex)
{
    if (newName == name && builtInIndex == builtInPack)
        return;
    name = newName;
    builtInPack = builtInIndex;
    repaint();
}

void SampleDropBox::setLoading (bool isLoading, double progress)
{
    if (isLoading == loading && progress == loadProgress)
        return;
    loading = isLoading;
    loadProgress = progress;
    repaint();
}

void SampleDropBox::paint (juce::Graphics& g)
{
    const auto scale = static_cast<float> (getHeight()) / designHeight;
    const auto area = getLocalBounds().toFloat().reduced (2.0f * scale);
    const auto corner = 9.0f * scale;
    g.setColour (palette::paper);
    g.fillRoundedRectangle (area, corner);
    if (loading)
    {
        g.setColour (palette::sky);
        g.fillRoundedRectangle (area.withWidth (area.getWidth() * static_cast<float> (loadProgress)), corner);
    }
    g.setColour (isEnabled() ? palette::ink : palette::ink.withAlpha (0.45f));
    g.drawRoundedRectangle (area, corner, 2.0f * scale);

    g.setFont (makeFont (FontFace::handwritten, 16.0f * scale, false));
    g.drawFittedText (loading ? juce::String ("Loading...") : name, area.reduced (8.0f * scale, 0.0f).toNearestInt(),
                      juce::Justification::centred, 1, 0.7f);
}

} // namespace bopwellui

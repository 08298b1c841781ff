#include "ui/views/LevelMeter.h"

#include <algorithm>

namespace bopwellui
{

int levelMeterThresholdX (double threshold, int innerWidth)
{
    return juce::roundToInt (std::clamp (1.0 + innerWidth * threshold, 1.0, std::max (static_cast<double> (innerWidth), 1.0)));
}

void LevelMeter::show (const MeterMarks& newMarks)
{
    if (newMarks.levelUnits() == marks.levelUnits() && newMarks.thresholdUnits() == marks.thresholdUnits() && newMarks.fired == marks.fired)
        return;
    marks = newMarks;
    repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto innerWidth = std::max (getWidth() - 2, 0);
    const auto innerHeight = std::max (getHeight() - 2, 0);
    const auto inner = juce::Rectangle<float> (1.0f, 1.0f, static_cast<float> (innerWidth), static_cast<float> (innerHeight));

    g.setColour (juce::Colour (0xff11161d));
    g.fillRoundedRectangle (inner, 3.0f);
    g.setColour (juce::Colour (marks.fired ? 0xff4aa3ff : 0xff44505f));
    g.fillRoundedRectangle ({ 1.0f, 1.0f + 0.16f * innerHeight, static_cast<float> (innerWidth * marks.level), 0.68f * innerHeight }, 2.0f);
    if (innerHeight > 0)
    {
        g.setColour (juce::Colour (0xffff5252));
        g.fillRect (levelMeterThresholdX (marks.threshold, innerWidth), 1, 1, innerHeight);
    }
    g.setColour (juce::Colour (0xff39424f));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);
}

} // namespace bopwellui

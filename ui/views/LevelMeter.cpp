/*
 * Computes and draws the detector's level meter. PeakHold turns each tick's envelope peak into a
 * held value. meterMarks scales that value and the detection threshold to fractions of a full
 * scale taken from the sensitivity scale. LevelMeter paints those marks and repaints only when
 * their 1/512 units or the fired flag change.
 */
#include "ui/views/LevelMeter.h"

#include "engine/SensitivityScale.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    // NaN, infinities, zero and negative values are all treated as no signal.
    bool isPositive (double value) { return std::isfinite (value) && value > 0.0; }
} // namespace

double PeakHold::next (double envelopePeak)
{
    const auto taken = isPositive (envelopePeak) ? envelopePeak : 0.0;
    // A higher peak restarts the hold. A peak of 1.0 followed by silence reads 1.0 for that tick
    // and four more, then 0.78, 0.608 and so on, never going below the new input.
    if (taken > heldPeak)
    {
        heldPeak = taken;
        ticksLeft = holdTicks;
    }
    else if (ticksLeft < 1)
    {
        heldPeak = std::max (taken, heldPeak * decayPerTick);
    }
    else
    {
        --ticksLeft;
    }
    return heldPeak;
}

// 1/512 steps: a level of 0.25 is 128 units.
int MeterMarks::levelUnits() const { return juce::roundToInt (level * 512.0); }

int MeterMarks::thresholdUnits() const { return juce::roundToInt (threshold * 512.0); }

MeterMarks meterMarks (double thresholdK, double detectionThreshold, double heldPeak)
{
    const auto threshold = isPositive (detectionThreshold) ? detectionThreshold : 0.0;
    // A threshold of 1e-12 or less leaves full scale at 1 rather than passing it to
    // meterFullScale.
    const auto fullScale = threshold > 1e-12 ? bopwell::sensitivity::meterFullScale (threshold, thresholdK) : 1.0;
    const auto fraction = [fullScale] (double value) { return std::clamp (value / fullScale, 0.0, 1.0); };
    // The meter fires only with a positive threshold strictly below the held peak.
    return { fraction (heldPeak), fraction (threshold), threshold > 0.0 && threshold < heldPeak };
}


int levelMeterThresholdX (double threshold, int innerWidth)
{
    // With innerWidth 200, a threshold of 0.5 gives x = 101; 0 sits at 1 and 1.0 clamps to 200,
    // inside the border.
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
    // The bar fills the middle 68% of the height, and its width is the level's fraction of the
    // inner width.
    g.fillRoundedRectangle ({ 1.0f, 1.0f + 0.16f * innerHeight, static_cast<float> (innerWidth * marks.level), 0.68f * innerHeight }, 2.0f);
    // With no inner height there is no room for the mark, so it is skipped.
    if (innerHeight > 0)
    {
        g.setColour (juce::Colour (0xffff5252));
        g.fillRect (levelMeterThresholdX (marks.threshold, innerWidth), 1, 1, innerHeight);
    }
    g.setColour (juce::Colour (0xff39424f));
    g.drawRoundedRectangle (inner, 3.0f, 1.0f);
}

} // namespace bopwellui

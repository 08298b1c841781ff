#pragma once

#include "ui/StatusRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// Where the threshold mark of a meter with `innerWidth` pixels inside its border sits: a whole
// pixel that stays on the bar at either end of the scale.
int levelMeterThresholdX (double threshold, int innerWidth);

// A bar of the detector's envelope against its threshold, lit once the held level is above it.
class LevelMeter final : public juce::Component
{
public:
    // Repaints only when the bar or the mark moves by a 1/512 step, or the fired flag changes.
    void show (const MeterMarks& marks);
    const MeterMarks& shown() const noexcept { return marks; }

    void paint (juce::Graphics& g) override;

private:
    MeterMarks marks;
};

} // namespace bopwellui

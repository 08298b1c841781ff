#pragma once


#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The level meter's peak: held for four ticks after it rose, then falling to 0.78 of itself each tick, so
// a tap stays readable after the envelope has gone.
class PeakHold
{
public:
    static constexpr int holdTicks = 4;
    static constexpr double decayPerTick = 0.78;

    double next (double envelopePeak);
    double peak() const noexcept { return heldPeak; }

private:
    double heldPeak = 0.0;
    int ticksLeft = 0;
};

// The meter's marks as fractions of its full scale; full scale puts the threshold at 0.08 for the
// most sensitive setting and 0.8 for the least.
struct MeterMarks
{
    double level = 0.0;
    double threshold = 0.0;
    bool fired = false;

    // The marks in the meter's own pixels; it repaints only when these move.
    int levelUnits() const;
    int thresholdUnits() const;
};

MeterMarks meterMarks (double thresholdK, double detectionThreshold, double heldPeak);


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

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The figure in the middle of the page: still while nothing plays, arms up and bumping with each
// new voice while samples sound, livelier the more voices there are.
class Character final : public juce::Component, private juce::Timer
{
public:
    static constexpr double bumpMs = 70.0;

    // The status loop's reading: how lively (0 to 4), the processor's voice start counter, and now.
    void show (int intensityNow, int voicesStartedNow, double nowMs);

    int intensity() const noexcept { return shownIntensity; }
    // How far into its bump the body is, 0 at rest and 1 at its height.
    double bumpAt (double nowMs) const;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    bool isMoving (double nowMs) const;

    int shownIntensity = 0;
    int voicesStarted = 0;
    double lastStartMs = -1000.0;
};

} // namespace bopwellui

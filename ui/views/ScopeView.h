#pragma once

#include "diagnostics/StrikeCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bopwellui
{

// Where a capture's frames and values sit on a scope of a given size: a strip for the caption at
// the top, then the plot, with an 8-pixel margin all round.
struct ScopeGeometry
{
    static ScopeGeometry forSize (int width, int height);

    double left = 8.0;
    double width = 0.0;
    double top = 8.0;
    double bottom = 8.0;
    double height = 0.0;

    double frameX (int frame) const;
    double valueY (double value, double scale) const;
};

// The rate a capture is shown at: its own, or the detector's nominal rate when it never measured one.
double scopeRateHz (double captureRateHz);

// The frame offsets from the trigger of every 100 ms grid line that falls inside the capture.
std::vector<int> scopeGridOffsets (double rateHz);

// The tallest raw motion of the capture, never below 1e-6.
double scopePeak (const bopwell::StrikeCaptureSnapshot& capture);

// The line above the plot: peak, fires and the time the capture spans around its trigger.
juce::String scopeCaption (const bopwell::StrikeCaptureSnapshot& capture);

// Draws the last strike capture: raw motion and envelope against the threshold, with the trigger,
// a 100 ms grid and the fires the detector made, numbered.
class ScopeView final : public juce::Component
{
public:
    // Takes a capture over; one without a measured rate is shown at the nominal rate.
    void show (const bopwell::StrikeCaptureSnapshot& newCapture);
    bool hasCapture() const noexcept { return captured; }
    const bopwell::StrikeCaptureSnapshot& capture() const noexcept { return shown; }

    void paint (juce::Graphics& g) override;

private:
    void paintGrid (juce::Graphics& g, const ScopeGeometry& plot) const;
    void paintTraces (juce::Graphics& g, const ScopeGeometry& plot) const;
    void paintFires (juce::Graphics& g, const ScopeGeometry& plot) const;

    bopwell::StrikeCaptureSnapshot shown;
    bool captured = false;
};

} // namespace bopwellui

#pragma once

#include "engine/VelocityCurve.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace bopwellui
{

// Where a curve value (input x, level y, each 0..1) sits on an editor of a given size, inside an
// 8-pixel margin, and which curve value a mouse position stands for.
struct CurvePlot
{
    static constexpr double margin = 8.0;

    double width = 0.0;
    double height = 0.0;

    juce::Point<float> toScreen (bopwell::CurvePoint value) const;
    bopwell::CurvePoint toCurve (juce::Point<float> position) const; // clamped to 0..1
};

// What a press picked up: a point, a segment's bend handle, or nothing.
struct CurveGrab
{
    enum class Mode
    {
        none,
        point,
        bend
    };

    Mode mode = Mode::none;
    int index = -1;
};

// The handle that bends segment j: halfway along its inputs, at the curve's own level there.
bopwell::CurvePoint bendHandle (const bopwell::VelocityCurve& curve, int segment);

// A segment whose ends are this close in level has no bend worth making.
bool canBend (const bopwell::VelocityCurve& curve, int segment);

// The point within reach of the mouse, else the bend handle, else nothing; first match in order.
CurveGrab grabAt (const bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse);

// Moves what was grabbed towards a curve value, keeping the first point on the left or bottom
// edge, the last on the right or top edge, and every point between its neighbours' inputs.
// Returns whether the curve changed.
bool dragGrab (bopwell::VelocityCurve& curve, const CurveGrab& grab, bopwell::CurvePoint target);

// A double click: removes an inner point under the mouse, or inserts a point on empty plot between
// the first and the last point's inputs. The ends and the handles are left alone. Returns whether
// the curve changed.
bool doubleClickAt (bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse);

// The input ranges the curve silences (output at most 1e-4), sampled at the 257 inputs i / 256.
std::vector<std::pair<double, double>> mutedInputRanges (const bopwell::VelocityCurve& curve);

// Shows the velocity curve and lets the user shape it: drag the points and the bend handles,
// double-click to add or remove a point. The curve belongs to the editor, which hands it on in
// onChange.
class CurveEditor final : public juce::Component
{
public:
    explicit CurveEditor (bopwell::VelocityCurve& curveToEdit);

    const bopwell::VelocityCurve& shownCurve() const noexcept { return curve; }

    // The last hit as the status loop saw it; an input below 0 hides the marker.
    void setLastHit (double input, double level);

    std::function<void()> onChange;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    CurvePlot plot() const;
    void curveEdited();
    void paintMutedRanges (juce::Graphics& g, const CurvePlot& area) const;
    void paintCurve (juce::Graphics& g, const CurvePlot& area) const;
    void paintLastHit (juce::Graphics& g, const CurvePlot& area) const;
    void paintHandlesAndPoints (juce::Graphics& g, const CurvePlot& area) const;

    bopwell::VelocityCurve& curve;
    CurveGrab grab;
    double lastHitInput = -1.0;
    double lastHitLevel = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};

} // namespace bopwellui

/*
 * Holds the editing rules for a velocity curve and the component that applies them to a curve it
 * edits by reference. CurvePlot converts between curve values and pixels. grabAt picks the point
 * or bend handle under a press. dragGrab moves it, keeping the end points on their edges and the
 * inner points ordered by input, and doubleClickAt inserts or removes points. Shapes are indexed
 * per segment, so every insert or removal edits the points and the shapes together. CurveEditor
 * keeps the grab from mouseDown to mouseUp, and repaints and calls onChange only when a rule
 * reports a change.
 */
#include "ui/views/CurveEditor.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    // A press reaches any point or handle whose screen position is within this many pixels.
    constexpr float hitRadius = 11.0f;
    // A segment whose levels differ by no more than this refuses to bend and draws its handle in
    // the flat colour.
    constexpr double flattestBendableRise = 0.02;
    constexpr double mutedLevel = 1e-4;
    constexpr int mutedSamples = 256;
    // A muted band narrower than this many pixels is shaded but gets no MUTE label.
    constexpr float mutedLabelMinimumWidth = 28.0f;

    const juce::Colour background { 0xff11161d };
    const juce::Colour gridLine { 0xff2a333f };
    const juce::Colour mutedShade { 0x33ff5252 };
    const juce::Colour mutedLabel { 0x88ff5252 };
    const juce::Colour curveLine { 0xff4aa3ff };
    const juce::Colour lastHitLine { 0x66ffd166 };
    const juce::Colour lastHitDot { 0xffffd166 };
    const juce::Colour bendableHandle { 0xff7fc4ff };
    const juce::Colour flatHandle { 0xff3d4a59 };
    const juce::Colour endPoint { 0xffdfe9f5 };
    const juce::Colour innerPoint { 0xff4aa3ff };
    const juce::Colour outline { 0xff39424f };

    // One less than the number of points. A single point gives 0, so the segment loops don't run.
    int segmentCount (const bopwell::VelocityCurve& curve) { return static_cast<int> (curve.points.size()) - 1; }

    bool withinReach (juce::Point<float> mouse, juce::Point<float> target) { return mouse.getDistanceFrom (target) <= hitRadius; }

    // Points are tried in index order, so when two are within reach the lower index wins.
    std::optional<int> pointAt (const bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse)
    {
        for (int i = 0; i < static_cast<int> (curve.points.size()); ++i)
            if (withinReach (mouse, plot.toScreen (curve.points[static_cast<size_t> (i)])))
                return i;
        return std::nullopt;
    }

    // Handles are tried in segment order, so the first segment whose handle is within reach wins.
    std::optional<int> handleAt (const bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse)
    {
        for (int j = 0; j < segmentCount (curve); ++j)
            if (withinReach (mouse, plot.toScreen (bendHandle (curve, j))))
                return j;
        return std::nullopt;
    }

    // The first point stays on the left or the bottom edge: off both, it goes to the nearer one.
    bopwell::CurvePoint firstPointFor (bopwell::CurvePoint target, double nextX)
    {
        auto moved = target;
        // On an edge already: a target with x > 0 is on the bottom edge and gets y 0, while a
        // target with x <= 0 keeps its level on the left edge. Off both edges, the smaller
        // coordinate decides: (0.3, 0.6) goes to (0, 0.6), and (0.6, 0.3) goes to (0.6, 0).
        if (target.x <= 0.0 || target.y <= 0.0)
            moved.y = target.x > 0.0 ? 0.0 : target.y;
        else
            moved = target.x < target.y ? bopwell::CurvePoint { 0.0, target.y } : bopwell::CurvePoint { target.x, 0.0 };
        // The point never passes the next point's input: dragged to (0.7, 0) with the next point
        // at 0.5, it stops at (0.5, 0).
        moved.x = std::min (moved.x, nextX);
        return moved;
    }

    // The last point stays on the right or the top edge: off both, it goes to the nearer one.
    bopwell::CurvePoint lastPointFor (bopwell::CurvePoint target, double previousX)
    {
        auto moved = target;
        // When the target is on the top or right edge, it is pinned to whichever edge it reached;
        // at the corner (1, 1) both coordinates stay.
        if (target.x >= 1.0 || target.y >= 1.0)
        {
            if (target.x < 1.0)
                moved.y = 1.0;
            if (target.y < 1.0)
                moved.x = 1.0;
        }
        else
        {
            // Off both edges, the point goes to the nearer edge: (0.8, 0.4) is 0.2 from the right
            // and 0.6 from the top, so it goes to (1, 0.4). (0.3, 0.9) goes to (0.3, 1).
            moved = 1.0 - target.y > 1.0 - target.x ? bopwell::CurvePoint { 1.0, target.y } : bopwell::CurvePoint { target.x, 1.0 };
        }
        // The last point never moves left of the previous point's input.
        moved.x = std::max (moved.x, previousX);
        return moved;
    }

    bool movePoint (bopwell::VelocityCurve& curve, int index, bopwell::CurvePoint target)
    {
        auto& points = curve.points;
        const auto last = static_cast<int> (points.size()) - 1;
        const auto at = [&points] (int i) -> bopwell::CurvePoint& { return points[static_cast<size_t> (i)]; };
        bopwell::CurvePoint moved;
        // An inner point has its input clamped between its neighbours but its level left free:
        // with neighbours at 0.2 and 0.5, a target of (0.7, 0.9) gives (0.5, 0.9).
        if (index == 0)
            moved = firstPointFor (target, at (1).x);
        else if (index == last)
            moved = lastPointFor (target, at (last - 1).x);
        else
            moved = { std::clamp (target.x, at (index - 1).x, at (index + 1).x), target.y };
        // A move that leaves the point where it was reports no change, so a still mouse during a
        // drag neither repaints nor calls onChange.
        if (moved == at (index))
            return false;
        at (index) = moved;
        return true;
    }

    bool bendSegment (bopwell::VelocityCurve& curve, int segment, double level)
    {
        // canBend runs first, so the division below never divides by a rise of zero or near zero.
        if (! canBend (curve, segment))
            return false;
        const auto& from = curve.points[static_cast<size_t> (segment)];
        const auto& to = curve.points[static_cast<size_t> (segment + 1)];
        // The shape is the target level as a fraction of the segment's rise. From 0.2 to 0.6, a
        // drag to 0.5 gives 0.75. A falling segment works the same way, since both differences
        // change sign. The clamp keeps the handle strictly between the end levels.
        const auto shape = std::clamp ((level - from.y) / (to.y - from.y), 0.001, 0.999);
        auto& current = curve.shapes[static_cast<size_t> (segment)];
        if (shape == current)
            return false;
        current = shape;
        return true;
    }

    bool removeInnerPoint (bopwell::VelocityCurve& curve, int index)
    {
        // The first and last points can't be removed, and neither can a point of a two-point
        // curve.
        if (index == 0 || index == segmentCount (curve) || curve.points.size() <= 2)
            return false;
        curve.points.erase (curve.points.begin() + index);
        // Erasing shapes[index] drops the segment after the point. The segment before now spans
        // both, and its shape resets to 0.5, halfway in level.
        curve.shapes.erase (curve.shapes.begin() + index);
        curve.shapes[static_cast<size_t> (index - 1)] = 0.5;
        return true;
    }

    bool insertPoint (bopwell::VelocityCurve& curve, bopwell::CurvePoint point)
    {
        // Only clicks strictly between the end points' inputs insert a point; a click at or beyond
        // either end input changes nothing.
        if (! (curve.points.front().x < point.x && point.x < curve.points.back().x))
            return false;
        for (int j = 0; j < segmentCount (curve); ++j)
        {
            const auto from = static_cast<size_t> (j);
            // The first segment whose inputs hold the click takes the new point, which keeps the
            // clicked level rather than the curve's level there. Both halves of the split segment
            // get shape 0.5.
            if (curve.points[from].x <= point.x && point.x <= curve.points[from + 1].x)
            {
                curve.points.insert (curve.points.begin() + j + 1, point);
                curve.shapes[from] = 0.5;
                curve.shapes.insert (curve.shapes.begin() + j + 1, 0.5);
                return true;
            }
        }
        return false;
    }
} // namespace

// Curve levels grow upwards and screen y grows downwards, hence 1 - y. A 216x116 editor has a
// 200x100 plot, so (0.5, 0.25) maps to (108, 83). An editor narrower or shorter than twice the
// margin has no plot room, and every value lands on the margin.
juce::Point<float> CurvePlot::toScreen (bopwell::CurvePoint value) const
{
    const auto plotWidth = std::max (width - 2.0 * margin, 0.0);
    const auto plotHeight = std::max (height - 2.0 * margin, 0.0);
    return { static_cast<float> (margin + value.x * plotWidth), static_cast<float> (margin + (1.0 - value.y) * plotHeight) };
}

bopwell::CurvePoint CurvePlot::toCurve (juce::Point<float> position) const
{
    const auto plotWidth = std::max (width - 2.0 * margin, 0.0);
    const auto plotHeight = std::max (height - 2.0 * margin, 0.0);
    // A plot with no room has one value to give.
    const auto fraction = [] (double offset, double span) { return span > 0.0 ? std::clamp (offset / span, 0.0, 1.0) : 0.0; };
    // The inverse of toScreen: (108, 83) on a 216x116 editor gives x = 100 / 200 = 0.5 and y =
    // (116 - 8 - 83) / 100 = 0.25. Positions outside the plot clamp to its edge.
    return { fraction (position.x - margin, plotWidth), fraction (height - margin - position.y, plotHeight) };
}

bopwell::CurvePoint bendHandle (const bopwell::VelocityCurve& curve, int segment)
{
    const auto& from = curve.points[static_cast<size_t> (segment)];
    const auto& to = curve.points[static_cast<size_t> (segment + 1)];
    // The handle's level is the shape's fraction of the way from the start level to the end level.
    // From 0.2 to 0.6 with shape 0.75, it sits at 0.5.
    return { (from.x + to.x) / 2.0, from.y + (to.y - from.y) * curve.shapes[static_cast<size_t> (segment)] };
}

bool canBend (const bopwell::VelocityCurve& curve, int segment)
{
    const auto& from = curve.points[static_cast<size_t> (segment)];
    const auto& to = curve.points[static_cast<size_t> (segment + 1)];
    return std::abs (to.y - from.y) > flattestBendableRise;
}

CurveGrab grabAt (const bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse)
{
    if (const auto point = pointAt (curve, plot, mouse))
        return { CurveGrab::Mode::point, *point };
    if (const auto handle = handleAt (curve, plot, mouse))
        return { CurveGrab::Mode::bend, *handle };
    return {};
}

bool dragGrab (bopwell::VelocityCurve& curve, const CurveGrab& grab, bopwell::CurvePoint target)
{
    switch (grab.mode)
    {
        case CurveGrab::Mode::point: return movePoint (curve, grab.index, target);
        case CurveGrab::Mode::bend: return bendSegment (curve, grab.index, target.y);
        case CurveGrab::Mode::none: break;
    }
    return false;
}

bool doubleClickAt (bopwell::VelocityCurve& curve, const CurvePlot& plot, juce::Point<float> mouse)
{
    if (const auto point = pointAt (curve, plot, mouse))
        return removeInnerPoint (curve, *point);
    // A double click on a handle changes nothing, so a new point never lands on a handle. End
    // points are found by pointAt, but removeInnerPoint refuses them.
    if (handleAt (curve, plot, mouse))
        return false;
    return insertPoint (curve, plot.toCurve (mouse));
}

std::vector<std::pair<double, double>> mutedInputRanges (const bopwell::VelocityCurve& curve)
{
    std::vector<std::pair<double, double>> ranges;
    bool inRun = false;
    // One pass over the samples. A muted sample after an unmuted one opens a range at its input,
    // and each muted sample that follows moves the range's end. A lone muted sample gives a
    // zero-width range: if only input 0 is muted, the result is (0, 0).
    for (int i = 0; i <= mutedSamples; ++i)
    {
        const auto input = static_cast<double> (i) / mutedSamples;
        const auto muted = bopwell::velocityCurveAt (curve, input) <= mutedLevel;
        if (muted && ! inRun)
            ranges.emplace_back (input, input);
        if (muted)
            ranges.back().second = input;
        inRun = muted;
    }
    return ranges;
}

//==============================================================================

CurveEditor::CurveEditor (bopwell::VelocityCurve& curveToEdit) : curve (curveToEdit) {}

void CurveEditor::setLastHit (double input, double level)
{
    // Exact comparison, so the repeated calls from the status loop with the same hit cost no
    // repaint.
    if (input == lastHitInput && level == lastHitLevel)
        return;
    lastHitInput = input;
    lastHitLevel = level;
    repaint();
}

// Built from the current size, so pixel-to-curve conversions follow any resize.
CurvePlot CurveEditor::plot() const { return { static_cast<double> (getWidth()), static_cast<double> (getHeight()) }; }

void CurveEditor::curveEdited()
{
    repaint();
    // onChange is optional; the repaint happens whether or not anyone is listening.
    if (onChange != nullptr)
        onChange();
}

// JUCE hands mouse events to a disabled component too; while a session records the curve stays put.
void CurveEditor::mouseDown (const juce::MouseEvent& event) { grab = isEnabled() ? grabAt (curve, plot(), event.position) : CurveGrab {}; }

void CurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    // Without a grab, dragGrab returns false, so a drag that started on empty plot, or while
    // disabled, edits nothing.
    if (dragGrab (curve, grab, plot().toCurve (event.position)))
        curveEdited();
}

// Dropping the grab here means a later drag needs a new press on a point or handle.
void CurveEditor::mouseUp (const juce::MouseEvent&) { grab = {}; }

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A double click doesn't go through the grab, so it checks the enabled state itself.
    if (isEnabled() && doubleClickAt (curve, plot(), event.position))
        curveEdited();
}

void CurveEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = plot();
    g.setColour (background);
    g.fillRoundedRectangle (bounds, 4.0f);

    const auto topLeft = area.toScreen ({ 0.0, 1.0 });
    const auto bottomRight = area.toScreen ({ 1.0, 0.0 });
    g.setColour (gridLine);
    // Grid lines at the quarters, each rounded to a whole pixel so the 1-pixel fills stay sharp.
    for (const auto fraction : { 0.25, 0.5, 0.75 })
    {
        const auto x = juce::roundToInt (area.toScreen ({ fraction, 0.0 }).x);
        const auto y = juce::roundToInt (area.toScreen ({ 0.0, fraction }).y);
        g.fillRect (juce::Rectangle<float> (static_cast<float> (x), topLeft.y, 1.0f, bottomRight.y - topLeft.y));
        g.fillRect (juce::Rectangle<float> (topLeft.x, static_cast<float> (y), bottomRight.x - topLeft.x, 1.0f));
    }

    // Draw order puts the muted bands under the curve, and the handles and points above everything
    // else.
    paintMutedRanges (g, area);
    paintCurve (g, area);
    paintLastHit (g, area);
    paintHandlesAndPoints (g, area);

    g.setColour (outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
}

void CurveEditor::paintMutedRanges (juce::Graphics& g, const CurvePlot& area) const
{
    const auto top = area.toScreen ({ 0.0, 1.0 }).y;
    const auto bottom = area.toScreen ({ 0.0, 0.0 }).y;
    g.setFont (10.0f);
    for (const auto& [from, to] : mutedInputRanges (curve))
    {
        const auto left = area.toScreen ({ from, 0.0 }).x;
        // Each band runs from the first to the last muted sample input. The MUTE label sits in the
        // band's bottom 12 pixels.
        const auto band = juce::Rectangle<float> (left, top, area.toScreen ({ to, 0.0 }).x - left, bottom - top);
        g.setColour (mutedShade);
        g.fillRect (band);
        if (band.getWidth() > mutedLabelMinimumWidth)
        {
            g.setColour (mutedLabel);
            g.drawText ("MUTE", band.withTrimmedTop (band.getHeight() - 12.0f), juce::Justification::centred, false);
        }
    }
}

void CurveEditor::paintCurve (juce::Graphics& g, const CurvePlot& area) const
{
    // At least 64 steps, or one per pixel on wider editors, evaluated through velocityCurveAt, so
    // the line shows the shapes as the engine computes them.
    const auto steps = std::max (64, getWidth());
    juce::Path line;
    for (int i = 0; i <= steps; ++i)
    {
        const auto input = static_cast<double> (i) / steps;
        const auto at = area.toScreen ({ input, bopwell::velocityCurveAt (curve, input) });
        if (i == 0)
            line.startNewSubPath (at);
        else
            line.lineTo (at);
    }
    g.setColour (curveLine);
    g.strokePath (line, juce::PathStrokeType (2.0f));
}

void CurveEditor::paintLastHit (juce::Graphics& g, const CurvePlot& area) const
{
    // The initial -1 hides the marker until the first hit is set.
    if (lastHitInput < 0.0)
        return;
    const auto top = area.toScreen ({ lastHitInput, 1.0 });
    const auto bottom = area.toScreen ({ lastHitInput, 0.0 });
    g.setColour (lastHitLine);
    g.fillRect (juce::Rectangle<float> (std::round (top.x), top.y, 1.0f, bottom.y - top.y));
    g.setColour (lastHitDot);
    // The dot sits at the reported level, which is drawn as given and not snapped onto the curve.
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (area.toScreen ({ lastHitInput, lastHitLevel })));
}

void CurveEditor::paintHandlesAndPoints (juce::Graphics& g, const CurvePlot& area) const
{
    for (int j = 0; j < segmentCount (curve); ++j)
    {
        // Handles are drawn before points, so a point overlapping a handle stays visible; the
        // colour tells whether that segment can bend.
        g.setColour (canBend (curve, j) ? bendableHandle : flatHandle);
        g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (area.toScreen (bendHandle (curve, j))), 1.4f);
    }
    const auto last = curve.points.size() - 1;
    for (size_t i = 0; i <= last; ++i)
    {
        // The first and last points get their own colour, since they move only along the edges.
        g.setColour (i == 0 || i == last ? endPoint : innerPoint);
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (area.toScreen (curve.points[i])));
    }
}

} // namespace bopwellui

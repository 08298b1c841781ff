/*
 * Tests CurveEditor, which edits the VelocityCurve it is given in place, and CurvePlot, which maps
 * between curve coordinates in 0 to 1 and pixels inside an 8-pixel margin. Gestures go in as
 * synthetic drags and double clicks from the widget fixtures. The curve is then compared point by
 * point and shape by shape, and onChange must fire exactly when it changed. Painting tests draw
 * over black and probe pixels for the grid, points, last-hit marker, muted band and handle rings.
 */
#include "ui/views/CurveEditor.h"

#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <optional>

using bopwell::CurvePoint;
using bopwell::VelocityCurve;
using namespace bopwellui;

namespace
{
// The design's size: a plot of 204 × 64 pixels inside the 8-pixel margin.
constexpr int editorWidth = 220;
constexpr int editorHeight = 80;
const CurvePlot plot { editorWidth, editorHeight };

// Test points go through the plot's own mapping rather than fixed pixels; output 0 is at the
// bottom, so (0, 0) maps to (8, 72).
juce::Point<float> at (double x, double y) { return plot.toScreen ({ x, y }); }

// A 1e-6 tolerance, since dragged positions pass through float pixels and back into curve
// coordinates.
void expectSameCurve (const VelocityCurve& actual, const VelocityCurve& expected, const char* name)
{
    ASSERT_EQ (actual.points.size(), expected.points.size()) << name;
    ASSERT_EQ (actual.shapes.size(), expected.shapes.size()) << name;
    for (size_t i = 0; i < expected.points.size(); ++i)
    {
        EXPECT_NEAR (actual.points[i].x, expected.points[i].x, 1e-6) << name << " point " << i;
        EXPECT_NEAR (actual.points[i].y, expected.points[i].y, 1e-6) << name << " point " << i;
    }
    for (size_t j = 0; j < expected.shapes.size(); ++j)
        EXPECT_NEAR (actual.shapes[j], expected.shapes[j], 1e-6) << name << " shape " << j;
}

const VelocityCurve identity = VelocityCurve::identity();
// A curve has one shape per segment, so n points carry n − 1 shapes. A handle drag on the identity
// from height 0.5 to 0.8 sets its shape from 0.5 to 0.8.
const VelocityCurve fourPoints { { { 0.0, 0.0 }, { 0.4, 0.3 }, { 0.7, 0.8 }, { 1.0, 1.0 } }, { 0.5, 0.5, 0.5 } };
const VelocityCurve threePoints { { { 0.0, 0.0 }, { 0.5, 0.8 }, { 1.0, 1.0 } }, { 0.3, 0.7 } };
// Its only segment rises 0.01, and the handle-drag row expects a drag on it to leave the curve as
// it was.
const VelocityCurve almostFlat { { { 0.0, 0.5 }, { 1.0, 0.51 } }, { 0.5 } };
} // namespace

// End points leave their corners only along the edge the drop is nearer to. The first point
// dropped at (0.2, 0.6) is nearer x = 0 and lands at (0, 0.6); dropped at (0.6, 0.2) it lands at
// (0.6, 0). An inner point stops at its neighbour's x (0.9 stops at 0.7). A double click deletes
// an inner point or adds one on empty plot. End points, handles and clicks left of the first point
// are left unchanged.
TEST (CurveEditor, MouseGesturesKeepTheEndsOnTheirEdgesAndThePointsInOrder)
{
    struct Case
    {
        const char* name;
        VelocityCurve curve;
        juce::Point<float> press;
        std::optional<juce::Point<float>> dragTo; // none: a double click at the press
        VelocityCurve expected;
    };
    const Case cases[] = {
        { "first point nearer the left edge", identity, at (0, 0), at (0.2, 0.6), { { { 0.0, 0.6 }, { 1.0, 1.0 } }, { 0.5 } } },
        { "first point nearer the bottom edge", identity, at (0, 0), at (0.6, 0.2), { { { 0.6, 0.0 }, { 1.0, 1.0 } }, { 0.5 } } },
        { "first point along the bottom edge", identity, at (0, 0), at (0.3, 0.0), { { { 0.3, 0.0 }, { 1.0, 1.0 } }, { 0.5 } } },
        { "last point nearer the right edge", identity, at (1, 1), at (0.7, 0.4), { { { 0.0, 0.0 }, { 1.0, 0.4 } }, { 0.5 } } },
        { "last point nearer the top edge", identity, at (1, 1), at (0.4, 0.7), { { { 0.0, 0.0 }, { 0.4, 1.0 } }, { 0.5 } } },
        { "inner point stops at its right neighbour",
          fourPoints,
          at (0.4, 0.3),
          at (0.9, 0.5),
          { { { 0.0, 0.0 }, { 0.7, 0.5 }, { 0.7, 0.8 }, { 1.0, 1.0 } }, { 0.5, 0.5, 0.5 } } },
        { "handle bends its segment", identity, at (0.5, 0.5), at (0.5, 0.8), { { { 0.0, 0.0 }, { 1.0, 1.0 } }, { 0.8 } } },
        { "handle of a segment rising 0.01", almostFlat, at (0.5, 0.505), at (0.5, 0.9), almostFlat },
        { "press on empty plot drags nothing", identity, at (0.2, 0.8), at (0.5, 0.5), identity },
        { "double click on the last point", identity, at (1, 1), std::nullopt, identity },
        { "double click on the first point", threePoints, at (0, 0), std::nullopt, threePoints },
        { "double click on an inner point", threePoints, at (0.5, 0.8), std::nullopt, { { { 0.0, 0.0 }, { 1.0, 1.0 } }, { 0.5 } } },
        { "double click on a handle", identity, at (0.5, 0.5), std::nullopt, identity },
        { "double click on empty plot",
          identity,
          at (0.25, 0.75),
          std::nullopt,
          { { { 0.0, 0.0 }, { 0.25, 0.75 }, { 1.0, 1.0 } }, { 0.5, 0.5 } } },
        { "double click left of the first point",
          { { { 0.3, 0.0 }, { 1.0, 1.0 } }, { 0.5 } },
          at (0.1, 0.6),
          std::nullopt,
          { { { 0.3, 0.0 }, { 1.0, 1.0 } }, { 0.5 } } },
    };
    for (const auto& c : cases)
    {
        auto curve = c.curve;
        CurveEditor editor (curve);
        editor.setSize (editorWidth, editorHeight);
        auto changes = 0;
        editor.onChange = [&changes] { ++changes; };
        if (c.dragTo)
            widgetfixtures::dragFromTo (editor, c.press, *c.dragTo);
        else
            editor.mouseDoubleClick (widgetfixtures::mouseAt (editor, c.press, c.press));

        expectSameCurve (curve, c.expected, c.name);
        // Whether any change was reported must match whether the curve differs from its start, so
        // a gesture that changes nothing must not fire onChange.
        EXPECT_EQ (changes > 0, curve != c.curve) << c.name << ": onChange exactly when the curve changed";
    }
}

// While disabled, neither a drag of the first point nor a double click that would add a point may
// touch the curve.
TEST (CurveEditor, ADisabledEditorLeavesTheCurveAlone)
{
    auto curve = identity;
    CurveEditor editor (curve);
    editor.setSize (editorWidth, editorHeight);
    editor.setEnabled (false);
    widgetfixtures::dragFromTo (editor, at (0, 0), at (0.2, 0.6));
    editor.mouseDoubleClick (widgetfixtures::mouseAt (editor, at (0.25, 0.75), at (0.25, 0.75)));
    EXPECT_EQ (curve, identity);
}

// The plot runs from x 8 to 212 and from y 72 at the bottom to 8 at the top; positions beyond are
// clamped to 0 or 1. A 16 × 16 editor leaves no room inside the margins and maps everything to the
// origin.
TEST (CurveEditor, MouseOutsideThePlotMapsToItsEdges)
{
    struct Case
    {
        juce::Point<float> mouse;
        CurvePoint expected;
    };
    const Case cases[] = {
        { { 8.0f, 72.0f }, { 0.0, 0.0 } },    { { 212.0f, 8.0f }, { 1.0, 1.0 } },  { { 110.0f, 40.0f }, { 0.5, 0.5 } },
        { { -30.0f, 200.0f }, { 0.0, 0.0 } }, { { 400.0f, -9.0f }, { 1.0, 1.0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (plot.toCurve (c.mouse), c.expected) << c.mouse.toString();
    EXPECT_EQ ((CurvePlot { 16, 16 }.toCurve ({ 30.0f, 2.0f })), (CurvePoint { 0.0, 0.0 })) << "a plot with no room";
}

// With the first point at x 0.2, the last sample at or before it is 51/256 = 0.19921875, since
// 52/256 exceeds 0.2, so inputs 0 through 51/256 are muted. The identity mutes a range of zero
// length at input 0.
TEST (CurveEditor, ACurveThatStartsLateIsMutedBeforeItsFirstPoint)
{
    const VelocityCurve late { { { 0.2, 0.0 }, { 1.0, 1.0 } }, { 0.5 } };
    const auto ranges = mutedInputRanges (late);
    ASSERT_EQ (ranges.size(), 1u);
    EXPECT_EQ (ranges[0].first, 0.0);
    EXPECT_EQ (ranges[0].second, 51.0 / 256.0) << "the last sampled input at or before 0.2";
    EXPECT_EQ (mutedInputRanges (identity), (std::vector<std::pair<double, double>> { { 0.0, 0.0 } })) << "only input 0";
}

namespace
{
// Any pixel of the MUTE lettering in the band's bottom strip, clear of the curve along the bottom
// and of the first point's dot at the band's right end.
bool hasMuteLettering (const juce::Image& image, double bandEnd)
{
    // The band's fill is the background under translucent red; a pixel more than 40 redder than
    // that fill counts as lettering.
    const auto shadedRed = juce::Colour (0xff11161d).overlaidWith (juce::Colour (0x33ff5252)).getRed();
    // x runs from just inside the plot to 6 pixels short of the band's end, and y over the strip 9
    // to 20 pixels above the editor's bottom.
    for (auto x = 9; x < juce::roundToInt (at (bandEnd, 0).x) - 6; ++x)
        for (auto y = editorHeight - 20; y < editorHeight - 9; ++y)
            if (image.getPixelAt (x, y).getRed() > shadedRed + 40)
                return true;
    return false;
}
} // namespace

// Inside the band, at half the first point's x, the pixel must be the shaded fill, and at 0.9 it
// must be plain background; only the wider band carries the word.
TEST (CurveEditor, AMutedBandIsShadedAndNamedWhenItIsWideEnough)
{
    struct Case
    {
        double firstX;
        bool lettered;
    };
    // 0.2 of the plot is 40.8 pixels, 0.1 only 20.4: too narrow for the word.
    for (const auto& c : { Case { 0.2, true }, Case { 0.1, false } })
    {
        VelocityCurve curve { { { c.firstX, 0.0 }, { 1.0, 1.0 } }, { 0.5 } };
        CurveEditor editor (curve);
        editor.setSize (editorWidth, editorHeight);
        const auto image = widgetfixtures::paintOver (editor, juce::Colours::black);
        const auto shaded = juce::Colour (0xff11161d).overlaidWith (juce::Colour (0x33ff5252));
        const auto inBand = at (c.firstX / 2.0, 0.8).toInt();
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (inBand.x, inBand.y), shaded)) << c.firstX;
        const auto pastBand = at (0.9, 0.8).toInt();
        EXPECT_EQ (image.getPixelAt (pastBand.x, pastBand.y), juce::Colour (0xff11161d)) << c.firstX;
        EXPECT_EQ (hasMuteLettering (image, c.firstX), c.lettered) << c.firstX;
    }
}

TEST (CurveEditor, PaintsTheCurveItsPointsAndTheLastHit)
{
    auto curve = threePoints;
    CurveEditor editor (curve);
    editor.setSize (editorWidth, editorHeight);
    // The hit at input 0.8, output 0.3 puts a vertical marker line at x 0.8, probed near the
    // bottom at y 68, and a dot at the hit itself.
    editor.setLastHit (0.8, 0.3);
    const auto image = widgetfixtures::paintOver (editor, juce::Colours::black);
    const auto background = juce::Colour (0xff11161d);

    struct Probe
    {
        const char* what;
        juce::Point<int> where;
        juce::Colour expected;
    };
    const Probe probes[] = {
        { "background", { 30, 20 }, background },
        { "grid at half the input", { juce::roundToInt (at (0.5, 0).x), 66 }, juce::Colour (0xff2a333f) },
        { "first point", at (0, 0).toInt(), juce::Colour (0xffdfe9f5) },
        { "inner point", at (0.5, 0.8).toInt(), juce::Colour (0xff4aa3ff) },
        { "last point", at (1, 1).toInt(), juce::Colour (0xffdfe9f5) },
        { "last-hit line", { juce::roundToInt (at (0.8, 0).x), 68 }, background.overlaidWith (juce::Colour (0x66ffd166)) },
        { "last-hit dot", at (0.8, 0.3).toInt(), juce::Colour (0xffffd166) },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (p.where.x, p.where.y), p.expected))
            << p.what << " at " << p.where.toString() << ": " << image.getPixelAt (p.where.x, p.where.y).toDisplayString (true);

    // Negative coordinates clear the last hit, so the marker's pixel must return to plain
    // background.
    editor.setLastHit (-1.0, -1.0);
    const auto withoutHit = widgetfixtures::paintOver (editor, juce::Colours::black);
    EXPECT_EQ (withoutHit.getPixelAt (juce::roundToInt (at (0.8, 0).x), 68), background) << "no hit, no marker";
}

// A flat segment's handle cannot bend it, so its ring is drawn in the dim colour, while a rising
// segment's ring is drawn in the bright one.
TEST (CurveEditor, AHandleThatCannotBendIsDrawnDim)
{
    struct Case
    {
        const char* name;
        VelocityCurve curve;
        juce::Colour ring;
    };
    const Case cases[] = {
        { "rising segment", identity, juce::Colour (0xff7fc4ff) },
        { "flat segment", { { { 0.0, 0.5 }, { 1.0, 0.5 } }, { 0.5 } }, juce::Colour (0xff3d4a59) },
    };
    for (const auto& c : cases)
    {
        auto curve = c.curve;
        CurveEditor editor (curve);
        // 221 × 81 puts the handle at (0.5, 0.5) on the pixel centre (110.5, 40.5); the pixel 4 above
        // it lies wholly inside the ring's stroke.
        editor.setSize (221, 81);
        const auto image = widgetfixtures::paintOver (editor, juce::Colours::black);
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (110, 36), c.ring))
            << c.name << ": " << image.getPixelAt (110, 36).toDisplayString (true);
    }
}

/*
 * Checks the editor's views through `EditorFixture`: the velocity curve editor, the session cue
 * view and the level meter. Curve drags reach the processor directly. A curve set on the processor
 * reaches the editor only after `stateRevision` moves. The meter and the sensitivity knob show the
 * same reading.
 */
#include "ui/SensorMidiEditor.h"

#include "packs/PackFixtures.h"
#include "support/ProcessorAccess.h"
#include "ui/EditorFixture.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using bopwell::VelocityCurve;

TEST_F (EditorFixture, ACurveEditReachesTheProcessor)
{
    tick();
    auto& curveEditor = control<bopwellui::CurveEditor> ("curveEditor");
    // `CurvePlot` is given the editor's own 250x74 size, so its `toScreen()` gives the local pixel
    // for a curve point. Dragging from (0,0) to (0,0.5) lifts the first point, and the processor's
    // two-point curve matches what the editor shows.
    ASSERT_EQ (curveEditor.getBounds(), juce::Rectangle<int> (16, 600, 250, 74));
    const bopwellui::CurvePlot plot { 250, 74 };
    widgetfixtures::dragFromTo (curveEditor, plot.toScreen ({ 0.0, 0.0 }), plot.toScreen ({ 0.0, 0.5 }));

    const auto curve = h.processor.getCurve();
    ASSERT_EQ (curve.points.size(), 2u);
    EXPECT_EQ (curve.points[0], (bopwell::CurvePoint { 0.0, 0.5 }));
    EXPECT_EQ (curve, curveEditor.shownCurve());
}

TEST_F (EditorFixture, AChangedStateBringsTheProcessorsCurveIntoTheEditor)
{
    tick();
    const VelocityCurve restored { { { 0.2, 0.0 }, { 0.6, 0.7 }, { 1.0, 1.0 } }, { 0.4, 0.5 } };
    // Setting the processor's curve alone leaves the editor on the identity curve. Only a bump of
    // `stateRevision` followed by a tick reloads it.
    h.processor.setCurve (restored);
    tick();
    EXPECT_EQ (control<bopwellui::CurveEditor> ("curveEditor").shownCurve(), VelocityCurve::identity()) << "not before the counter moves";

    SensorMidiProcessorTestAccess::state (h.processor).stateRevision.fetch_add (1);
    tick();
    EXPECT_EQ (control<bopwellui::CurveEditor> ("curveEditor").shownCurve(), restored);
}

TEST_F (EditorFixture, AFreeRunSessionIsCuedWithItsScenarioAndRows)
{
    bopwell::testing::ScratchFolder scratch;
    tick();
    // The cue kind is 0 with no session and 8 once a free-run session is seen. The second tick is
    // needed before the cue text holds the scenario name and the row counts. `secondsLeft` must be
    // within 0.05 s of the status value.
    EXPECT_EQ (control<bopwellui::CueView> ("cueView").shown().kind, 0);
    ASSERT_TRUE (h.processor.startFreeRunSession (scratch.file ("session.csv"), "single"));
    tick();
    tick();
    const auto status = h.processor.readStatus();
    const auto& cue = control<bopwellui::CueView> ("cueView").shown();
    EXPECT_EQ (cue.kind, 8);
    EXPECT_TRUE (cue.text.startsWith ("single   ")) << cue.text;
    EXPECT_TRUE (cue.text.endsWith (" rows, 0 dropped")) << cue.text;
    EXPECT_NEAR (cue.secondsLeft, status.sessionCueSeconds, 0.05);
    h.processor.stopSession();
}

TEST_F (EditorFixture, TheLevelMeterAndTheSensitivityArcShowTheSameReading)
{
    auto& state = SensorMidiProcessorTestAccess::state (h.processor);
    tick (false);
    // The peak is set to twice the detection threshold between two sample-less ticks, so the meter
    // shows a fired hit. Its level and threshold must equal exactly the knob's arc fractions.
    state.envelopePeak.store (state.detectionThreshold.load() * 2.0);
    tick (false);
    const auto& meter = control<bopwellui::LevelMeter> ("levelMeter").shown();
    EXPECT_TRUE (meter.fired);
    EXPECT_EQ (meter.level, control<bopwellui::RotaryControl> ("sensitivityControl").getLevelFraction());
    EXPECT_EQ (meter.threshold, control<bopwellui::RotaryControl> ("sensitivityControl").getThresholdFraction());
}

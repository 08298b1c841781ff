/*
 * Checks the diagnostics text rules: the session cue for a scripted step and for a free run, when
 * two cues count as looking alike, and the velocity curve caption on each platform.
 */
#include "ui/DiagnosticsRules.h"

#include <gtest/gtest.h>

using bopwell::ProcessorStatus;
using namespace bopwellui;

TEST (SessionCue, ScriptedStepsAndFreeRuns)
{
    ProcessorStatus s;
    s.sessionStatus = 1;
    s.sessionCue = 2;
    s.sessionCueSeconds = 4.26;
    auto cue = sessionCue (s, {});
    // The count matches the step's text, six strokes of four each: 6 x 4 = 24.
    EXPECT_EQ (cue.count, 24);
    EXPECT_EQ (cue.text, "flam x6 (4 each)");

    s.sessionCue = 3;
    EXPECT_EQ (sessionCue (s, {}).text, "");

    s.sessionFreeRun = true;
    s.sessionRowsWritten = 1200;
    s.sessionDroppedRows = 2;
    EXPECT_EQ (sessionCue (s, "typing").text, "typing   1200 rows, 2 dropped");

    auto later = cue;
    later.secondsLeft = 4.29;
    EXPECT_TRUE (cue.looksLike (later)) << "the same tenth of a second";
    later.secondsLeft = 4.1;
    EXPECT_FALSE (cue.looksLike (later));
}

TEST (CurveCaption, SaysWhatTheCurvesOutputSetsOnLinuxAndKeepsTheDescribedWordsOnMacOS)
{
    EXPECT_EQ (curveCaptionText (bopwell::DesktopPlatform::macOS), "Velocity sensitivity   -   X: input force      Y: output level");
    EXPECT_EQ (curveCaptionText (bopwell::DesktopPlatform::linuxDesktop),
               "Velocity sensitivity - X: input force   Y: shown level, MIDI velocity");
}

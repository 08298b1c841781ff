/*
 * Tests StrikeCapture, which is fed sensor frames one captureStep at a time, cuts a window around
 * the first frame whose level passes the trigger, and hands that window over once through
 * takeOver. The expected window is 544 frames: 32 before the trigger, the trigger frame at index
 * 32, and 511 after it. The window can be taken only on the step after its last frame. After a cut
 * the capture stays disarmed until a level below the quiet level arrives. The export tests pin the
 * CSV text of a snapshot and how writeCaptureCsv replaces a file.
 */
#include "diagnostics/StrikeCapture.h"
#include "packs/PackFixtures.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace bopwell;

namespace
{
// Puts the level in raw, the field the trigger reads and the export's raw_g column shows; the rest
// of the frame keeps its defaults.
SensorFrame motion (float raw, int tag = 0)
{
    SensorFrame frame;
    frame.raw = raw;
    frame.dx = static_cast<float> (tag); // identifies the sample in the cut
    return frame;
}

// feed and quiet share next, so every frame's tag is its position in the whole stream and a
// snapshot slot can be checked against the index it should hold. The rate 802.5 and the flag true
// passed on every step come back as the snapshot's rateHz and gyroPresent.
struct CaptureRig
{
    // Feeds frames tagged with their index in the stream.
    void feed (std::initializer_list<float> levels)
    {
        for (const float level : levels)
            capture.captureStep (motion (level, next++), 802.5, 0.00045, true);
    }
    void quiet (int samples, float level = 0.0f)
    {
        for (int i = 0; i < samples; ++i)
            capture.captureStep (motion (level, next++), 802.5, 0.00045, true);
    }

    StrikeCapture capture;
    int next = 0;
};
} // namespace

TEST (StrikeCapture, CutsThirtyTwoSamplesBeforeTheTriggerAndFiveHundredElevenAfter)
{
    CaptureRig rig;
    rig.quiet (100);
    rig.feed ({ 0.01f }); // exactly the level: no trigger
    // Tag 101 triggers, so a level just above 0.01 is enough.
    rig.feed ({ 0.0101f });
    // Tags 102 to 612 fill the 511 frames after the trigger, yet the cut is not handed over until
    // one more step.
    rig.quiet (511);
    StrikeCaptureSnapshot snapshot;
    EXPECT_FALSE (rig.capture.takeOver (snapshot));
    rig.quiet (1);

    ASSERT_TRUE (rig.capture.takeOver (snapshot));
    EXPECT_EQ (snapshot.frames[32].dx, 101.0f); // the trigger frame
    // 101 − 32 = 69 opens the cut, and 101 + 511 = 612 closes it at index 543.
    EXPECT_EQ (snapshot.frames[0].dx, 69.0f);
    EXPECT_EQ (snapshot.frames[543].dx, 612.0f);
    EXPECT_EQ (snapshot.rateHz, 802.5);
    EXPECT_TRUE (snapshot.gyroPresent);
    EXPECT_FALSE (rig.capture.takeOver (snapshot)); // taken once
}

TEST (StrikeCapture, ReArmsOnlyBelowTheQuietLevelAndNeverWhileACaptureWaits)
{
    CaptureRig rig;
    rig.feed ({ 0.5f });
    rig.quiet (200, 0.5f); // a second strike inside the capture starts nothing new
    // 200 + 312 = 512 steps after the trigger, the same count the first test needed before the
    // handover.
    rig.quiet (312, 0.006f);
    StrikeCaptureSnapshot snapshot;
    ASSERT_TRUE (rig.capture.takeOver (snapshot));
    EXPECT_EQ (snapshot.frames[32].dx, 0.0f);

    // The levels just fed were 0.006 and 0.5, none below the quiet level, so this strike finds the
    // capture still disarmed.
    rig.feed ({ 0.5f });
    EXPECT_FALSE (rig.capture.takeOver (snapshot));
    rig.quiet (600, 0.006f); // 0.006 itself keeps it disarmed
    EXPECT_FALSE (rig.capture.takeOver (snapshot));
    // 0.0059 re-arms and 0.02 triggers on the very next frame, which the snapshot's slot 32 shows.
    rig.feed ({ 0.0059f, 0.02f });
    rig.quiet (512);
    ASSERT_TRUE (rig.capture.takeOver (snapshot));
    EXPECT_EQ (snapshot.frames[32].raw, 0.02f);
}

TEST (StrikeCapture, CapturingAllocatesNothing)
{
    CaptureRig rig;
    // Counting starts after the rig is built, so only the stepping is measured: a trigger, the
    // full cut, the handover wait and well over a thousand frames past it.
    const test::AllocationCounter counter;
    rig.quiet (50);
    rig.feed ({ 0.5f });
    rig.quiet (2000);
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (StrikeCapture, ExportsTheCaptureFile)
{
    StrikeCaptureSnapshot snapshot;
    snapshot.rateHz = 0.0; // never measured: exported as 802.5
    snapshot.threshold = 0.00045161489896227997;
    // The ten values fill the row's columns from raw_g to fired, in the header row's order.
    snapshot.frames[32] = { 0.0123456f, 0.004f, -0.0000004f, 0.5f, -0.25f, 1.23456f, 0.0f, -2.0f, 1, 1 };

    std::istringstream text (captureCsvText (snapshot));
    std::vector<std::string> lines;
    for (std::string line; std::getline (text, line);)
        lines.push_back (line);

    // Eight header lines, the last holding the column names, then one row per frame of the
    // 544-frame cut.
    ASSERT_EQ (lines.size(), 8u + 544u);
    EXPECT_EQ (lines[0], "# sensorRateHz,802.5");
    EXPECT_EQ (lines[1], "# preSamplesBeforeTrigger,32");
    // The threshold prints with six significant digits.
    EXPECT_EQ (lines[4], "# residualThreshold,0.000451615");
    EXPECT_EQ (lines[5], "# gyroPresent,0");
    EXPECT_EQ (lines[6], "# axisMode,0");
    EXPECT_EQ (lines[7], "sample,t_ms,raw_g,env_g,dx_g,dy_g,dz_g,gx_dps,gy_dps,gz_dps,gyro_fresh,fired");
    // A row's time is (sample − 32) / rate in milliseconds: −32000 / 802.5 gives −39.875 for row
    // 0, and 511000 / 802.5 gives 636.760 for row 543.
    EXPECT_TRUE (lines[8].starts_with ("0,-39.875,"));
    // Accelerations print with six decimals and gyro rates with four; −0.0000004 keeps its sign as
    // −0.000000.
    EXPECT_EQ (lines[8 + 32], "32,0.000,0.012346,0.004000,-0.000000,0.500000,-0.250000,1.2346,0.0000,-2.0000,1,1");
    EXPECT_TRUE (lines[8 + 543].starts_with ("543,636.760,"));
}

TEST (StrikeCapture, ExportRoundsExactTiesAwayFromZero)
{
    StrikeCaptureSnapshot snapshot;
    snapshot.rateHz = 16000.0; // rows 0.0625 ms apart: every odd row's time is a tie at three decimals
    snapshot.frames[33] = { 0.0078125f, -0.0078125f, -0.0000001f, 0.0390625f, 0.0f, 0.03125f, -0.03125f, -0.00001f, 0, 0 };

    std::istringstream text (captureCsvText (snapshot));
    std::vector<std::string> lines;
    for (std::string line; std::getline (text, line);)
        lines.push_back (line);

    ASSERT_EQ (lines.size(), 8u + 544u);
    // Ties go away from zero in every column: 0.0078125 becomes 0.007813, 0.0390625 becomes
    // 0.039063, 0.03125 becomes 0.0313, and −0.00001 prints as −0.0000.
    EXPECT_EQ (lines[8 + 33], "33,0.063,0.007813,-0.007813,-0.000000,0.039063,0.000000,0.0313,-0.0313,-0.0000,0,0");
    // Row 31 is one step before the trigger, at −0.0625 ms, which rounds to −0.063, the mirror of
    // row 33.
    EXPECT_TRUE (lines[8 + 31].starts_with ("31,-0.063,")) << lines[8 + 31];
}

TEST (StrikeCapture, ExportReplacesTheTargetWholeOrReportsFailure)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto& folder = scratch.root();
    const auto target = folder.getChildFile ("capture.csv");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // An empty snapshot overwrites the old text, and its rate of 0 still exports as 802.5.
    EXPECT_TRUE (writeCaptureCsv (target, {}));
    EXPECT_TRUE (target.loadFileAsString().startsWith ("# sensorRateHz,802.5\n"));
    // A target whose folder does not exist makes the write return false.
    EXPECT_FALSE (writeCaptureCsv (folder.getChildFile ("missing/capture.csv"), {}));
}

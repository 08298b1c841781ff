/*
 * Tests the calibration procedure sample by sample at 800 samples a second. It runs a settle phase
 * of 800 samples, a quiet check of 1600, fifteen taps, and a tail of 480 samples before it counts
 * as captured and asks for analysis. A rig feeds it quiet samples with tiny repeatable noise and
 * taps as decaying bursts, so tests can count samples to each boundary. Further tests cover the
 * quiet check's limits, undo, pause, cancel, compaction of long captures, allocation-free
 * capturing, and the texts shown for results.
 */
#include "calibration/CalibrationProcedure.h"
#include "DeskCalibrationCapture.h"
#include "calibration/CalibrationAnalysis.h"
#include "calibration/CalibrationTexts.h"
#include "calibration/QuietCheck.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{
// At 800 Hz one sample is 1.25 ms, so 0.4 s is 320 samples and 0.6 s is 480.
constexpr double rate = 800.0; // exactly, so that the durations come out in whole samples

// Feeds the procedure by hand: a quiet surface with a little noise, and taps as bursts of motion.
struct ProcedureRig
{
    // Requested in the constructor, so samples fed afterwards start the settle phase, and any
    // allocation the request makes comes before a counter made in a test.
    ProcedureRig() { procedure.request (rate); }

    void sample (double level)
    {
        // A 64-bit linear congruential step from the fixed seed 42, so each run sees the same
        // noise.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 24 bits over 2^24 give a value in [0, 1); shifted by 0.5 and scaled, the noise
        // stays within ±5e-6.
        const double noise = 1e-5 * (static_cast<double> (state >> 40) / 16777216.0 - 0.5);
        const std::array<double, 3> highPass { noise, -noise, level + noise };
        // The second argument is the length of the three-axis vector just built: the square root
        // of noise² + noise² + (level + noise)².
        procedure.captureStep (highPass, std::sqrt (2 * noise * noise + (level + noise) * (level + noise)));
    }

    void quiet (int samples)
    {
        for (int i = 0; i < samples; ++i)
            sample (0.0);
    }

    // A tap: a burst of motion that rings down; the tap is complete 320 samples after its onset.
    void tap (double level = 0.01)
    {
        // Feeds 321 samples, i from 0 to 320, falling by a factor of e every 40 samples.
        for (int i = 0; i <= 320; ++i)
            sample (level * std::exp (-i / 40.0));
    }

    // Settle and quiet check, ready for the first tap.
    void throughQuietCheck()
    {
        quiet (2400);
        ASSERT_EQ (procedure.phase(), CalibrationPhase::taps);
    }

    // Taps and the quiet stretches in between (0.6 s onset to onset, 0.1 s of quiet first).
    void taps (int count)
    {
        // Each tap with its quiet stretch takes 321 + 239 = 560 samples.
        for (int t = 0; t < count; ++t)
        {
            tap();
            quiet (239);
        }
    }

    CalibrationProcedure procedure;
    std::uint64_t state = 42;
};
} // namespace

TEST (CalibrationProcedure, PhasesLastTheirTimeInSamplesOfTheCaptureRate)
{
    ProcedureRig rig;
    rig.quiet (799);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::settle);
    rig.quiet (1);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::quietCheck);
    EXPECT_EQ (rig.procedure.progress(), 2.0);
    rig.quiet (1599);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::quietCheck);
    rig.quiet (1);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::taps);
    EXPECT_TRUE (rig.procedure.isReadyForTap());

    // Fourteen taps with their quiet and a fifteenth tap: the fifteenth moves the procedure into
    // the tail, which ends 480 samples later.
    rig.taps (14);
    rig.tap();
    EXPECT_EQ (rig.procedure.tapCount(), 15);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::tail);
    rig.quiet (479);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::tail);
    rig.quiet (1);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::captured);
    EXPECT_TRUE (rig.procedure.isAnalysisRequested());
    EXPECT_FALSE (rig.procedure.isRunning());
}

TEST (CalibrationProcedure, TapsAreCaptured400MsAndNeed600MsAndAQuietStretchBetween)
{
    ProcedureRig rig;
    rig.throughQuietCheck();
    rig.quiet (10);
    // The count before the loud sample is the index that sample gets, which is the onset recorded
    // for the tap.
    const int onset = rig.procedure.sampleCount();
    rig.sample (0.01);
    EXPECT_TRUE (rig.procedure.isTapInProgress());
    rig.quiet (319);
    EXPECT_TRUE (rig.procedure.isTapInProgress());
    rig.quiet (1); // the 320th sample after the onset completes the tap
    EXPECT_FALSE (rig.procedure.isTapInProgress());
    EXPECT_EQ (rig.procedure.tapCount(), 1);
    EXPECT_EQ (rig.procedure.captureSnapshot().tapOnsets[0], onset);

    // The onset, the 320 samples after it and 150 quiet ones put the next loud sample 471 samples
    // after the onset, short of the 480 needed.
    rig.quiet (150); // 471 samples after the onset, with a quiet stretch: still too soon
    rig.sample (0.01);
    EXPECT_FALSE (rig.procedure.isTapInProgress());
    rig.quiet (6); // motion keeps the stretch from counting as quiet: 8 samples back per loud one
    rig.quiet (80);
    EXPECT_TRUE (rig.procedure.isReadyForTap());
    rig.sample (0.01);
    EXPECT_TRUE (rig.procedure.isTapInProgress());
}

TEST (QuietCheck, RefusesTooLittleDataMovementAndAnUnsteadyBackground)
{
    auto quietCapture = [] (const std::vector<double>& motion)
    {
        CalibrationCapture capture;
        for (const double m : motion)
        {
            capture.x.push_back (0.0f);
            capture.y.push_back (0.0f);
            capture.z.push_back (static_cast<float> (m));
            capture.label.push_back (CalibrationCapture::quietLabel);
        }
        return capture;
    };
    // Quarters of 400 values around the given levels, spread 0.6 to 1.4 times, each quarter's lower
    // median exactly its level.
    auto quarters = [] (std::array<double, 4> levels, int runAbove = 0)
    {
        std::vector<double> motion;
        for (const double level : levels)
            for (int k = 0; k < 400; ++k)
                motion.push_back (level * (1.0 + ((k % 9) - 4) * 0.1));
        for (int k = 0; k < runAbove; ++k)
            motion[700 + static_cast<size_t> (k)] = 100.0;
        return motion;
    };

    struct Case
    {
        const char* what;
        std::vector<double> motion;
        int code;
    };
    // 799 samples, under a second at 800 Hz, fails with code 1. Quarter medians 1.0, 1.2, 1.5, 1.0
    // give a segmentRatio of 1.5, which passes, while 1.6 fails with code 12. A run of three
    // values of 100 passes, and a run of four fails with code 11.
    const Case cases[] = {
        { "799 samples", std::vector<double> (799, 1.0), 1 },
        { "a run of 3 above the motion limit", quarters ({ 1.0, 1.0, 1.0, 1.0 }, 3), 0 },
        { "a run of 4 above the motion limit", quarters ({ 1.0, 1.0, 1.0, 1.0 }, 4), 11 },
        { "quarters 1.0, 1.2, 1.5, 1.0", quarters ({ 1.0, 1.2, 1.5, 1.0 }), 0 },
        { "quarters 1.0, 1.6", quarters ({ 1.0, 1.6, 1.0, 1.0 }), 12 },
    };
    for (const auto& c : cases)
    {
        const auto result = quietCheck (quietCapture (c.motion), rate);
        EXPECT_EQ (result.failureCode, c.code) << c.what;
    }
    EXPECT_EQ (quietCheck (quietCapture (quarters ({ 1.0, 1.2, 1.5, 1.0 })), rate).segmentRatio, 1.5);
}

TEST (CalibrationProcedure, UndoRemovesTheLastTapAndItsSamples)
{
    ProcedureRig rig;
    rig.throughQuietCheck();
    EXPECT_FALSE (rig.procedure.undoLastStep()); // nothing to undo yet
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::taps);

    rig.taps (14);
    rig.tap();
    ASSERT_EQ (rig.procedure.phase(), CalibrationPhase::tail);
    const int lastOnset = rig.procedure.captureSnapshot().tapOnsets[14];

    EXPECT_TRUE (rig.procedure.undoLastStep());
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::taps);
    EXPECT_EQ (rig.procedure.tapCount(), 14);
    // Undo also drops the samples recorded since the last tap's onset, so recording resumes at
    // that index.
    EXPECT_EQ (rig.procedure.sampleCount(), lastOnset);
    EXPECT_EQ (rig.procedure.captureSnapshot().tapOnsets[14], -1);
    // After undo, a new quiet stretch is needed before the next tap counts.
    EXPECT_FALSE (rig.procedure.isReadyForTap());
}

TEST (CalibrationProcedure, PausingDuringATapDropsItAndResumingWantsAFreshQuietStretch)
{
    ProcedureRig rig;
    rig.throughQuietCheck();
    rig.taps (1);
    rig.quiet (300);
    const int onset = rig.procedure.sampleCount();
    rig.sample (0.01);
    rig.quiet (50);
    ASSERT_TRUE (rig.procedure.isTapInProgress());

    rig.procedure.pause();
    EXPECT_FALSE (rig.procedure.isTapInProgress());
    // Pause drops the tap in progress together with its samples back to its onset, but keeps the
    // tap completed earlier.
    EXPECT_EQ (rig.procedure.sampleCount(), onset);
    EXPECT_EQ (rig.procedure.tapCount(), 1);
    rig.quiet (100);
    EXPECT_EQ (rig.procedure.sampleCount(), onset); // nothing is recorded while paused

    rig.procedure.resume();
    // The loud sample after these is the 480th since the resume and is refused. After 90 more
    // quiet samples, the next loud one is taken.
    rig.quiet (479);
    rig.sample (0.01);
    EXPECT_FALSE (rig.procedure.isTapInProgress()); // 0.6 s have not passed since the resume
    rig.quiet (90);
    rig.sample (0.01);
    EXPECT_TRUE (rig.procedure.isTapInProgress());
}

TEST (CalibrationProcedure, CancelReturnsToIdle)
{
    ProcedureRig rig;
    rig.quiet (100);
    rig.procedure.cancel();
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::idle);
    EXPECT_FALSE (rig.procedure.isRequestedOrRunning());
    rig.quiet (10);
    // Samples fed after cancel are not recorded; the count stays at the 100 fed before it.
    EXPECT_EQ (rig.procedure.sampleCount(), 100);
}

TEST (CalibrationProcedure, CompactionKeepsWhatTheAnalysisMeasures)
{
    // Taps nine seconds apart make a capture of over 100 000 samples, which the tap phase compacts.
    test::DeskCalibration session;
    session.surface = DeskSurface::slowlyRinging();
    session.tapSpacingSeconds = 9.0;
    const auto full = session.record();
    ASSERT_GE (full.x.size(), CalibrationProcedure::compactAt);

    auto compacted = full;
    CaptureMarks marks { full.tapOnsets.back(), -1 };
    {
        const test::AllocationCounter counter;
        // compactCapture works in place on the capture's vectors without allocating. Analysing the
        // compacted capture must give exactly the same background, live reference and coefficients
        // as the full one.
        compactCapture (compacted, rate, marks);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    ASSERT_LT (compacted.x.size(), full.x.size() / 4);

    const auto before = analyseCalibration (full, rate);
    const auto after = analyseCalibration (compacted, rate);
    ASSERT_TRUE (before.succeeded) << before.detail;
    ASSERT_TRUE (after.succeeded) << after.detail;
    EXPECT_EQ (after.background, before.background);
    EXPECT_EQ (after.liveReference, before.liveReference);
    EXPECT_EQ (after.coefs, before.coefs);
}

TEST (CalibrationTexts, MessagesAndDisplayTexts)
{
    EXPECT_EQ (calibrationMessageFor (9), "The sensor stopped. Retry the sensor, then try again.");
    EXPECT_EQ (calibrationMessageFor (12), "Move to a steadier surface and try again.");
    EXPECT_EQ (calibrationMessageFor (42), "Calibration was interrupted. Try again.");
    EXPECT_EQ (calibrationDetailFor (11), "Movement was detected during the quiet background check");

    CalibrationResult result;
    result.margin = 4.0;
    result.shakeRatio = 1.0;
    // A shake ratio of 1.0 adds nothing; 1.6 appends the note about the background shaking.
    EXPECT_EQ (acceptedCalibrationText (result), "Calibration OK - margin 4.0x.  Press Apply.");
    result.shakeRatio = 1.6;
    EXPECT_EQ (acceptedCalibrationText (result),
               "Calibration OK - margin 4.0x.  Press Apply.  (Background shook during capture - if detection "
               "feels off, recalibrate in a stiller moment.)");
    result.calibrationResultCode = 7;
    result.detail = "Ringing removal was below 0.80";
    result.margin = 0.25;
    EXPECT_EQ (failedCalibrationText (result),
               "The surface response wasn't clear. Tap the same spot firmly.\nPress Power to use your previous calibration.");
    EXPECT_EQ (failedTechnicalCalibrationText (result), "CALIBRATION FAILED - Ringing removal was below 0.80   margin 0.25x (gate 2.0x)");

    // 4 of 15 is 26.7 percent, shown rounded as 27. A step of 20 is shown as 15 of 15 and 100
    // percent.
    EXPECT_EQ (calibrationProgressText (4, tapInstruction (4)), "4 of 15 steps, 27 percent\nMedium Tap");
    EXPECT_EQ (calibrationProgressText (20, tapInstruction (2)), "15 of 15 steps, 100 percent\nFirm Tap");
    EXPECT_EQ (tapInstruction (0), "Light Tap");
}

TEST (CalibrationTexts, NameTheComputerAndItsSensorSettingsInEachPlatformsWords)
{
    struct Case
    {
        DesktopPlatform platform;
        std::string keepStill;
        std::string silentSensor;
    };
    const Case cases[] {
        { DesktopPlatform::macOS, "Keep the MacBook still and try again.",
          "Motion sensor is not sending data. Allow Bopwell in macOS Privacy & Security, then press Retry sensor." },
        { DesktopPlatform::linuxDesktop, "Keep the laptop still and try again.",
          "Motion sensor is not sending data. Install Bopwell's udev rule and reload it (sudo udevadm control --reload-rules && sudo "
          "udevadm trigger), make sure no other program holds the accelerometer, then press Retry sensor." },
    };
    CalibrationResult movedDuringTheQuietCheck;
    movedDuringTheQuietCheck.calibrationResultCode = 11;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keepStill);
        // Code 11 names the computer in each platform's words, while code 12 reads the same on
        // both.
        EXPECT_EQ (calibrationMessageFor (11, c.platform), c.keepStill);
        EXPECT_EQ (failedCalibrationText (movedDuringTheQuietCheck, c.platform),
                   c.keepStill + "\nPress Power to use your previous calibration.");
        EXPECT_EQ (silentSensorRefusal (c.platform), c.silentSensor);
        EXPECT_EQ (calibrationMessageFor (12, c.platform), "Move to a steadier surface and try again.") << "names no computer";
    }
}

TEST (CalibrationProcedure, CapturingAllocatesNothingOnceRequested)
{
    ProcedureRig rig;
    // Made after the rig's constructor has requested the procedure, so only the capture itself,
    // through to captured, is counted.
    const test::AllocationCounter counter;
    rig.throughQuietCheck();
    rig.taps (15);
    rig.quiet (480);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (rig.procedure.phase(), CalibrationPhase::captured);
}

/*
 * Runs diagnostic sessions on a SensorMidiProcessor driven by a test harness, then checks the CSV
 * each session writes. Scripted sessions step through their phases and end with a "# END" footer;
 * free runs record a named scenario and its playback state. A running session must refuse changes
 * to settings, packs, calibration, power, state restore and sensor retries. SessionRig feeds the
 * desk one sample at a time and waits for the session writer before each one, so the footers can
 * expect no dropped rows.
 */
#include "packs/PackFixtures.h"
#include "support/Eventually.h"
#include "support/ProcessorHarness.h"

#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <thread>

using namespace bopwell;

namespace
{

// A processor with a recording target, fed from a quiet desk at 800 Hz. The feed waits for the
// session's writer whenever the ring fills up, as a real-time sensor never would need to.
struct SessionRig
{
    void feed (double seconds)
    {
        // Seconds are rounded to whole samples at 800 Hz: 0.01 s gives 8 samples and 0.5 s gives
        // 400.
        const int samples = static_cast<int> (seconds * 800.0 + 0.5);
        for (int i = 0; i < samples; ++i)
        {
            harness.waitForSessionWriter();
            harness.feed (desk, 1);
        }
    }

    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addLines (target.loadFileAsString());
        // Blank lines are removed, so the last entry is the footer line.
        result.removeEmptyStrings();
        return result;
    }

    bopwell::testing::ScratchFolder scratch;
    juce::File target = scratch.file ("session.csv");
    // The harness is built with the detector's nominal rate and a sensor rate of 800 Hz.
    test::ProcessorHarness harness { HitDetector::nominalRateHz, 800.0 };
    SensorMidiProcessor& processor = harness.processor;
    DeskModel desk;
};

// Column 12, counting from 0, of a data row holds its phase.
int phaseOf (const juce::String& row) { return juce::StringArray::fromTokens (row, ",", "")[12].getIntValue(); }

} // namespace

TEST (DiagnosticSession, TheScriptRunsItsWindowsAndFinishesWithACompleteFile)
{
    SessionRig rig;
    rig.feed (0.01);
    ASSERT_TRUE (rig.processor.startScriptedSession (rig.target));
    EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::leadIn);

    // 38 s is more than the script needs. At the end the session has stopped running but is still
    // finishing, and one supervise tick moves it to finished.
    rig.feed (38.0);
    EXPECT_FALSE (rig.processor.readStatus().sessionRunning);
    EXPECT_TRUE (rig.processor.readStatus().sessionFinishing);
    rig.processor.superviseTick();
    EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::finished);

    const auto lines = rig.lines();
    ASSERT_TRUE (lines[lines.size() - 1].startsWith ("# END,rows,")) << lines[lines.size() - 1];
    const auto footer = juce::StringArray::fromTokens (lines[lines.size() - 1], ",", "");
    // The footer alternates names and values, "# END,rows,N,dropped,N,completed,N,lastPhase,N,…",
    // so the values sit at odd indices.
    EXPECT_EQ (footer[4], "0"); // dropped
    EXPECT_EQ (footer[6], "1"); // completed
    EXPECT_EQ (footer[8], "3"); // lastPhase

    // 37.45 s at 802.5 Hz, the rate the detector keeps for an 800 Hz sensor.
    const int rows = footer[2].getIntValue();
    // 37.45 × 802.5 ≈ 30053 rows, allowing 10 either way.
    EXPECT_NEAR (rows, 37.45 * 802.5, 10.0);
    int firstRow = 0;
    // This skips the "#" comment lines and the "sample" header to reach the first data row.
    while (lines[firstRow].startsWith ("#") || lines[firstRow].startsWith ("sample"))
        ++firstRow;
    // The data rows between the header and the footer must match the count the footer gives.
    EXPECT_EQ (lines.size() - firstRow - 1, rows);

    std::vector<int> phaseRuns; // the phase of each run of equal phases, in order
    for (int i = firstRow; i < lines.size() - 1; ++i)
        if (phaseRuns.empty() || phaseRuns.back() != phaseOf (lines[i]))
            phaseRuns.push_back (phaseOf (lines[i]));
    // Quiet phase 0 comes before, between and after the three measured windows 1, 2 and 3.
    EXPECT_EQ (phaseRuns, (std::vector<int> { 0, 1, 0, 2, 0, 3, 0 }));
}

TEST (DiagnosticSession, StoppingTheScriptInItsSecondWindowKeepsAnIncompleteFooter)
{
    SessionRig rig;
    rig.feed (0.01);
    ASSERT_TRUE (rig.processor.startScriptedSession (rig.target));
    // That is 16.15 s in all, which the script places during its second measured window, cue 1.
    rig.feed (2 + 3 + 5.15 + 2 + 3 + 1.0); // one second into step 5
    EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::measuring);
    EXPECT_EQ (rig.processor.readStatus().sessionCue, 1);

    rig.processor.stopSession();
    EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::stoppedByUser);
    // Stopping by hand clears the cue. The footer then shows the session as not completed, with
    // window 2 as the last phase.
    EXPECT_EQ (rig.processor.readStatus().sessionCue, -1);
    const auto footer = juce::StringArray::fromTokens (rig.lines()[rig.lines().size() - 1], ",", "");
    EXPECT_EQ (footer[0], "# END");
    EXPECT_EQ (footer[6], "0"); // completed
    EXPECT_EQ (footer[8], "2"); // lastPhase
}

TEST (DiagnosticSession, AFreeRunKeepsPowerOffUnlessItsScenarioIsArmed)
{
    struct Case
    {
        const char* scenario;
        const char* playbackLine;
        bool powerAllowed;
    };
    // Only the typing scenario suppresses playback, and with it power, both at start and when
    // power is asked for later.
    const Case cases[] = {
        { "typing", "# playback,suppressed", false },
        { "long-run", "# playback,armed", true },
        { "self-feedback", "# playback,armed", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scenario);
        SessionRig rig;
        ASSERT_TRUE (rig.harness.powerOn (rig.desk));
        ASSERT_TRUE (rig.processor.startFreeRunSession (rig.target, c.scenario));
        EXPECT_EQ (rig.processor.readStatus().powerOn, c.powerAllowed);
        EXPECT_EQ (rig.processor.setPower (true), c.powerAllowed);
        rig.feed (0.5);
        EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::freeRun);
        // 400 samples counted at the kept rate of 802.5 Hz give about 0.498 s.
        EXPECT_NEAR (rig.processor.readStatus().sessionCueSeconds, 0.5 * 800.0 / 802.5, 0.01);

        rig.processor.stopSession();
        EXPECT_EQ (rig.processor.readStatus().sessionStatus, SessionStatus::finished);
        const auto lines = rig.lines();
        EXPECT_TRUE (lines.contains (c.playbackLine));
        EXPECT_TRUE (lines.contains (juce::String ("# scenario,") + c.scenario));
        // 0.5 s at 800 Hz gives 400 rows.
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("# END,rows,400,dropped,0,completed,1,lastPhase,0,durationUs,"));
    }
}

TEST (DiagnosticSession, ASessionCannotStartWhileTheSensorOrACalibrationIsBusy)
{
    {
        SCOPED_TRACE ("a calibration is running");
        SessionRig rig;
        rig.feed (0.01);
        // An empty string from beginCalibration means calibration started.
        ASSERT_EQ (rig.processor.beginCalibration(), "");
        EXPECT_FALSE (rig.processor.startScriptedSession (rig.target));
        EXPECT_FALSE (rig.target.exists());
    }
    {
        SCOPED_TRACE ("the sensor has failed");
        bopwell::testing::ScratchFolder scratch;
        ManualEngineClock clock;
        // This processor has no harness, so it is checked only after it reports a failed sensor.
        SensorMidiProcessor processor (clock); // its sensor has no device to open
        ASSERT_TRUE (test::eventually ([&] { return processor.readStatus().sensorFailed; }));
        EXPECT_FALSE (processor.startFreeRunSession (scratch.file ("session.csv"), "typing"));
        EXPECT_FALSE (scratch.file ("session.csv").exists());
    }
    {
        SCOPED_TRACE ("a session is already recording");
        SessionRig rig;
        // Here the session starts with no samples fed. A second start is refused and creates no
        // file.
        ASSERT_TRUE (rig.processor.startScriptedSession (rig.target));
        EXPECT_FALSE (rig.processor.startScriptedSession (rig.scratch.file ("second.csv")));
        EXPECT_FALSE (rig.scratch.file ("second.csv").exists());
    }
}

TEST (DiagnosticSession, ARunningSessionRefusesChangesToWhatItMeasures)
{
    SessionRig rig;
    auto& p = rig.processor;
    rig.feed (0.01);
    // These values are captured so the test can show that the changes below are ignored.
    const auto curve = p.getCurve();
    const auto k = p.readStatus().thresholdK;
    ASSERT_TRUE (p.startScriptedSession (rig.target));

    p.setSensitivityPercent (0.0);
    p.setChoke (false);
    p.setCurve ({ { { 0.0, 0.0 }, { 1.0, 0.5 } }, { 0.5 } });
    EXPECT_EQ (p.readStatus().thresholdK, k);
    EXPECT_TRUE (p.readStatus().choke);
    EXPECT_EQ (p.getCurve(), curve);

    EXPECT_EQ (p.beginCalibration(), "Calibration cannot start right now. Please try again.");
    EXPECT_FALSE (p.applyFactoryProfile (false));
    EXPECT_FALSE (p.chooseBuiltInPack (4));
    EXPECT_EQ (p.readTexts().builtInPack, 0);
    EXPECT_FALSE (p.setPower (true));

    // The load is accepted and runs, but it ends with the blocked code instead of changing
    // samples.
    ASSERT_TRUE (p.startCustomPackLoad ("/any/folder"));
    ASSERT_TRUE (test::eventually ([&] { return ! p.readStatus().packLoadBusy; }));
    EXPECT_EQ (p.readTexts().packResult.code, packLoadBlockedBySession);
    EXPECT_EQ (p.readTexts().packResult.message, "Sample changes are blocked while recording.");

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (p.readTexts().restoreMessage, "State restore is blocked while recording a session");

    const auto sensorStarts = SensorMidiProcessorTestAccess::state (p).sensorWatchStartNs.load();
    // Even after the clock advances 1 ms, a retry must not restart the sensor watch.
    rig.harness.clock.advanceNs (1'000'000);
    p.retrySensor();
    EXPECT_EQ (SensorMidiProcessorTestAccess::state (p).sensorWatchStartNs.load(), sensorStarts);
}

TEST (DiagnosticSession, ARestoreWaitingWhenASessionStartsIsCancelled)
{
    SessionRig rig;
    auto& p = rig.processor;
    rig.feed (0.01);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    // With no session running, the restore waits and gives no message until it is applied.
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_EQ (p.readTexts().restoreMessage, "");

    ASSERT_TRUE (p.startFreeRunSession (rig.target, "quiet"));
    p.applyPendingRestore();
    EXPECT_EQ (p.readTexts().restoreMessage, "State restore was cancelled because a session started");
}

TEST (DiagnosticSession, ALostSensorEndsTheSessionAsFailedWithAnIncompleteFooter)
{
    SessionRig rig;
    auto& p = rig.processor;
    rig.feed (0.01);
    ASSERT_TRUE (p.startFreeRunSession (rig.target, "typing"));
    rig.feed (0.1);
    // Stopping the reader loses the sensor, and the next supervise tick fails the session. 0.1 s
    // gives 80 rows, not completed, with no phase reached.
    SensorMidiProcessorTestAccess::sensorReader (p).stop();
    p.superviseTick();

    EXPECT_FALSE (p.readStatus().sessionRunning);
    EXPECT_EQ (p.readStatus().sessionStatus, SessionStatus::failed);
    const auto lines = rig.lines();
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("# END,rows,80,dropped,0,completed,0,lastPhase,-1,"));
}

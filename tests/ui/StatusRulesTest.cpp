#include "ui/StatusRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using bopwell::ProcessorStatus;
using namespace bopwellui;

namespace
{
ProcessorStatus runningSensor()
{
    ProcessorStatus s;
    s.sensorRunning = true;
    s.sensorOk = true;
    s.sensorRateHz = 802.46;
    return s;
}

// A calibrated profile on a surface as lively as the one it was calibrated on.
ProcessorStatus calibratedAt (double liveBackground)
{
    auto s = runningSensor();
    s.modelValid = true;
    s.calLiveRef = 0.01;
    s.liveBackground = liveBackground * 0.01;
    return s;
}
} // namespace

TEST (StatusLine, TheFirstThatAppliesWins)
{
    struct Case
    {
        const char* what;
        std::function<void (ProcessorStatus&, StatusLineTexts&)> set;
        juce::String expected;
    };
    // Each case adds its condition to every one below it, so each line must beat all that follow.
    const std::vector<Case> cases {
        { "session", [] (auto& s, auto&) { s.sessionRunning = true, s.sessionDroppedRows = 3; }, "REC  dropped 3" },
        { "pack load", [] (auto& s, auto&) { s.packLoadBusy = true, s.packLoadProgress = 0.426; }, "Loading sample pack  -  43%" },
        { "session I/O", [] (auto& s, auto& t) { s.sessionIoStatus = 2, t.sessionErrorText = "disk full"; },
          "Session I/O failed  -  disk full" },
        { "restore", [] (auto&, auto& t) { t.restoreMessage = "Missing/unreadable pack"; }, "State restore  -  Missing/unreadable pack" },
        { "transient", [] (auto&, auto& t) { t.transientStatus = "Could not load that file"; }, "Could not load that file" },
        { "guard", [] (auto& s, auto&) { s.guardTripped = true; },
          "Output guard tripped - lower speaker volume, then turn Power on again" },
        { "stall", [] (auto& s, auto&) { s.sensorStalled = true; }, "Sensor stalled - no samples arriving; press Retry sensor" },
        { "failed", [] (auto& s, auto&) { s.sensorFailed = true, s.sensorErrorMessage = "Motion sensor not found"; },
          "Sensor failed  -  Motion sensor not found" },
        { "starting", [] (auto& s, auto&) { s.sensorRunning = false; }, "Sensor starting..." },
    };

    for (std::size_t first = 0; first < cases.size(); ++first)
    {
        auto status = runningSensor();
        StatusLineTexts texts;
        for (auto i = cases.size(); i-- > first;)
            cases[i].set (status, texts);
        EXPECT_EQ (statusLine (status, texts, false), cases[first].expected) << cases[first].what;
    }
}

TEST (StatusLine, ARunningSensorShowsItsRateAndGyroscope)
{
    auto status = runningSensor();
    EXPECT_EQ (statusLine (status, {}, false), "sensor 802.5 Hz (no gyro)");
    status.gyroPresent = true;
    status.envelope = 0.0001234;
    EXPECT_EQ (statusLine (status, {}, false), "sensor 802.5 Hz +gyro");
    EXPECT_EQ (statusLine (status, {}, true), "sensor 802.5 Hz +gyro   res 0.000123");
}

TEST (AccessibilityEvent, CalibrationBeforeGuardBeforeSensor)
{
    ProcessorStatus s;
    EXPECT_EQ (accessibilityEvent (s), "");
    s.sensorStalled = true;
    EXPECT_EQ (accessibilityEvent (s), "Sensor stalled, no samples arriving");
    s.sensorFailed = true;
    EXPECT_EQ (accessibilityEvent (s), "Sensor failed");
    s.guardTripped = true;
    EXPECT_EQ (accessibilityEvent (s), "Output guard tripped, Power turned off");
    s.calibrationResultReady = true;
    EXPECT_EQ (accessibilityEvent (s), "Calibration finished, result ready");
    s.calibrationFailureShown = true;
    EXPECT_EQ (accessibilityEvent (s), "Calibration failed");
}

TEST (StatusLineInCalibrationLabel, OnlyAWarningInAFreeLabel)
{
    auto s = runningSensor();
    EXPECT_FALSE (statusLineTakesCalibrationLabel (s, false, false));
    EXPECT_TRUE (statusLineTakesCalibrationLabel (s, true, false));
    s.sensorStalled = true;
    EXPECT_TRUE (statusLineTakesCalibrationLabel (s, false, false));
    EXPECT_FALSE (statusLineTakesCalibrationLabel (s, false, true)) << "\"Calibration stopped\" still shows";

    for (auto busy : { &ProcessorStatus::sessionRunning, &ProcessorStatus::calibrationRequestedOrRunning,
                       &ProcessorStatus::calibrationResultReady, &ProcessorStatus::calibrationFailureShown })
    {
        auto held = s;
        held.*busy = true;
        EXPECT_FALSE (statusLineTakesCalibrationLabel (held, true, false));
    }
}

TEST (PeakHold, HoldsFourTicksThenDecays)
{
    PeakHold hold;
    EXPECT_EQ (hold.next (0.5), 0.5);
    for (int tick = 0; tick < PeakHold::holdTicks; ++tick)
        EXPECT_EQ (hold.next (0.0), 0.5) << tick;
    EXPECT_DOUBLE_EQ (hold.next (0.0), 0.5 * 0.78);
    EXPECT_DOUBLE_EQ (hold.next (0.0), 0.5 * 0.78 * 0.78);
    EXPECT_DOUBLE_EQ (hold.next (0.3), 0.3) << "a peak below the held one but above its decay";
    EXPECT_EQ (hold.next (0.6), 0.6) << "a higher peak is held again";
    EXPECT_EQ (hold.next (std::numeric_limits<double>::quiet_NaN()), 0.6);
}

TEST (MeterMarks, ThresholdSitsAtKOverTwelveAndAHalf)
{
    struct Case
    {
        double k, threshold, peak;
        double level, thresholdMark;
        bool fired;
    };
    const Case cases[] {
        { 1.0, 0.01, 0.0, 0.0, 0.08, false },
        { 10.0, 0.01, 0.0, 0.0, 0.8, false },
        { 5.5, 0.01, 0.01, 0.44, 0.44, false }, // at the threshold is not above it
        { 10.0, 0.01, 0.02, 1.0, 0.8, true },   // clipped to full scale
        { 0.5, 0.01, 0.0, 0.0, 0.08, false },   // K below 1 counts as 1
        { std::nan (""), 0.01, 0.0, 0.0, 0.08, false },
        { 5.0, 0.0, 0.5, 0.5, 0.0, false }, // no threshold: full scale 1
        { 5.0, -1.0, 2.0, 1.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        const auto marks = meterMarks (c.k, c.threshold, c.peak);
        EXPECT_NEAR (marks.level, c.level, 1e-12) << c.k << " " << c.peak;
        EXPECT_NEAR (marks.threshold, c.thresholdMark, 1e-12) << c.k;
        EXPECT_EQ (marks.fired, c.fired) << c.k << " " << c.peak;
    }
    EXPECT_EQ (meterMarks (10.0, 0.01, 0.0).thresholdUnits(), 410);
}

TEST (SurfaceWatch, OnAboveTwoAndAHalfOffAfterASecondAtTwo)
{
    SurfaceWatch watch (0);
    EXPECT_FALSE (watch.update (calibratedAt (2.4), 0));
    EXPECT_TRUE (watch.update (calibratedAt (2.6), 33));
    EXPECT_TRUE (watch.update (calibratedAt (2.2), 66)) << "between the two marks it stays set";
    EXPECT_TRUE (watch.update (calibratedAt (1.9), 100));
    EXPECT_TRUE (watch.update (calibratedAt (1.9), 1099));
    EXPECT_TRUE (watch.update (calibratedAt (2.1), 1100)) << "a rise above 2 restarts the second";
    EXPECT_TRUE (watch.update (calibratedAt (2.0), 1133));
    EXPECT_TRUE (watch.update (calibratedAt (2.0), 2132));
    EXPECT_FALSE (watch.update (calibratedAt (2.0), 2133));
}

TEST (SurfaceWatch, ANewCalibrationOrAnUncalibratedProfileClearsIt)
{
    const std::vector<std::function<void (ProcessorStatus&)>> clearing {
        [] (auto& s) { s.calibrationRevision = 1; }, [] (auto& s) { s.calibrationRequestedOrRunning = true; },
        [] (auto& s) { s.profileIsFactory = true; }, [] (auto& s) { s.modelValid = false; },
        [] (auto& s) { s.calLiveRef = 0.0; },        [] (auto& s) { s.liveBackground = std::numeric_limits<double>::infinity(); },
    };
    for (std::size_t i = 0; i < clearing.size(); ++i)
    {
        SurfaceWatch watch (0);
        ASSERT_TRUE (watch.update (calibratedAt (3.0), 0));
        auto status = calibratedAt (3.0);
        clearing[i](status);
        EXPECT_FALSE (watch.update (status, 33)) << i;
    }
}

TEST (ControlEnabling, BusyLocksTheSettingsButNeverTheDropBoxDuringALoad)
{
    ProcessorStatus s;
    EXPECT_TRUE (controlEnabling (s, false).settings);
    EXPECT_FALSE (controlEnabling (s, true).undo);

    s.packLoadBusy = true;
    auto loading = controlEnabling (s, false);
    EXPECT_FALSE (loading.settings);
    EXPECT_FALSE (loading.undo);
    EXPECT_TRUE (loading.dropBox);

    s.packLoadBusy = false;
    s.sessionRunning = true;
    auto recording = controlEnabling (s, false);
    EXPECT_FALSE (recording.settings);
    EXPECT_FALSE (recording.dropBox);
}

TEST (CharacterIntensity, GrowsWithTheVoices)
{
    const std::pair<int, int> cases[] { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 7, 3 }, { 8, 4 }, { 99, 4 } };
    for (auto [voices, intensity] : cases)
        EXPECT_EQ (characterIntensity (voices), intensity) << voices;
}

TEST (SessionCue, ScriptedStepsAndFreeRuns)
{
    ProcessorStatus s;
    s.sessionStatus = 1;
    s.sessionCue = 2;
    s.sessionCueSeconds = 4.26;
    auto cue = sessionCue (s, {});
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

TEST (CalibrateKey, SaysWhatCalibrationIsInForce)
{
    struct Case
    {
        std::function<void (ProcessorStatus&)> set;
        bool surfaceChanged;
        juce::String text;
    };
    const Case cases[] {
        { [] (auto& s) { s.calibrationRequestedOrRunning = true, s.calibrationFailureShown = true; }, false,
          juce::String::fromUTF8 ("Calibrating\xe2\x80\xa6") },
        { [] (auto& s) { s.calibrationFailureShown = true, s.profileIsFactory = true; }, false, "Try again" },
        { [] (auto& s) { s.profileIsFactory = true, s.modelValid = true; }, true, "Default Calibration" },
        { [] (auto&) {}, true, "Calibrate surface" },
        { [] (auto& s) { s.modelValid = true; }, true, "Recalibrate?" },
        { [] (auto& s) { s.modelValid = true; }, false, "Calibrated!" },
    };
    for (const auto& c : cases)
    {
        ProcessorStatus status;
        c.set (status);
        EXPECT_EQ (juce::String::fromUTF8 (calibrateKey (status, c.surfaceChanged).text), c.text);
    }
}

/*
 * Tests the pure status rules on hand-built `ProcessorStatus` values: `statusLine()`,
 * `accessibilityEvent()`, `statusLineTakesCalibrationLabel()` and `controlEnabling()`. No
 * processor or editor is needed.
 */
#include "ui/StatusRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using bopwell::ProcessorStatus;
using namespace bopwellui;

namespace
{
// A healthy running sensor at 802.46 Hz, which the status line shows rounded to one decimal as
// 802.5.
ProcessorStatus runningSensor()
{
    ProcessorStatus s;
    s.sensorRunning = true;
    s.sensorOk = true;
    s.sensorRateHz = 802.46;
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

    // For each index `first`, every case from the last one back to `first` is applied, so the
    // status holds that case's condition plus all lower-priority ones. For example, with first at
    // pack load, 0.426 must give "43%" despite the I/O, restore and guard conditions. Case
    // "starting" sets `sensorRunning` false, which is why it applies first in this descending
    // loop.
    for (std::size_t first = 0; first < cases.size(); ++first)
    {
        auto status = runningSensor();
        StatusLineTexts texts;
        // The `i-- > first` form counts down from size-1 to `first` without the unsigned index
        // wrapping below zero.
        for (auto i = cases.size(); i-- > first;)
            cases[i].set (status, texts);
        EXPECT_EQ (statusLine (status, texts, false), cases[first].expected) << cases[first].what;
    }
}

TEST (StatusLine, ARunningSensorShowsItsRateAndGyroscope)
{
    auto status = runningSensor();
    // Without a gyroscope the line says so. The third argument set to true appends the envelope as
    // `res`, 0.0001234 shown to six decimals as 0.000123.
    EXPECT_EQ (statusLine (status, {}, false), "sensor 802.5 Hz (no gyro)");
    status.gyroPresent = true;
    status.envelope = 0.0001234;
    EXPECT_EQ (statusLine (status, {}, false), "sensor 802.5 Hz +gyro");
    EXPECT_EQ (statusLine (status, {}, true), "sensor 802.5 Hz +gyro   res 0.000123");
}

TEST (AccessibilityEvent, CalibrationBeforeGuardBeforeSensor)
{
    // Each flag added outranks all earlier ones, so the order is calibration failure, result
    // ready, guard, sensor failure, stall. A default status gives an empty string.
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
    // With a healthy sensor the status line takes the label only when the second argument is true.
    // A stall takes it anyway, unless the third argument is true.
    EXPECT_FALSE (statusLineTakesCalibrationLabel (s, false, false));
    EXPECT_TRUE (statusLineTakesCalibrationLabel (s, true, false));
    s.sensorStalled = true;
    EXPECT_TRUE (statusLineTakesCalibrationLabel (s, false, false));
    EXPECT_FALSE (statusLineTakesCalibrationLabel (s, false, true)) << "\"Calibration stopped\" still shows";

    // Each busy flag is set through a pointer to member on a copy of the stalled status. Any one
    // of them keeps the calibration label even with the second argument true.
    for (auto busy : { &ProcessorStatus::sessionRunning, &ProcessorStatus::calibrationRequestedOrRunning,
                       &ProcessorStatus::calibrationResultReady, &ProcessorStatus::calibrationFailureShown })
    {
        auto held = s;
        held.*busy = true;
        EXPECT_FALSE (statusLineTakesCalibrationLabel (held, true, false));
    }
}

TEST (ControlEnabling, BusyLocksTheSettingsButNeverTheDropBoxDuringALoad)
{
    ProcessorStatus s;
    EXPECT_TRUE (controlEnabling (s, false).settings);
    EXPECT_FALSE (controlEnabling (s, true).undo);

    // A pack load locks settings and undo but keeps the drop box usable so the load can be
    // cancelled. A running session locks the drop box too.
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


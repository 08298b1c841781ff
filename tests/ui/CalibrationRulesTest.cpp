/*
 * Tests the rules that turn a ProcessorStatus, the last CalibrationResult and a
 * CalibrationLabelContext into what the calibration controls show. These cover the status label,
 * the tap prompt, the calibrate key's action and text, and the undo and result keys. SurfaceWatch
 * is tested too; it follows the live background over time. Statuses are built in layers,
 * calibrated then running then collectingTaps or failedWith, so each case changes only what it is
 * about. Texts that name the computer come from onThisBuild, so the expectations match the words
 * of whichever platform the tests are built for.
 */
#include "ui/CalibrationRules.h"

#include "support/PlatformWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using bopwell::CalibrationPhase;
using bopwell::CalibrationResult;
using bopwell::ProcessorStatus;
using namespace bopwellui;
using Mode = CalibrationStatusLabel::Mode;

namespace
{
// The user's own calibration in force, nothing running.
ProcessorStatus calibrated()
{
    ProcessorStatus s;
    s.modelValid = true;
    return s;
}

// secondsLeft goes into calibrationProgress, which the countdown phases read as the time
// remaining.
ProcessorStatus running (CalibrationPhase phase, double secondsLeft = 0.0)
{
    auto s = calibrated();
    s.calibrationRequestedOrRunning = true;
    s.calibrationRunning = true;
    s.calibrationPhase = phase;
    s.calibrationProgress = secondsLeft;
    return s;
}

ProcessorStatus collectingTaps (int saved, bool readyForTap)
{
    auto s = running (CalibrationPhase::taps);
    s.calibrationTapCount = saved;
    s.calibrationReadyForTap = readyForTap;
    return s;
}

// The model stays valid, since the failure text offers a return to the previous calibration.
ProcessorStatus failedWith (int code)
{
    auto s = calibrated();
    s.calibrationFailureShown = true;
    s.calibrationResultCode = code;
    return s;
}

CalibrationResult resultWith (int code, const std::string& detail)
{
    CalibrationResult result;
    result.calibrationResultCode = code;
    result.detail = detail;
    return result;
}

const juce::String keepStill =
    bopwell::test::onThisBuild ("Do not touch your MacBook or the surface around it.", "Do not touch your laptop or the surface around it.");
const juce::String keepTheComputerStill =
    bopwell::test::onThisBuild ("Keep the MacBook still and try again.", "Keep the laptop still and try again.");
} // namespace

TEST (CalibrationLabel, FollowsTheCalibrationFromRequestToTheLastTap)
{
    struct Case
    {
        const char* what;
        ProcessorStatus status;
        CalibrationLabelContent expected;
    };
    auto requested = calibrated();
    requested.calibrationRequestedOrRunning = true;
    auto paused = collectingTaps (4, true);
    paused.calibrationPaused = true;
    auto reviewing = collectingTaps (4, true);
    reviewing.calibrationTapInReview = true;

    // Settling always shows 3, and the quiet check shows its remaining seconds rounded up. The
    // fraction is that rounded count minus the seconds left: settling with 0.25 left gives 0.75, a
    // quiet check with 1.5 left gives 2 and 0.5, and one with 0.4 left gives 1 and 0.6.
    const Case cases[] {
        { "requested, waiting for the sensor", requested, { Mode::busy, {}, 0, 0.0, false, false } },
        { "settling, at its start", running (CalibrationPhase::settle, 1.0), { Mode::countdown, keepStill, 3, 0.0, false, false } },
        { "settling, a quarter second left",
          running (CalibrationPhase::settle, 0.25),
          { Mode::countdown, keepStill, 3, 0.75, false, false } },
        { "quiet check, at its start", running (CalibrationPhase::quietCheck, 2.0), { Mode::countdown, keepStill, 2, 0.0, false, false } },
        { "quiet check, 1.5 s left", running (CalibrationPhase::quietCheck, 1.5), { Mode::countdown, keepStill, 2, 0.5, false, false } },
        { "quiet check, 1 s left", running (CalibrationPhase::quietCheck, 1.0), { Mode::countdown, keepStill, 1, 0.0, false, false } },
        { "quiet check, 0.4 s left", running (CalibrationPhase::quietCheck, 0.4), { Mode::countdown, keepStill, 1, 0.6, false, false } },
        { "first tap due", collectingTaps (0, true), { Mode::taps, "Light Tap", 0, 0.0, false, true } },
        { "fifth tap due", collectingTaps (4, true), { Mode::taps, "Medium Tap", 4, 0.0, false, true } },
        { "fifteenth tap due", collectingTaps (14, true), { Mode::taps, "Firm Tap", 14, 0.0, false, true } },
        { "the desk still ringing", collectingTaps (4, false), { Mode::taps, {}, 4, 0.0, true, false } },
        { "stop confirmation open", paused, { Mode::taps, {}, 4, 0.0, true, false } },
        { "a tap under review", reviewing, { Mode::taps, {}, 4, 0.0, true, false } },
        { "tail after the last tap", running (CalibrationPhase::tail, 0.3), { Mode::taps, {}, 15, 0.0, true, false } },
        { "running in another phase", running (CalibrationPhase::captured), { Mode::busy, {}, 0, 0.0, false, false } },
    };
    // No result and an empty context, so only the status decides. In the tap phase the prompt
    // shows only when a tap is due. Ringing, a paused stop dialog, a tap in review and the tail
    // drop the prompt and set the fifth field instead, and the tail counts all 15 taps.
    for (const auto& c : cases)
        EXPECT_EQ (calibrationLabel (c.status, {}, {}), c.expected) << c.what;
}

TEST (CalibrationLabel, AtRestTheFirstRuleThatAppliesWins)
{
    struct Case
    {
        const char* what;
        std::function<void (ProcessorStatus&, CalibrationLabelContext&)> set;
        juce::String text;
        bool clearsUndoPending;
    };
    // Each case adds its condition to every one below it, so each must beat all that follow.
    const std::vector<Case> cases {
        { "a result to review", [] (auto& s, auto& c) { s.calibrationResultReady = true, c.diagnosticsVisible = true; },
          "removal 93.4%  bg 0.000120 (raw 0.000150 x1.2)  weak 0.00400  margin 3.5x  thr 0.00050  [Movement was detected]", true },
        { "a failure", [] (auto& s, auto&) { s.calibrationFailureShown = true, s.calibrationResultCode = 11; },
          keepTheComputerStill + "\nPress Power to use your previous calibration.", true },
        { "just stopped", [] (auto&, auto& c) { c.stoppedMessageDue = true; }, "Calibration stopped", true },
        { "factory profile", [] (auto& s, auto&) { s.profileIsFactory = true; }, "Set up for your surface.", true },
        { "no valid model", [] (auto& s, auto&) { s.profileIsFactory = false, s.modelValid = false; }, "Set up for your surface.", false },
        { "surface changed", [] (auto&, auto& c) { c.surfaceChanged = true; }, "Looks like the surface changed.", false },
    };
    // In the first case the result is ready and the diagnostics are visible, so the label prints
    // these values. Removal 0.934 appears as 93.4%, background and raw to six places, the shake
    // ratio as x1.2, the margin as 3.5x, and the detail in brackets.
    auto result = resultWith (11, "Movement was detected");
    result.removal = 0.934;
    result.background = 0.00012;
    result.backgroundRaw = 0.00015;
    result.shakeRatio = 1.2;
    result.weakLevel = 0.004;
    result.margin = 3.5;
    result.thresholdLevel = 0.0005;

    // For each starting case the later conditions are applied too, and the label must still show
    // the starting case's text.
    for (std::size_t first = 0; first < cases.size(); ++first)
    {
        auto status = calibrated();
        CalibrationLabelContext context;
        // Counts i down from the last index to first inclusive; putting the decrement in the
        // condition stops the unsigned index before it would wrap.
        for (auto i = cases.size(); i-- > first;)
            cases[i].set (status, context);
        const auto label = calibrationLabel (status, result, context);
        EXPECT_EQ (label.mode, Mode::plain) << cases[first].what;
        EXPECT_EQ (label.text, cases[first].text) << cases[first].what;
        // The first four rules clear a pending undo; the no-model and surface-change notes leave
        // it.
        EXPECT_EQ (label.clearsUndoPending, cases[first].clearsUndoPending) << cases[first].what;
    }
    EXPECT_EQ (calibrationLabel (calibrated(), result, {}), (CalibrationLabelContent {})) << "a calibration in force says nothing";
}

TEST (CalibrationLabel, AFailureWithTheDiagnosticsShownIsTechnical)
{
    auto result = resultWith (7, "Ringing removal was below 0.80");
    result.margin = 1.234;
    // With the diagnostics on, the failure reads as the result's detail plus its margin rounded to
    // two places, 1.234 becoming 1.23x, beside a 2.0x gate.
    EXPECT_EQ (calibrationLabel (failedWith (7), result, { true, false, false }).text,
               "CALIBRATION FAILED - Ringing removal was below 0.80   margin 1.23x (gate 2.0x)");
}

TEST (CalibrationLabel, EachFailureCodeHasItsOwnWords)
{
    // Codes 1 to 12 have their own words, some shared (3 and 5, 7 and 8). The codes 0, 13 and -1
    // fall back to the interrupted text, which codes 2 and 10 also use.
    const std::pair<int, juce::String> cases[] {
        { 1, "Not enough sensor data. Try again." },
        { 2, "Calibration was interrupted. Try again." },
        { 3, "A tap wasn't captured clearly. Try again." },
        { 4, "Couldn't learn the vibration pattern. Try again." },
        { 5, "A tap wasn't captured clearly. Try again." },
        { 6, "Couldn't measure a reliable result. Try again." },
        { 7, "The surface response wasn't clear. Tap the same spot firmly." },
        { 8, "The surface response wasn't clear. Tap the same spot firmly." },
        { 9, "The sensor stopped. Retry the sensor, then try again." },
        { 10, "Calibration was interrupted. Try again." },
        { 11, keepTheComputerStill },
        { 12, "Move to a steadier surface and try again." },
        { 0, "Calibration was interrupted. Try again." },
        { 13, "Calibration was interrupted. Try again." },
        { -1, "Calibration was interrupted. Try again." },
    };
    // Each failure text ends with the same line pointing back to the previous calibration.
    for (const auto& [code, words] : cases)
        EXPECT_EQ (calibrationLabel (failedWith (code), resultWith (code, "detail"), {}).text,
                   words + "\nPress Power to use your previous calibration.")
            << "code " << code;
}

TEST (CalibrationLabel, TheCountdownNamesTheComputerInEachPlatformsWords)
{
    EXPECT_EQ (keepStillText (bopwell::DesktopPlatform::macOS), "Do not touch your MacBook or the surface around it.");
    EXPECT_EQ (keepStillText (bopwell::DesktopPlatform::linuxDesktop), "Do not touch your laptop or the surface around it.");
}

TEST (TapPrompt, LightMediumFirmThenFirmPastTheFifteenth)
{
    // Prompts cycle light, medium, firm by tap count modulo 3 up to count 14. From count 15 on
    // they stay firm, where the cycle would give light.
    const std::pair<int, const char*> cases[] { { 0, "Light Tap" },   { 1, "Medium Tap" }, { 2, "Firm Tap" },  { 3, "Light Tap" },
                                                { 13, "Medium Tap" }, { 14, "Firm Tap" },  { 15, "Firm Tap" }, { 16, "Firm Tap" } };
    for (const auto& [tap, prompt] : cases)
        EXPECT_EQ (tapPrompt (tap), prompt) << "tap " << tap;
}

TEST (CalibrateKeyAction, StopsARunningCalibrationAndWarnsBeforeReplacingOne)
{
    struct Case
    {
        const char* what;
        ProcessorStatus status;
        CalibrateKeyAction expected;
    };
    auto factory = calibrated();
    factory.profileIsFactory = true;
    auto requested = failedWith (2);
    requested.calibrationRequestedOrRunning = true;
    // A pending request outranks a failure on screen. A failure, the factory profile and a missing
    // model all count as a first calibration, and only a user calibration warns that it will be
    // replaced.
    const Case cases[] {
        { "requested, even after a failure", requested, CalibrateKeyAction::confirmStop },
        { "running", running (CalibrationPhase::taps), CalibrateKeyAction::confirmStop },
        { "a failure on screen", failedWith (11), CalibrateKeyAction::confirmFirstCalibration },
        { "factory profile", factory, CalibrateKeyAction::confirmFirstCalibration },
        { "no valid model", ProcessorStatus {}, CalibrateKeyAction::confirmFirstCalibration },
        { "the user's calibration", calibrated(), CalibrateKeyAction::confirmRecalibration },
    };
    for (const auto& c : cases)
        EXPECT_EQ (calibrateKeyAction (c.status), c.expected) << c.what;
}

TEST (UndoKey, ShowsWhileTapsCanBeTakenBackAndSpinsUntilTheNextIsDue)
{
    struct Case
    {
        const char* what;
        ProcessorStatus status;
        bool undoPending;
        bool available;
        UndoKeyState expected;
    };
    auto reviewingFirst = collectingTaps (0, false);
    reviewingFirst.calibrationTapInReview = true;
    auto tail = running (CalibrationPhase::tail, 0.3);
    tail.calibrationTapCount = 15;
    auto captured = tail;
    captured.calibrationAnalysisRequested = true;
    auto quiet = running (CalibrationPhase::quietCheck, 1.0);
    quiet.calibrationTapCount = 0;

    // The key appears once a tap can be taken back, including a first tap in review and the tail.
    // After an undo it spins until the next tap is due, and it stays hidden after the capture, in
    // the quiet check and once stopped.
    const Case cases[] {
        { "nothing to take back", collectingTaps (0, true), false, true, { false, false } },
        { "the first tap under review", reviewingFirst, false, true, { false, true } },
        { "a saved tap", collectingTaps (3, true), false, true, { false, true } },
        { "after the last tap", tail, false, true, { false, true } },
        { "the capture finished", captured, false, false, { false, false } },
        { "quiet check", quiet, false, false, { false, false } },
        { "undone, not yet ready", collectingTaps (2, false), true, true, { true, true } },
        { "undone, the last saved tap gone", collectingTaps (0, false), true, true, { true, true } },
        { "undone, ready again", collectingTaps (2, true), true, true, { false, true } },
        { "undone, then stopped", calibrated(), true, false, { false, false } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (undoKeyState (c.status, c.undoPending), c.expected) << c.what;
        EXPECT_EQ (undoAvailable (c.status), c.available) << c.what;
    }
}

TEST (ResultKeys, ApplyAndRetryAreForReviewingAResultWithTheDiagnostics)
{
    auto ready = calibrated();
    ready.calibrationResultReady = true;
    EXPECT_TRUE (resultKeysVisible (ready, true));
    EXPECT_FALSE (resultKeysVisible (ready, false));
    EXPECT_FALSE (resultKeysVisible (calibrated(), true));
}

namespace
{
ProcessorStatus calibratedSurface (double liveBackground)
{
    ProcessorStatus s;
    s.sensorRunning = true;
    s.sensorOk = true;
    s.sensorRateHz = 802.46;
    s.modelValid = true;
    s.calLiveRef = 0.01;
    // The live background is given as a multiple of calLiveRef, 0.01, so 2.6 stands for 0.026.
    s.liveBackground = liveBackground * 0.01;
    return s;
}
} // namespace

TEST (SurfaceWatch, OnAboveTwoAndAHalfOffAfterASecondAtTwo)
{
    // The watch sets above 2.5 and holds between 2 and 2.5. It clears only after 1000 ms at or
    // below 2: from 1133 at 2.0 it still holds at 2132 and clears at 2133. The rise to 2.1 at 1100
    // restarts that count.
    SurfaceWatch watch (0);
    EXPECT_FALSE (watch.update (calibratedSurface (2.4), 0));
    EXPECT_TRUE (watch.update (calibratedSurface (2.6), 33));
    EXPECT_TRUE (watch.update (calibratedSurface (2.2), 66)) << "between the two marks it stays set";
    EXPECT_TRUE (watch.update (calibratedSurface (1.9), 100));
    EXPECT_TRUE (watch.update (calibratedSurface (1.9), 1099));
    EXPECT_TRUE (watch.update (calibratedSurface (2.1), 1100)) << "a rise above 2 restarts the second";
    EXPECT_TRUE (watch.update (calibratedSurface (2.0), 1133));
    EXPECT_TRUE (watch.update (calibratedSurface (2.0), 2132));
    EXPECT_FALSE (watch.update (calibratedSurface (2.0), 2133));
}

TEST (SurfaceWatch, ANewCalibrationOrAnUncalibratedProfileClearsIt)
{
    const std::vector<std::function<void (ProcessorStatus&)>> clearing {
        [] (auto& s) { s.calibrationRevision = 1; }, [] (auto& s) { s.calibrationRequestedOrRunning = true; },
        [] (auto& s) { s.profileIsFactory = true; }, [] (auto& s) { s.modelValid = false; },
        [] (auto& s) { s.calLiveRef = 0.0; },        [] (auto& s) { s.liveBackground = std::numeric_limits<double>::infinity(); },
    };
    // Each change is applied alone to a watch already set at three times the reference, and must
    // clear it on the next update. A calibrationRevision of 1 differs from the 0 the watch was
    // built with.
    for (std::size_t i = 0; i < clearing.size(); ++i)
    {
        SurfaceWatch watch (0);
        ASSERT_TRUE (watch.update (calibratedSurface (3.0), 0));
        auto status = calibratedSurface (3.0);
        clearing[i](status);
        EXPECT_FALSE (watch.update (status, 33)) << i;
    }
}

TEST (CalibrateKey, SaysWhatCalibrationIsInForce)
{
    struct Case
    {
        std::function<void (ProcessorStatus&)> set;
        bool surfaceChanged;
        juce::String text;
    };
    // A request or a run beats a failure, and a failure beats the factory profile. The factory
    // profile shows even when the surface changed, and no model asks for a first calibration. A
    // user model asks for recalibration only once the surface changed.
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
        // Both sides go through UTF-8 decoding, so the busy text, written as UTF-8 bytes, compares
        // equal to the key's text.
        EXPECT_EQ (juce::String::fromUTF8 (calibrateKey (status, c.surfaceChanged).text), c.text);
    }
}

/*
 * Turns one ProcessorStatus reading, plus what the editor remembers, into the calibration line,
 * the Calibrate key's words and action, the undo key's state and the surface-change flag. Each
 * public decision is a chain of checks in which the first that applies wins, so the order of the
 * checks sets which message has priority. The file-local predicates name the flag combinations
 * these functions share, such as collecting taps or waiting for the user. SurfaceWatch is the only
 * part that keeps state between calls. Call its update once per status reading, with a clock that
 * does not go backwards.
 */
#include "ui/CalibrationRules.h"

#include "calibration/CalibrationTexts.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    using bopwell::CalibrationPhase;
    using Mode = CalibrationStatusLabel::Mode;

    // NaN and the infinities fail as well as zero and negatives, so SurfaceWatch never divides by
    // an unusable reference.
    bool isPositive (double value) { return std::isfinite (value) && value > 0.0; }

    // A calibration has been asked for, but the processor has not started it yet.
    bool isRequestedOnly (const bopwell::ProcessorStatus& status)
    {
        return status.calibrationRequestedOrRunning && ! status.calibrationRunning;
    }

    // Taps count only while the calibration runs, no analysis has been requested, and the phase is
    // taps or its tail.
    bool collectsTaps (const bopwell::ProcessorStatus& status)
    {
        return status.calibrationRunning && ! status.calibrationAnalysisRequested
               && (status.calibrationPhase == CalibrationPhase::taps || status.calibrationPhase == CalibrationPhase::tail);
    }

    // The user is the one awaited only when a tap is due and the run is neither paused nor holding
    // a tap for review.
    bool waitsForTheUser (const bopwell::ProcessorStatus& status)
    {
        return status.calibrationReadyForTap && ! status.calibrationPaused && ! status.calibrationTapInReview;
    }

    CalibrationLabelContent plain (juce::String text, bool clearsUndoPending = false)
    {
        return { Mode::plain, std::move (text), 0, 0.0, false, clearsUndoPending };
    }

    // The ring's progress is clamped to 0 through 1, so a progress value that overshoots never
    // draws past a full ring or below an empty one.
    CalibrationLabelContent countdown (int number, double progress)
    {
        return { Mode::countdown, keepStillText(), number, std::clamp (progress, 0.0, 1.0), false, false };
    }

    // Here calibrationProgress is read as the time left in the phase. While settling the countdown
    // shows 3 and fills as 1 − remaining. In the quiet check, remaining 1.6 gives ceil 2, so the
    // number is 2 and the progress is 0.4. Remaining 0.7 gives the number 1 and progress 0.3.
    CalibrationLabelContent runningLabel (const bopwell::ProcessorStatus& status)
    {
        const auto remaining = status.calibrationProgress;
        switch (status.calibrationPhase)
        {
            case CalibrationPhase::settle: return countdown (3, 1.0 - remaining);
            case CalibrationPhase::quietCheck:
            {
                const auto number = std::ceil (remaining) < 2.0 ? 1 : 2;
                return countdown (number, number - remaining);
            }
            case CalibrationPhase::taps:
                // Only when the user is awaited does the line show the next tap's prompt and clear
                // a pending undo. Otherwise the marks show as busy with no text.
                if (waitsForTheUser (status))
                    return { Mode::taps, tapPrompt (status.calibrationTapCount), status.calibrationTapCount, 0.0, false, true };
                return { Mode::taps, {}, status.calibrationTapCount, 0.0, true, false };
            // In the tail every tap mark is filled, shown as busy while the processor finishes.
            case CalibrationPhase::tail: return { Mode::taps, {}, CalibrationStatusLabel::tapsPerCalibration, 0.0, true, false };
            // These phases have no running display of their own, so they fall through to the plain
            // busy mode.
            case CalibrationPhase::idle:
            case CalibrationPhase::captured:
            case CalibrationPhase::accepted:
            case CalibrationPhase::failed: break;
        }
        return { Mode::busy, {}, 0, 0.0, false, false };
    }
} // namespace

juce::String keepStillText (bopwell::DesktopPlatform platform)
{
    return juce::String ("Do not touch your ") + bopwell::computerName (platform) + " or the surface around it.";
}

// A request or a running calibration comes first, so a press during one always offers to stop. A
// failure, the factory profile or an invalid model each count as having no calibration of the
// user's own.
CalibrateKeyAction calibrateKeyAction (const bopwell::ProcessorStatus& status)
{
    if (status.calibrationRequestedOrRunning)
        return CalibrateKeyAction::confirmStop;
    if (status.calibrationFailureShown || status.profileIsFactory || ! status.modelValid)
        return CalibrateKeyAction::confirmFirstCalibration;
    return CalibrateKeyAction::confirmRecalibration;
}

// From tapsPerCalibration onward the prompt is fixed. Earlier taps take their instruction from the
// calibration texts.
juce::String tapPrompt (int nextTap)
{
    if (nextTap >= CalibrationStatusLabel::tapsPerCalibration)
        return "Firm Tap";
    return bopwell::tapInstruction (nextTap);
}

// The order is the priority. A pending request or a running calibration beats everything else.
// Then come the diagnostics result, the failure, the stop notice, the setup prompt and the surface
// notice, and finally an empty line. The setup prompt clears a pending undo only when the cause is
// the factory profile.
CalibrationLabelContent calibrationLabel (const bopwell::ProcessorStatus& status, const bopwell::CalibrationResult& result,
                                          const CalibrationLabelContext& context)
{
    if (isRequestedOnly (status))
        return { Mode::busy, {}, 0, 0.0, false, false };
    if (status.calibrationRunning)
        return runningLabel (status);
    if (context.diagnosticsVisible && status.calibrationResultReady)
        return plain (bopwell::technicalCalibrationText (result), true);
    if (status.calibrationFailureShown)
        return plain (
            context.diagnosticsVisible ? bopwell::failedTechnicalCalibrationText (result) : bopwell::failedCalibrationText (result), true);
    if (context.stoppedMessageDue)
        return plain ("Calibration stopped", true);
    if (status.profileIsFactory || ! status.modelValid)
        return plain ("Set up for your surface.", status.profileIsFactory);
    if (context.surfaceChanged)
        return plain ("Looks like the surface changed.");
    return plain ({});
}

bool undoAvailable (const bopwell::ProcessorStatus& status) { return collectsTaps (status); }

// A pending undo lasts only while the calibration runs and is not yet ready for the next tap. The
// key shows while an undo is pending, or while taps are collected and there is a saved or reviewed
// tap to take back.
UndoKeyState undoKeyState (const bopwell::ProcessorStatus& status, bool undoPending)
{
    const auto pending = undoPending && status.calibrationRunning && ! status.calibrationReadyForTap;
    const auto somethingToUndo = status.calibrationTapInReview || status.calibrationTapCount >= 1;
    return { pending, pending || (collectsTaps (status) && somethingToUndo) };
}

bool resultKeysVisible (const bopwell::ProcessorStatus& status, bool diagnosticsVisible)
{
    return diagnosticsVisible && status.calibrationResultReady;
}

// A new calibration revision resets the watch and reports false at once. With a reference of 0.01,
// a background of 0.03 (ratio 3) turns the flag on. At 0.022 (ratio 2.2) the settle timer
// restarts. At 0.019 from t = 5000 ms, the flag turns off at the reading taken at 6000 ms or
// later.
bool SurfaceWatch::update (const bopwell::ProcessorStatus& status, double nowMs)
{
    if (status.calibrationRevision != lastCalibrationRevision)
    {
        lastCalibrationRevision = status.calibrationRevision;
        changed = false;
        belowSinceMs = -1.0;
        return changed;
    }
    // No comparison is made while calibrating, without a user calibration, or without usable
    // levels, and the flag is cleared.
    if (status.calibrationRequestedOrRunning || status.profileIsFactory || ! status.modelValid || ! isPositive (status.calLiveRef)
        || ! isPositive (status.liveBackground))
    {
        changed = false;
        return changed;
    }

    const auto ratio = status.liveBackground / status.calLiveRef;
    if (! changed)
    {
        changed = ratio > changedAbove;
    }
    else if (ratio > settledAtOrBelow)
    {
        belowSinceMs = -1.0;
    }
    else
    {
        if (belowSinceMs < 0.0)
            belowSinceMs = nowMs;
        if (nowMs - belowSinceMs >= settleMs)
            changed = false;
    }
    return changed;
}

// The checks follow calibrateKeyAction's order, so the key's words always match what a press
// opens.
CalibrateKey calibrateKey (const bopwell::ProcessorStatus& status, bool surfaceChanged)
{
    constexpr auto setUp = "Set up Bopwell for your surface";
    if (status.calibrationRequestedOrRunning)
        return { "Calibrating\xe2\x80\xa6", "Calibration is running; press to stop" };
    if (status.calibrationFailureShown)
        return { "Try again", "Starts calibration again" };
    if (status.profileIsFactory)
        return { "Default Calibration", setUp };
    if (! status.modelValid)
        return { "Calibrate surface", setUp };
    if (surfaceChanged)
        return { "Recalibrate?", "The surface seems different; press to recalibrate" };
    return { "Calibrated!", "Calibration is ready; press to recalibrate" };
}

} // namespace bopwellui

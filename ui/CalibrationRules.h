#pragma once

#include "calibration/CalibrationResult.h"
#include "core/DesktopPlatform.h"
#include "processor/ProcessorStatus.h"
#include "ui/widgets/CalibrationStatusLabel.h"

#include <juce_core/juce_core.h>

// What the calibration screens show and offer, decided from one reading of the processor and what
// the editor remembers, so that every step of a calibration can be checked without a window.
namespace bopwellui
{

// What a press on the Calibrate key opens.
enum class CalibrateKeyAction
{
    confirmStop,             // a calibration runs or waits to start
    confirmFirstCalibration, // no calibration of the user's own is in force, or the last one failed
    confirmRecalibration,    // it would replace the user's calibration
};

CalibrateKeyAction calibrateKeyAction (const bopwell::ProcessorStatus& status);

// What the next tap should be, by its number from 0; past the fifteenth every tap is firm.
juce::String tapPrompt (int nextTap);

// The words the countdown shows while the surface settles and the background is measured.
juce::String keepStillText (bopwell::DesktopPlatform platform = bopwell::buildPlatform);

struct CalibrationLabelContent
{
    CalibrationStatusLabel::Mode mode = CalibrationStatusLabel::Mode::plain;
    juce::String text;     // the plain text, the countdown's words or the tap prompt
    int number = 0;        // the countdown's number or the saved taps
    double progress = 0.0; // the countdown ring
    bool busy = false;     // the tap marks wait for Bopwell, not for the user
    bool clearsUndoPending = false;

    bool operator== (const CalibrationLabelContent&) const = default;
};

struct CalibrationLabelContext
{
    bool diagnosticsVisible = false;
    bool stoppedMessageDue = false; // a stopped calibration is still being reported
    bool surfaceChanged = false;
};

// The calibration line's content: the first of its rules that applies.
CalibrationLabelContent calibrationLabel (const bopwell::ProcessorStatus& status, const bopwell::CalibrationResult& result,
                                          const CalibrationLabelContext& context);

// Whether a press on the undo key can take anything back: only while the taps are being collected.
bool undoAvailable (const bopwell::ProcessorStatus& status);

struct UndoKeyState
{
    bool pending = false; // an undo waits for the calibration to be ready again
    bool visible = false;

    bool operator== (const UndoKeyState&) const = default;
};

UndoKeyState undoKeyState (const bopwell::ProcessorStatus& status, bool undoPending);

// Apply and Retry belong to advanced use: a result to review, with the diagnostics shown.
bool resultKeysVisible (const bopwell::ProcessorStatus& status, bool diagnosticsVisible);

// Notices when the surface got much livelier than the one calibrated on: on above 2.5 × the
// calibration's reference, off once it has stayed at or below 2 × for a second.
class SurfaceWatch
{
public:
    explicit SurfaceWatch (int calibrationRevisionSeen) : lastCalibrationRevision (calibrationRevisionSeen) {}

    bool update (const bopwell::ProcessorStatus& status, double nowMs);
    bool surfaceChanged() const noexcept { return changed; }

    static constexpr double changedAbove = 2.5;
    static constexpr double settledAtOrBelow = 2.0;
    static constexpr double settleMs = 1000.0;

private:
    int lastCalibrationRevision;
    bool changed = false;
    double belowSinceMs = -1.0;
};

// What the Calibrate key says, and tells a screen reader, about the calibration in force.
struct CalibrateKey
{
    const char* text;
    const char* description;
};

CalibrateKey calibrateKey (const bopwell::ProcessorStatus& status, bool surfaceChanged);

} // namespace bopwellui

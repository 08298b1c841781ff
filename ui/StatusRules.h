#pragma once

#include "processor/ProcessorStatus.h"

#include <juce_core/juce_core.h>

// What the editor's status loop decides from one reading of the processor. Each rule is a function
// of the reading and of what the loop remembers, so the screen's every message can be checked
// without a window.
namespace bopwellui
{

// The strings a status line may quote, besides the reading itself.
struct StatusLineTexts
{
    juce::String restoreMessage;
    juce::String sessionErrorText;
    juce::String transientStatus;
};

// The one line that tells the user what matters most right now.
juce::String statusLine (const bopwell::ProcessorStatus& status, const StatusLineTexts& texts, bool diagnosticsVisible);

// What a screen reader hears of the processor's own events; empty when nothing is wrong.
juce::String accessibilityEvent (const bopwell::ProcessorStatus& status);

// Whether the status line replaces the calibration label's text: only when no calibration or
// session holds that space and the line has something to warn about.
bool statusLineTakesCalibrationLabel (const bopwell::ProcessorStatus& status, bool transientStatusShown, bool calibrationStoppedShown);

// The level meter's peak: held for four ticks after it rose, then falling by a fifth each tick, so
// a tap stays readable after the envelope has gone.
class PeakHold
{
public:
    static constexpr int holdTicks = 4;
    static constexpr double decayPerTick = 0.78;

    double next (double envelopePeak);
    double peak() const noexcept { return heldPeak; }

private:
    double heldPeak = 0.0;
    int ticksLeft = 0;
};

// The meter's marks as fractions of its full scale; full scale puts the threshold at 0.08 for the
// most sensitive setting and 0.8 for the least.
struct MeterMarks
{
    double level = 0.0;
    double threshold = 0.0;
    bool fired = false;

    // The marks in the meter's own pixels; it repaints only when these move.
    int levelUnits() const;
    int thresholdUnits() const;
};

MeterMarks meterMarks (double thresholdK, double detectionThreshold, double heldPeak);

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

// Which controls the user may operate while a session records or a pack loads.
struct ControlEnabling
{
    bool settings = true; // sensitivity, cooldown, calibrate, curve, choke, overlap, apply, retry, scenario
    bool undo = true;
    bool dropBox = true; // stays enabled during a pack load, so a press can cancel it
};

ControlEnabling controlEnabling (const bopwell::ProcessorStatus& status, bool undoPending);

// How lively the character moves for the voices sounding: 0 still, up to 4 for eight or more.
int characterIntensity (int activeVoiceCount);

// What the cue view shows of a diagnostic session.
struct SessionCue
{
    int kind = 0;
    int index = -1;
    double secondsLeft = 0.0;
    int count = 0;
    juce::String text;

    // The view is redrawn when the kind, the cue or the time in tenths of a second moved.
    bool looksLike (const SessionCue& other) const;
};

SessionCue sessionCue (const bopwell::ProcessorStatus& status, const juce::String& scenario);

} // namespace bopwellui

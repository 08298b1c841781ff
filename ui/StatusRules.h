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

// Which controls the user may operate while a session records or a pack loads.
struct ControlEnabling
{
    bool settings = true; // sensitivity, cooldown, calibrate, curve, choke, overlap, apply, retry, scenario
    bool undo = true;
    bool dropBox = true; // stays enabled during a pack load, so a press can cancel it
};

ControlEnabling controlEnabling (const bopwell::ProcessorStatus& status, bool undoPending);

} // namespace bopwellui

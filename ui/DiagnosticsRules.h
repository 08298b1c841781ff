#pragma once

#include "core/DesktopPlatform.h"
#include "processor/ProcessorStatus.h"
#include "ui/SaveFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the diagnostics panel says and asks, decided without a window.
namespace bopwellui
{

// Ctrl+Shift+D shows or hides the panel, wherever the keyboard focus is on the main screen.
bool isDiagnosticsShortcut (const juce::KeyPress& key);

// The caption over the velocity curve: what its two axes mean. The Y axis sets the level a hit
// shows and its MIDI velocity, not the sound; where the described caption's "output level" would
// promise the sound, the Linux build says what it does.
juce::String curveCaptionText (bopwell::DesktopPlatform platform = bopwell::buildPlatform);

// The hit readout with the panel shown: the last hit's strength, the curve's input and its output.
juce::String diagnosticHitsReadout (const bopwell::ProcessorStatus& status);

// The detector's residual against its threshold, and the hits it had to drop, if any.
juce::String residualReadout (const bopwell::ProcessorStatus& status);

// Where a session recording is offered: the script's file, or one named after the free run's
// scenario (nullptr for the script).
SaveFileRequest sessionSaveRequest (const char* scenario);

// Where an exported strike capture is offered.
SaveFileRequest captureSaveRequest();

extern const char* const sessionRefusedText;
extern const char* const nothingToExportText;

// Names the file that could not be written, so the user knows which folder to look at.
juce::String captureExportFailedText (const juce::File& target);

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

#pragma once

#include "ui/DiagnosticsRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// What the cue view draws for a session's state: a prompt before a session, a count-in number, the
// red circle to hit on with the hits asked for, a recording line, or a plain message.
struct CueFace
{
    enum class Layout
    {
        prompt,
        countIn,
        measurement,
        freeRun,
        message
    };

    Layout layout = Layout::prompt;
    juce::String number; // the count-in's seconds or the hits asked for
    juce::String line;
};

// The end of a measurement window that counts as rest, so hits there are not asked for.
inline constexpr double cueRestGuardSeconds = 0.15;

CueFace cueFace (const SessionCue& cue, double guardSeconds);

// Tells the user what to do during a diagnostic session; the status loop writes the cue.
class CueView final : public juce::Component
{
public:
    void show (const SessionCue& newCue);
    const SessionCue& shown() const noexcept { return cue; }

    void paint (juce::Graphics& g) override;

private:
    void paintCountIn (juce::Graphics& g, const CueFace& face) const;
    void paintMeasurement (juce::Graphics& g, const CueFace& face) const;
    void paintFreeRun (juce::Graphics& g, const CueFace& face) const;

    SessionCue cue;
    double guard = cueRestGuardSeconds;
};

} // namespace bopwellui

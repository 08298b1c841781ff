#pragma once

#include <juce_core/juce_core.h>

namespace bopwellui
{

// The file that says the safety notice has been read. Only a file counts: a folder of that name
// (left by hand, or by a broken copy) does not keep the notice away.
struct OnboardingMarker
{
    juce::File file;

    bool seen() const { return file.existsAsFile(); }

    // Writes the marker through a temporary file, so a half-written marker never counts. A failure
    // is not reported: the notice then simply opens again at the next start.
    void markSeen() const;
};

} // namespace bopwellui

#pragma once

#include "ui/widgets/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// One of the two playback mode tabs, Choke and Overlap (98 x 37), drawn over the paper shell that
// frames them: the selected tab is filled in ink with paper text, the other is left as paper with
// ink text. The editor keeps exactly one of the pair on.
class ModeButton final : public WithFocusRing<juce::Button>
{
public:
    static constexpr float designWidth = 98.0f;
    static constexpr float designHeight = 37.0f;

    explicit ModeButton (const juce::String& modeName);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButton)
};

} // namespace bopwellui

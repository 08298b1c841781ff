#pragma once

#include "ui/widgets/FocusRing.h"
#include "ui/widgets/VerticalDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// What a screen reader says about the dial, for a cooldown in whole milliseconds.
juce::String cooldownDescription (int cooldownMs);

// What the dial's tooltip reads, for a cooldown in whole milliseconds.
juce::String cooldownTooltip (int cooldownMs);

// The dial's value while dragging: 1.5 ms per pixel of upward travel.
double cooldownDragValue (double valueAtPress, float pressY, float currentY);

// The cooldown after each accepted tap, 0..150 ms in steps of 5, as a small dial under its caption.
// Only a press on the dial itself starts a drag; a Tab into it shows a focus ring.
class CooldownControl final : public WithFocusRing<juce::Slider>
{
public:
    static constexpr float designWidth = 64.0f;
    static constexpr float designHeight = 59.0f;

    CooldownControl();

    // Rewrites the description and tooltip from the value and repaints. Every notified change
    // does this itself; a value set without notification needs this call.
    void showValue();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void valueChanged() override;
    // Around the dial, not its caption.
    FocusRingShape focusRingShape (float unit) const override;

private:
    VerticalDrag verticalDrag { cooldownDragValue };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CooldownControl)
};

} // namespace bopwellui

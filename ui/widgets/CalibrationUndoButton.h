#pragma once

#include "ui/widgets/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The small round key (14 x 14) beside the calibration line that takes back the last tap. After a
// press it stays pending, veiled with a turning arc, until the calibration is ready for the tap
// again.
class CalibrationUndoButton final : public WithFocusRing<juce::Button>, public juce::Timer
{
public:
    static constexpr float designSize = 14.0f;
    static constexpr float pendingArc = 4.24f; // radians
    static constexpr float spinnerStep = 0.25f;
    static constexpr int spinnerIntervalMs = 33;

    CalibrationUndoButton();
    ~CalibrationUndoButton() override;

    void setPending (bool shouldBePending);
    bool isPending() const noexcept { return isTimerRunning(); }
    float getSpinnerAngle() const noexcept { return spinnerAngle; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Turns the spinner one step.
    void timerCallback() override;
    // A round ring, in paper: the key is round and sits on the dark page.
    FocusRingShape focusRingShape (float unit) const override;

private:
    float spinnerAngle = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationUndoButton)
};

} // namespace bopwellui

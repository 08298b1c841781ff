#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace bopwellui
{

// The knobs' drag: a press takes focus and remembers where it began, every move sets the value a
// rule gives for the mouse's height, and the release ends it. Values are set with an asynchronous
// notification so a fast drag reaches the processor once per message loop turn, not per event.
class VerticalDrag
{
public:
    using Rule = double (*) (double valueAtPress, float pressY, float currentY);

    explicit VerticalDrag (Rule ruleToFollow) : rule (ruleToFollow) {}

    void press (juce::Slider& slider, const juce::MouseEvent& event);
    void drag (juce::Slider& slider, const juce::MouseEvent& event) const;
    void release() { start.reset(); }

private:
    struct Start
    {
        double value;
        float pressY;
    };

    Rule rule;
    std::optional<Start> start;
};

// Readies a slider for this drag: a range from 0, a vertical drag style, no text box of its own,
// and keyboard focus so Tab reaches it and the arrow keys move it.
void setUpForVerticalDrag (juce::Slider& slider, double maximum, double step);

} // namespace bopwellui

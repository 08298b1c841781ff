#pragma once

#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// Someone who tabbed to a control needs to see where focus landed; someone who clicked it knows.
inline bool focusShowsRing (juce::Component::FocusChangeType cause) { return cause == juce::Component::focusChangedByTabKey; }

// Where a control's ring goes, in the control's own pixels, and how it looks.
struct FocusRingShape
{
    juce::Rectangle<float> area;
    float cornerRadius;
    juce::Colour colour;
};

// A control that wears a ring while Tab brought it the keyboard focus. The ring may lie outside
// the control, so its parent draws it (drawFocusRings), where the control says.
class FocusRingWearer
{
public:
    virtual ~FocusRingWearer() = default;

    bool hasKeyboardFocusRing() const noexcept { return ringShown; }
    // At the canvas's scale: one design unit is `unit` pixels.
    virtual FocusRingShape focusRingShape (float unit) const = 0;

protected:
    void showFocusRing (juce::Component& control, bool shouldShow);

private:
    bool ringShown = false;
};

// Any control made one: its focus changes show and hide the ring, and by default the ring is a
// blue rounded frame just outside the control.
template <typename Control>
class WithFocusRing : public Control, public FocusRingWearer
{
public:
    using Control::Control;

    FocusRingShape focusRingShape (float unit) const override
    {
        return { this->getLocalBounds().toFloat().expanded (2.0f), 6.0f * unit, palette::blue };
    }

protected:
    void focusGained (juce::Component::FocusChangeType cause) override
    {
        Control::focusGained (cause);
        showFocusRing (*this, focusShowsRing (cause));
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        Control::focusLost (cause);
        showFocusRing (*this, false);
    }
};

// Draws the ring of every visible child of `parent` that wears one now.
void drawFocusRings (juce::Graphics& g, const juce::Component& parent, float unit);

} // namespace bopwellui

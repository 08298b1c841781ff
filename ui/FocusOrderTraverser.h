#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bopwellui
{

// Tab order across nested panels: every descendant of the container that has an explicit focus
// order and can take the keyboard now (wants it, is enabled and shown within the container),
// sorted by that order. JUCE's own traverser sorts siblings only, so it would walk one panel after
// another instead of the screen's order.
class FocusOrderTraverser final : public juce::ComponentTraverser
{
public:
    explicit FocusOrderTraverser (juce::Component& containerToWalk) : container (containerToWalk) {}

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    // Where `current` stands in the order: the stop itself, or the stop it lies inside (the text
    // field a knob opens for typing); the order's end when it is in none.
    std::ptrdiff_t positionOf (const std::vector<juce::Component*>& stops, const juce::Component* current) const;

    juce::Component& container;
};

} // namespace bopwellui

/*
 * Shows and draws keyboard focus rings. A wearer records whether its ring is shown and repaints
 * the area around it. The parent then draws every shown ring where each child says it goes.
 */
#include "ui/widgets/FocusRing.h"

namespace bopwellui
{

namespace
{
    constexpr float ringThickness = 2.0f;
} // namespace

void FocusRingWearer::showFocusRing (juce::Component& control, bool shouldShow)
{
    // Without a change there is nothing to repaint.
    if (ringShown == shouldShow)
        return;
    ringShown = shouldShow;
    // The ring may reach past the control's edge, where only the parent paints.
    if (auto* parent = control.getParentComponent())
        parent->repaint (control.getBoundsInParent().expanded (4));
    else
        control.repaint();
}

void drawFocusRings (juce::Graphics& g, const juce::Component& parent, float unit)
{
    for (auto* child : parent.getChildren())
    {
        const auto* wearer = dynamic_cast<const FocusRingWearer*> (child);
        if (wearer == nullptr || ! wearer->hasKeyboardFocusRing() || ! child->isVisible())
            continue;
        const auto shape = wearer->focusRingShape (unit);
        g.setColour (shape.colour);
        // The shape is given in the child's pixels; adding the child's position moves it into the
        // parent's.
        g.drawRoundedRectangle (shape.area + child->getPosition().toFloat(), shape.cornerRadius, ringThickness);
    }
}

} // namespace bopwellui

/*
 * Implements Tab order across the whole container by rebuilding, on every query, a flat list of
 * its focusable descendants sorted by explicit focus order. Each next or previous step looks up
 * the current component in that fresh list. Components that appear, hide or become disabled
 * between presses are therefore taken into account without any cached state.
 */
#include "ui/FocusOrderTraverser.h"

#include <algorithm>

namespace bopwellui
{

namespace
{
    // The walk climbs from the component up to the container. It fails on any hidden ancestor
    // along the way, or on reaching a null parent, which means the component is not inside the
    // container. The container's own visibility is not checked.
    bool shownWithin (const juce::Component& component, const juce::Component& container)
    {
        for (auto* c = &component; c != &container; c = c->getParentComponent())
            if (c == nullptr || ! c->isVisible())
                return false;
        return true;
    }

    void collectStops (juce::Component& parent, const juce::Component& container, std::vector<juce::Component*>& stops)
    {
        for (auto* child : parent.getChildren())
        {
            // An explicit focus order of 0 means none, so such components are never stops, though
            // their children still can be.
            if (child->getExplicitFocusOrder() > 0 && child->getWantsKeyboardFocus() && child->isEnabled()
                && shownWithin (*child, container))
                stops.push_back (child);
            // A container of its own keeps its Tab order to itself.
            if (! child->isKeyboardFocusContainer())
                collectStops (*child, container, stops);
        }
    }
} // namespace

// The parent argument is ignored; the list is always built from the whole container.
std::vector<juce::Component*> FocusOrderTraverser::getAllComponents (juce::Component*)
{
    std::vector<juce::Component*> stops;
    collectStops (container, container, stops);
    // A stable sort keeps tree order among components with the same focus order.
    std::stable_sort (stops.begin(), stops.end(),
                      [] (const juce::Component* a, const juce::Component* b) { return a->getExplicitFocusOrder() < b->getExplicitFocusOrder(); });
    return stops;
}

juce::Component* FocusOrderTraverser::getDefaultComponent (juce::Component* parent)
{
    const auto stops = getAllComponents (parent);
    return stops.empty() ? nullptr : stops.front();
}

std::ptrdiff_t FocusOrderTraverser::positionOf (const std::vector<juce::Component*>& stops, const juce::Component* current) const
{
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == current || stops[i]->isParentOf (current))
            return static_cast<std::ptrdiff_t> (i);
    // When current is in no stop, this returns the list's size. Next then yields nullptr, and
    // previous yields the last stop.
    return static_cast<std::ptrdiff_t> (stops.size());
}

juce::Component* FocusOrderTraverser::getNextComponent (juce::Component* current)
{
    const auto stops = getAllComponents (&container);
    const auto next = positionOf (stops, current) + 1;
    return next < static_cast<std::ptrdiff_t> (stops.size()) ? stops[static_cast<std::size_t> (next)] : nullptr;
}

juce::Component* FocusOrderTraverser::getPreviousComponent (juce::Component* current)
{
    const auto stops = getAllComponents (&container);
    const auto previous = positionOf (stops, current) - 1;
    // From the first stop, previous becomes −1, so the result is nullptr.
    return previous >= 0 && previous < static_cast<std::ptrdiff_t> (stops.size()) ? stops[static_cast<std::size_t> (previous)] : nullptr;
}

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// Someone who tabbed to a control needs to see where focus landed; someone who clicked it knows.
inline bool focusShowsRing (juce::Component::FocusChangeType cause) { return cause == juce::Component::focusChangedByTabKey; }

} // namespace bopwellui

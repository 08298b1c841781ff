#pragma once

#include "ui/DialogPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The About box's text: the release and the commit it was built from, so a report can be traced
// to its source.
juce::String aboutMessage();

// Shows it over the parent through the dialog seam, with one Close key.
void showAbout (const DialogPresenter& presentDialog, juce::Component* parent);

} // namespace bopwellui

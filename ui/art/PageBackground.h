#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace bopwellui
{

// The page the main screen is drawn on, under every control: a dark sheet with two faint grids
// of dots, the comic burst in the header and the product's name lettered over it.
class PageBackground
{
public:
    PageBackground();
    ~PageBackground();

    // Fills the area and draws the page on the design canvas centred in it.
    void paint (juce::Graphics& g, juce::Rectangle<int> area) const;

private:
    std::unique_ptr<juce::Drawable> burst;

    JUCE_DECLARE_NON_COPYABLE (PageBackground)
};

} // namespace bopwellui

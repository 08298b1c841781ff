#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace bopwell
{

// One display as the desktop reports it.
struct DisplayArea
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea; // the total area less menu bars, docks and task bars
    bool isMain = false;
};

// What "windowX" and "windowY" hold when the window never stored its position.
constexpr int noStoredCoordinate = -100;

// Where the window opens: at its stored position, moved onto the display it overlaps most and kept
// wholly inside that display's user area, or centred on the main display when no position was
// stored. Displays come in the desktop's order; with none, there is nowhere to put the window.
std::optional<juce::Rectangle<int>> initialWindowBounds (int storedX, int storedY, int width, int height,
                                                         const std::vector<DisplayArea>& displays);

} // namespace bopwell

/*
 * The window's first bounds come from rectangle arithmetic alone, so no live desktop is needed. A
 * stored position is matched to the display it overlaps most, then clamped into that display's
 * user area. With no stored position, the window is centred on the main display's user area. Only
 * the position changes, never the size.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace bopwell
{

namespace
{
    std::int64_t overlap (juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        const auto shared = a.getIntersection (b);
        // The area is computed in 64 bits so the product of two int sides cannot overflow;
        // disjoint rectangles intersect in an empty rectangle, giving 0.
        return static_cast<std::int64_t> (shared.getWidth()) * shared.getHeight();
    }

    // Ties go to the later display, so a window that overlaps none lands on the last one.
    const DisplayArea& displayOverlappingMost (juce::Rectangle<int> window, const std::vector<DisplayArea>& displays)
    {
        const DisplayArea* best = nullptr;
        // Starting below zero lets a zero overlap still pick a display, so best is set whenever
        // the list is non-empty.
        std::int64_t bestOverlap = -1;
        for (const auto& display : displays)
        {
            const auto shared = overlap (display.totalArea, window);
            if (shared >= bestOverlap)
            {
                best = &display;
                bestOverlap = shared;
            }
        }
        return *best;
    }

    // A window too big for the area keeps its top-left corner in view; its title bar is there.
    juce::Rectangle<int> keptInside (juce::Rectangle<int> window, juce::Rectangle<int> area)
    {
        // In an area spanning x 0 to 1920, an 800-wide window stored at x 1500 moves to 1120, so
        // its right edge meets 1920; one stored at x -50 moves to 0.
        const auto x = std::max (area.getX(), std::min (window.getX(), area.getRight() - window.getWidth()));
        const auto y = std::max (area.getY(), std::min (window.getY(), area.getBottom() - window.getHeight()));
        return window.withPosition (x, y);
    }

    const DisplayArea& mainDisplay (const std::vector<DisplayArea>& displays)
    {
        const auto found = std::find_if (displays.begin(), displays.end(), [] (const DisplayArea& d) { return d.isMain; });
        // When no display is marked main, the first one is used.
        return found != displays.end() ? *found : displays.front();
    }
} // namespace

std::optional<juce::Rectangle<int>> initialWindowBounds (int storedX, int storedY, int width, int height,
                                                         const std::vector<DisplayArea>& displays)
{
    if (displays.empty())
        return std::nullopt;

    if (storedX != noStoredCoordinate && storedY != noStoredCoordinate)
    {
        const juce::Rectangle<int> stored { storedX, storedY, width, height };
        return keptInside (stored, displayOverlappingMost (stored, displays).userArea);
    }

    const auto area = mainDisplay (displays).userArea;
    return juce::Rectangle<int> { area.getCentreX() - width / 2, area.getCentreY() - height / 2, width, height };
}

} // namespace bopwell

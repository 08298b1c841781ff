/*
 * Tests initialWindowBounds, which turns a stored window position and size into the window's
 * opening rectangle on the given displays, or no rectangle when there are no displays. Each
 * DisplayArea here gives the display's whole area, the part left for windows, and whether it is
 * the main one. The window is placed on one display and kept inside that display's user area.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

// A laptop screen with a menu bar, the main display...
const DisplayArea laptop { { 0, 0, 1440, 900 }, { 0, 25, 1440, 875 }, true };
// ...an external monitor to its right with a task bar at the bottom...
const DisplayArea monitorRight { { 1440, 0, 1920, 1080 }, { 1440, 0, 1920, 1040 }, false };
// ...and one to its left, in negative desktop coordinates.
const DisplayArea monitorLeft { { -1920, 0, 1920, 1080 }, { -1920, 0, 1920, 1080 }, false };

} // namespace

TEST (WindowPlacement, OpensAtTheStoredPlaceKeptOnTheDisplayItOverlapsMostOrCentred)
{
    struct Case
    {
        const char* what;
        int x, y, width, height;
        std::vector<DisplayArea> displays;
        juce::Point<int> topLeft;
    };
    // Centring uses the user area: x = (1440 - 540) / 2 = 450 and y = 25 + (875 - 474) / 2 = 225.
    // At 1200 the window overlaps the laptop by 240 and the right monitor by 300, so it moves onto
    // the monitor at x 1440. At 1170 both overlaps are 270 and the later listed display wins. At
    // 5000 nothing overlaps, so the last display is used and x is clamped to 1440 + 1920 - 540 =
    // 2820.
    const Case cases[] = {
        { "nothing stored: centred on the main display's user area", -100, -100, 540, 474, { laptop, monitorRight }, { 450, 225 } },
        { "one coordinate of -100 counts as nothing stored", -100, 200, 540, 474, { monitorLeft, laptop }, { 450, 225 } },
        { "the other one too", 200, -100, 540, 474, { laptop }, { 450, 225 } },
        { "the main display need not come first", -100, -100, 540, 474, { monitorRight, laptop }, { 450, 225 } },
        { "a stored place inside a display stays", 100, 100, 540, 474, { laptop, monitorRight }, { 100, 100 } },
        { "negative coordinates are a place like any other", -1000, 100, 540, 474, { monitorLeft, laptop }, { -1000, 100 } },
        { "straddling two displays: onto the one overlapping more", 1200, 100, 540, 474, { laptop, monitorRight }, { 1440, 100 } },
        { "equal overlap: the later display wins", 1170, 100, 540, 474, { monitorRight, laptop }, { 900, 100 } },
        { "on a detached display: onto the last display", 5000, 300, 540, 474, { laptop, monitorRight }, { 2820, 300 } },
        { "off the right and bottom: pulled back inside", 1000, 600, 540, 474, { laptop }, { 900, 426 } },
        { "above the menu bar and off the left: pulled down and right", -50, 0, 540, 474, { laptop }, { 0, 25 } },
        { "larger than the user area: top-left at the area's top-left", 200, 200, 1600, 1000, { laptop }, { 0, 25 } },
    };
    for (const auto& c : cases)
    {
        const auto bounds = initialWindowBounds (c.x, c.y, c.width, c.height, c.displays);
        ASSERT_TRUE (bounds.has_value()) << c.what;
        // Compared as text, so that a failure shows the rectangles.
        EXPECT_EQ (bounds->toString(), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, c.width, c.height).toString()) << c.what;
    }
}

TEST (WindowPlacement, WithoutADisplayThereIsNoPlace)
{
    EXPECT_FALSE (initialWindowBounds (100, 100, 540, 474, {}).has_value());
    EXPECT_FALSE (initialWindowBounds (-100, -100, 540, 474, {}).has_value());
}

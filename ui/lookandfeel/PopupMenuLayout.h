#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace bopwellui
{

// One entry of a popup menu. Sizes are in design units; the menu scales them with its anchor.
struct PopupMenuItem
{
    int id = 0;
    juce::String text;
    juce::String rightText;
    bool bold = false;
    bool enabled = true;
    bool separator = false;
    bool closesMenu = true; // clicking the row dismisses the menu before reporting the choice
    bool sectionHeader = false;
    bool expanded = false; // a section header's state, shown by its arrow
    bool accent = false;
    bool selected = false; // the current choice
    int rowHeight = 24;
    int indent = 0;
};

// What marks the row that is on or chosen, in its right-hand text.
inline const juce::String& menuCheckMark()
{
    static const auto mark = juce::String::fromUTF8 ("\xe2\x9c\x93"); // U+2713
    return mark;
}

// The width of a text in the menu's font, plain or bold, at design size.
using MenuTextWidth = std::function<float (const juce::String& text, bool bold)>;

// Every size of a menu, in design units or in pixels, as its anchor asks.
namespace menuLayout
{
    constexpr int inset = 6;       // between the menu's edge and its rows
    constexpr int textPadding = 8; // between a row's edge and its text, on both sides
    constexpr int rightTextGap = 6;
    constexpr int headerArrowSpace = 14;
    constexpr float itemFontHeight = 11.0f;
    constexpr float minimumScale = 0.5f;
} // namespace menuLayout

// A menu is drawn at its anchor's scale, never below half size so that it stays readable.
float menuScale (int anchorHeight, int anchorDesignHeight);

// In design units: wide enough for the widest row's texts and arrow, and at least minimumWidth.
int menuContentWidth (const std::vector<PopupMenuItem>& items, int minimumWidth, const MenuTextWidth& textWidth);

// In design units: the rows and the inset above and below them.
int menuContentHeight (const std::vector<PopupMenuItem>& items);

// On the screen: scaled, left-aligned with the anchor and the scaled gap below it.
juce::Rectangle<int> menuBoundsBelow (juce::Rectangle<int> anchorScreenBounds, float scale, int contentWidth, int contentHeight, int gap);

// The menu moved onto the display it opens on: above its anchor when there is more room there than
// below and it does not fit below, and slid left or up where it would run off an edge.
juce::Rectangle<int> menuKeptOnDisplay (juce::Rectangle<int> menuBelow, juce::Rectangle<int> anchorScreenBounds, juce::Rectangle<int> displayArea);

// Within a menu of this pixel width: the rows stacked from the top inside the scaled inset.
std::vector<juce::Rectangle<int>> menuRowBounds (const std::vector<PopupMenuItem>& items, float scale, int menuWidth);

} // namespace bopwellui

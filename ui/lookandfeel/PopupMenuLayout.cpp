/*
 * Sizes and places a popup menu. The content width and height are summed in design units from the
 * items. Those sizes are scaled by menuScale into pixel bounds just below the anchor, then moved
 * onto the display, and the rows are laid out inside them. The same scale must go to
 * menuBoundsBelow and menuRowBounds so that the menu and its rows grow together.
 */
#include "ui/lookandfeel/PopupMenuLayout.h"

#include <cmath>

namespace bopwellui
{

float menuScale (int anchorHeight, int anchorDesignHeight)
{
    // Example: an anchor drawn 12 px tall against a design height of 30 gives 0.4, which is raised
    // to the 0.5 floor.
    return juce::jmax ((float)anchorHeight / (float)anchorDesignHeight, menuLayout::minimumScale);
}

int menuContentWidth (const std::vector<PopupMenuItem>& items, int minimumWidth, const MenuTextWidth& textWidth)
{
    using namespace menuLayout;
    auto widest = (float)minimumWidth;
    for (const auto& item : items)
    {
        if (item.separator)
            continue;
        // The text padding sits on both sides of the text, and the two insets are the menu's
        // edges. Example: indent 0 and a text 40 wide give 0 + 8 + 12 + 8 + 40 = 68.
        auto width = (float)(item.indent + textPadding + 2 * inset + textPadding) + textWidth (item.text, item.bold);
        if (item.rightText.isNotEmpty())
            width += (float)rightTextGap + textWidth (item.rightText, item.bold);
        if (item.sectionHeader)
            width += (float)headerArrowSpace;
        widest = juce::jmax (widest, width);
    }
    // Rounded up, so a fractional text width never clips the last glyph.
    return (int)std::ceil (widest);
}

int menuContentHeight (const std::vector<PopupMenuItem>& items)
{
    auto height = 2 * menuLayout::inset;
    for (const auto& item : items)
        height += item.rowHeight;
    return height;
}

juce::Rectangle<int> menuBoundsBelow (juce::Rectangle<int> anchorScreenBounds, float scale, int contentWidth, int contentHeight, int gap)
{
    return { anchorScreenBounds.getX(), anchorScreenBounds.getBottom() + juce::roundToInt ((float)gap * scale),
             juce::roundToInt (scale * (float)contentWidth), juce::roundToInt (scale * (float)contentHeight) };
}

juce::Rectangle<int> menuKeptOnDisplay (juce::Rectangle<int> menuBelow, juce::Rectangle<int> anchorScreenBounds, juce::Rectangle<int> displayArea)
{
    auto menu = menuBelow;
    // The gap is recovered from the placed menu, so a menu flipped above keeps the same distance
    // from its anchor.
    const auto gapPixels = menuBelow.getY() - anchorScreenBounds.getBottom();
    const auto roomBelow = displayArea.getBottom() - menuBelow.getY();
    const auto roomAbove = anchorScreenBounds.getY() - gapPixels - displayArea.getY();
    // Example: display 0 to 800, anchor top 400, gap 4, a 150-tall menu placed at 700. roomBelow
    // is 100 and roomAbove is 396, so the menu moves to 400 - 4 - 150 = 246.
    if (menu.getHeight() > roomBelow && roomAbove > roomBelow)
        menu.setY (anchorScreenBounds.getY() - gapPixels - menu.getHeight());
    // constrainedWithin shifts the menu back inside the display, and shrinks it only where it is
    // larger than the display.
    return menu.constrainedWithin (displayArea);
}

std::vector<juce::Rectangle<int>> menuRowBounds (const std::vector<PopupMenuItem>& items, float scale, int menuWidth)
{
    const auto inset = juce::roundToInt ((float)menuLayout::inset * scale);
    std::vector<juce::Rectangle<int>> rows;
    auto y = inset;
    for (const auto& item : items)
    {
        // Each row is rounded on its own. Example: scale 1.25 turns a 24-unit row into 30 px.
        const auto height = juce::roundToInt (scale * (float)item.rowHeight);
        // Row rectangles are relative to the menu and are inset by the same amount on both sides.
        rows.emplace_back (inset, y, menuWidth - 2 * inset, height);
        y += height;
    }
    return rows;
}

} // namespace bopwellui

/*
 * Builds the sample pack menu as a flat list of popup items: a load row, a separator, then a
 * Factory and a Customized section. A section's rows appear only while it is expanded. Built-in
 * packs take ids from 1 upward by their position in packNames. The custom section holds at most
 * one row, the current custom pack.
 */
#include "ui/views/PackMenuItems.h"

namespace bopwellui
{

namespace
{
    constexpr int headerHeight = 28;
    constexpr int packRowHeight = 25;
    constexpr int separatorHeight = 9;
    constexpr int packIndent = 8;

    PopupMenuItem sectionHeader (int id, const juce::String& text, bool expanded)
    {
        PopupMenuItem item;
        item.id = id;
        item.text = text;
        item.sectionHeader = true;
        item.expanded = expanded;
        item.closesMenu = false; // the user opens or closes a section and goes on choosing
        item.rowHeight = headerHeight;
        return item;
    }

    PopupMenuItem packRow (int id, const juce::String& name, bool current, int height)
    {
        PopupMenuItem item;
        item.id = id;
        item.text = name;
        // Only the current pack's row carries the check mark, on its right.
        item.rightText = current ? menuCheckMark() : juce::String();
        item.rowHeight = height;
        item.indent = packIndent;
        return item;
    }
} // namespace

// A case-sensitive prefix test on the name as given.
bool isMissingPack (const juce::String& name) { return name.startsWith ("Missing"); }

std::vector<PopupMenuItem> packMenuItems (const PackMenuState& state)
{
    std::vector<PopupMenuItem> items;

    PopupMenuItem load;
    load.id = packMenuIds::loadPack;
    load.text = juce::String::fromUTF8 ("Load Sample Pack\xe2\x80\xa6"); // U+2026
    load.rightText = juce::String::fromUTF8 ("\xef\xbc\x8b");            // U+FF0B
    load.rowHeight = headerHeight;
    load.accent = true;
    items.push_back (load);

    PopupMenuItem separator;
    separator.separator = true;
    separator.rowHeight = separatorHeight;
    items.push_back (separator);

    items.push_back (sectionHeader (packMenuIds::factoryHeader, "Factory", state.factoryExpanded));
    if (state.factoryExpanded)
        for (int i = 0; i < state.packNames.size(); ++i)
            items.push_back (packRow (i + 1, state.packNames[i], i == state.currentBuiltInPack, packRowHeight));

    items.push_back (sectionHeader (packMenuIds::customHeader, "Customized", state.customExpanded));
    // A currentBuiltInPack of -1 marks a custom pack. Its row appears only with a name that is set
    // and doesn't start with "Missing", and it takes the taller header height.
    if (state.customExpanded && state.currentBuiltInPack == -1 && state.currentName.isNotEmpty() && ! isMissingPack (state.currentName))
        items.push_back (packRow (packMenuIds::currentCustomPack, state.currentName, true, headerHeight));

    return items;
}

} // namespace bopwellui

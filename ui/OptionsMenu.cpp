#include "ui/OptionsMenu.h"

#include <array>
#include <utility>

namespace bopwellui
{

namespace
{
    constexpr std::array<std::pair<BopwellOptionAction, const char*>, 6> entries { {
        { BopwellOptionAction::audioSettings, "Audio Settings" },
        { BopwellOptionAction::saveSetup, "Save Setup" },
        { BopwellOptionAction::loadSetup, "Load Setup" },
        { BopwellOptionAction::restoreFactoryCalibration, "Restore Factory Calibration" },
        { BopwellOptionAction::safetyNotice, "Safety & Use" },
        { BopwellOptionAction::about, "About" },
    } };

    // Row ids start at 1: the menu reports 0 for nothing.
    int itemIdFor (BopwellOptionAction action) { return static_cast<int> (action) + 1; }
} // namespace

std::vector<PopupMenuItem> optionsMenuItems()
{
    std::vector<PopupMenuItem> items;
    for (const auto& [action, text] : entries)
    {
        PopupMenuItem item;
        item.id = itemIdFor (action);
        item.text = text;
        items.push_back (item);
    }
    return items;
}

std::optional<BopwellOptionAction> optionActionForItem (int itemId)
{
    for (const auto& [action, text] : entries)
        if (itemIdFor (action) == itemId)
            return action;
    return std::nullopt;
}

} // namespace bopwellui

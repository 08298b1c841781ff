/*
 * Builds the Options menu's rows from one fixed table of actions and labels, and maps a chosen row
 * id back to its action. Both directions take ids from the same table through the same rule, so
 * each row's id leads back to the action that made it.
 */
#include "ui/OptionsMenu.h"

#include <array>
#include <utility>

namespace bopwellui
{

namespace
{
    // Table order is menu order. Ids come from the enum value, not from the row's position.
    constexpr std::array<std::pair<BopwellOptionAction, const char*>, 7> entries { {
        { BopwellOptionAction::audioSettings, "Audio Settings" },
        { BopwellOptionAction::steadyDetection, "Steady detection" },
        { BopwellOptionAction::saveSetup, "Save Setup" },
        { BopwellOptionAction::loadSetup, "Load Setup" },
        { BopwellOptionAction::restoreFactoryCalibration, "Restore Factory Calibration" },
        { BopwellOptionAction::safetyNotice, "Safety & Use" },
        { BopwellOptionAction::about, "About" },
    } };

    // Row ids start at 1: the menu reports 0 for nothing.
    int itemIdFor (BopwellOptionAction action) { return static_cast<int> (action) + 1; }
} // namespace

std::vector<PopupMenuItem> optionsMenuItems (const OptionTicks& ticks)
{
    std::vector<PopupMenuItem> items;
    for (const auto& [action, text] : entries)
    {
        PopupMenuItem item;
        item.id = itemIdFor (action);
        item.text = text;
        // Only Steady detection carries a tick, shown as the row's right-hand text while the
        // switch is on.
        if (action == BopwellOptionAction::steadyDetection && ticks.steadyDetection)
            item.rightText = menuCheckMark();
        items.push_back (item);
    }
    return items;
}

// An id of 0, the menu's nothing, matches no entry because ids start at 1, so it gives nullopt.
std::optional<BopwellOptionAction> optionActionForItem (int itemId)
{
    for (const auto& [action, text] : entries)
        if (itemIdFor (action) == itemId)
            return action;
    return std::nullopt;
}

} // namespace bopwellui

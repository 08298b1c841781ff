#pragma once

#include "ui/lookandfeel/PopupMenuLayout.h"

#include <optional>
#include <vector>

// What the Options key's menu offers, in menu order. Most of it acts on things the window owns
// (the audio device, files, the window itself), so the editor hands the choice on.
enum class BopwellOptionAction
{
    audioSettings,
    saveSetup,
    loadSetup,
    restoreFactoryCalibration,
    safetyNotice,
    about,
};

namespace bopwellui
{

std::vector<PopupMenuItem> optionsMenuItems();

// The action of a menu row's id; nothing for an id the menu never made.
std::optional<BopwellOptionAction> optionActionForItem (int itemId);

} // namespace bopwellui

#pragma once

#include "ui/lookandfeel/PopupMenuLayout.h"

#include <optional>
#include <vector>

// What the Options key's menu offers, in menu order. Most of it acts on things the window owns
// (the audio device, files, the window itself), so the editor hands the choice on.
enum class BopwellOptionAction
{
    audioSettings,
    steadyDetection,
    saveSetup,
    loadSetup,
    restoreFactoryCalibration,
    safetyNotice,
    about,
};

namespace bopwellui
{

// The switches the menu ticks, as they stand when it opens.
struct OptionTicks
{
    bool steadyDetection = false;
};

std::vector<PopupMenuItem> optionsMenuItems (const OptionTicks& ticks);

// The action of a menu row's id; nothing for an id the menu never made.
std::optional<BopwellOptionAction> optionActionForItem (int itemId);

} // namespace bopwellui

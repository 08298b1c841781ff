#pragma once

#include "ui/lookandfeel/PopupMenuLayout.h"

#include <vector>

namespace bopwellui
{

// What the pack menu shows: the packs that ship with the app, the pack in use, and which of the
// two sections the user has opened.
struct PackMenuState
{
    juce::StringArray packNames;
    juce::String currentName;
    int currentBuiltInPack = -1; // -1 for a custom pack
    bool factoryExpanded = true;
    bool customExpanded = false;
};

// The menu's row ids. A built-in pack's row is its index + 1, so that 0 stays "nothing".
namespace packMenuIds
{
    constexpr int loadPack = 1000;
    constexpr int factoryHeader = -100;
    constexpr int customHeader = -200;
    constexpr int currentCustomPack = 2000;
} // namespace packMenuIds

// The rows of the pack menu, top to bottom.
std::vector<PopupMenuItem> packMenuItems (const PackMenuState& state);

// A pack that could not be found again when the app restored its state is named "Missing…"; it
// can be neither chosen again nor drawn as usable.
bool isMissingPack (const juce::String& name);

} // namespace bopwellui

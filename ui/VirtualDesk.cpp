/*
 * Maps a typed key to a tap strength on the desk, or to nothing.
 */
#include "ui/VirtualDesk.h"

#include <cmath>

namespace bopwellui
{

std::optional<double> virtualDeskStrengthForKey (juce::juce_wchar key)
{
    if (key < '1' || key > '9')
        return std::nullopt;
    return std::pow (2.0, static_cast<double> (key - '5') / 2.0);
}

} // namespace bopwellui

#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace bopwellui
{

// Where the editor's taps go when there is no real sensor: the app hands the editor its simulated
// desk. Strength 1 is an ordinary tap on a desk; the desk knows what that is in g.
class VirtualDesk
{
public:
    virtual ~VirtualDesk() = default;
    virtual void tap (double relativeStrength) = 0;
};

// Keys 1 to 9 play the desk from light to firm, key 5 an ordinary tap, each key √2 firmer than the
// one below: key 1 is a quarter of an ordinary tap, key 9 four times one, the light and firm ends
// of what a calibration asks of the user. Any other key plays nothing.
std::optional<double> virtualDeskStrengthForKey (juce::juce_wchar key);

} // namespace bopwellui

#pragma once

#include <juce_core/juce_core.h>

// The help line under the controls: one line per control a new user may wonder about.
namespace bopwellui
{

enum class ControlHelp
{
    none,
    power,
    calibrate,
    stop,
    options,
    volume,
    sensitivity,
    cooldown,
    choke,
    overlap,
    samplePack,
    retrySensor,
    advanced,
};

// The line for a control, "Name · what it does"; none gives the invitation to look around.
const juce::String& controlHelpLine (ControlHelp control);

} // namespace bopwellui

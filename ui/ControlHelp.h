#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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

// Each panel tags its controls with their line; the help line finds the tag on the control under
// the pointer, or on the control it belongs to.
void setControlHelp (juce::Component& control, ControlHelp help);
std::optional<ControlHelp> controlHelpOf (const juce::Component& component);

} // namespace bopwellui

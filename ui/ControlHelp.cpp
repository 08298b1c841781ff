/*
 * Keeps one help line per ControlHelp value and tags a control by storing that value as an int in
 * the component's properties, where controlHelpOf reads it back. The table is built on first use
 * and indexed by the enum's value, so its entries must follow the enum's order.
 */
#include "ui/ControlHelp.h"

#include <array>

namespace bopwellui
{

namespace
{
    using HelpTable = std::array<juce::String, 13>;

    HelpTable buildHelpTable()
    {
        // The separator is built with fromUTF8, so its non-ASCII bytes are read as UTF-8 and not
        // as a narrow literal.
        const auto line = [] (const char* name, const char* text)
        { return juce::String (name) + juce::String::fromUTF8 (" \xc2\xb7 ") + text; };
        // The thirteen entries match ControlHelp's thirteen values in order, and the first, for
        // none, is the invitation.
        return { "Move over a control to see what it does",
                 line ("Power", "Turn Bopwell on or off"),
                 line ("Calibrate", "Set up for your surface"),
                 line ("Stop", "End every playing sample"),
                 line ("Options", "Audio settings, steady detection, save or load a setup, safety and use"),
                 line ("Volume", "Main sample output level"),
                 line ("Sensitivity", "Higher values move the hit threshold left"),
                 line ("Cooldown", "Wait before another tap can play"),
                 line ("Choke", "A new hit stops the previous voice"),
                 line ("Overlap", "Samples may play together"),
                 line ("Sample pack", "Click to choose or drop an audio pack here"),
                 line ("Retry Sensor", "Try the motion sensor again"),
                 line ("Advanced", "Diagnostics panel; Ctrl+Shift+D shows or hides it") };
    }
    const juce::Identifier helpProperty { "controlHelp" };
} // namespace

const juce::String& controlHelpLine (ControlHelp control)
{
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const auto table = buildHelpTable();
    return table[static_cast<std::size_t> (control)];
}

void setControlHelp (juce::Component& control, ControlHelp help) { control.getProperties().set (helpProperty, static_cast<int> (help)); }

std::optional<ControlHelp> controlHelpOf (const juce::Component& component)
{
    const auto* tagged = component.getProperties().getVarPointer (helpProperty);
    if (tagged == nullptr)
        return std::nullopt;
    // The var holds an int set by setControlHelp, which is converted back to the enum.
    return static_cast<ControlHelp> (static_cast<int> (*tagged));
}

} // namespace bopwellui

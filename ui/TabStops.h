#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The main screen's keyboard order, across its panels: Tab walks the keys along the top, the
// knobs and the mode from left to right, then the pack, the calibration's smaller keys and the
// diagnostics. Each panel puts its own controls in their places.
enum class TabStop
{
    power = 1,
    calibrate,
    stop,
    options,
    volume,
    cooldown,
    sensitivity,
    choke,
    overlap,
    samplePack,
    undo,
    apply,
    retry,
    scenario,
    exportCsv,
    session,
    retrySensor,
    advanced,
};

inline void setTabStop (juce::Component& control, TabStop stop) { control.setExplicitFocusOrder (static_cast<int> (stop)); }

} // namespace bopwellui

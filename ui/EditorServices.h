#pragma once

#include "processor/SensorMidiProcessor.h"
#include "ui/Announcer.h"
#include "ui/DialogPresenter.h"
#include "ui/TransientStatus.h"

#include <functional>

namespace bopwellui
{

// What the editor lends its panels: the processor they operate, the one transient message they all
// write, and the seams tests replace (announcements, dialogs, the clock). The editor owns each and
// outlives the panels; a seam replaced later is seen through the reference.
struct EditorServices
{
    SensorMidiProcessor& processor;
    TransientStatus& transientStatus;
    const Announcer& announce;
    const DialogPresenter& presentDialog;
    const std::function<double()>& clockMs;
    // After a dialog the keys go back to the main screen, so the desk keys tap straight away.
    std::function<void()> returnKeysToDesk;
};

} // namespace bopwellui

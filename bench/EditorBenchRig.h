#pragma once

#include "processor/ReplayRig.h"
#include "ui/SensorMidiEditor.h"

#include <memory>

namespace bopwell::bench
{

// The main screen over a processor on the manual clock, fed one sample so its sensor runs, with
// announcements going nowhere: what the status loop and the painter work on in the app.
struct EditorBenchRig
{
    EditorBenchRig()
    {
        rig.processor.setEditorFactory ([] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, nullptr); });
        rig.feedAfter (1'000'000, { 0.0, 0.0, -1.0 });
        editor.reset (dynamic_cast<SensorMidiEditor*> (rig.processor.createEditorIfNeeded()));
        editor->setVisible (true);
        editor->setAnnouncer ([] (const juce::String&, bopwellui::AnnouncementPriority) {});
    }

    ~EditorBenchRig() { rig.processor.editorBeingDeleted (editor.get()); }

    ReplayRig rig;
    std::unique_ptr<SensorMidiEditor> editor;
};

} // namespace bopwell::bench

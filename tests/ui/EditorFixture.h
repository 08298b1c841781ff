#pragma once

#include "support/ProcessorHarness.h"
#include "ui/SensorMidiEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

struct RecordingDesk final : bopwellui::VirtualDesk
{
    void tap (double relativeStrength) override { taps.push_back (relativeStrength); }
    std::vector<double> taps;
};

struct Announcement
{
    juce::String text;
    bopwellui::AnnouncementPriority priority;
    bool operator== (const Announcement&) const = default;
};

constexpr std::uint64_t tickNs = 33'000'000;

// An editor over a processor on the manual clock, fed by hand from a quiet desk, its status loop
// run tick by tick and its announcements recorded.
struct EditorFixture : ::testing::Test
{
    EditorFixture() { makeEditor (&desk); }

    ~EditorFixture() override { closeEditor(); }

    void makeEditor (bopwellui::VirtualDesk* deskToPlay)
    {
        closeEditor();
        h.processor.setEditorFactory ([deskToPlay] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, deskToPlay); });
        editor.reset (dynamic_cast<SensorMidiEditor*> (h.processor.createEditorIfNeeded()));
        editor->setVisible (true); // as the window shows it; hidden components take no clicks
        editor->setClock ([this] { return nowMs; });
        editor->setAnnouncer (
            [this] (const juce::String& text, bopwellui::AnnouncementPriority priority) {
                announcements.push_back ({ text, priority });
            });
    }

    void closeEditor()
    {
        if (editor != nullptr)
            h.processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // One status tick, with the sensor delivering through it unless it is told to stay silent.
    void tick (bool sensorDelivers = true)
    {
        if (sensorDelivers)
            h.feed (quietDesk, static_cast<int> (tickNs / h.periodNs));
        else
            h.clock.advanceNs (tickNs);
        h.processor.superviseTick();
        nowMs += 33.0;
        editor->refreshStatus (nowMs);
    }

    // The controls live in the editor's panels, a level down.
    static juce::Component* findWithin (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findWithin (*child, id))
                return found;
        }
        return nullptr;
    }

    template <typename ComponentType = juce::Component>
    ComponentType& control (const juce::String& id)
    {
        auto* found = dynamic_cast<ComponentType*> (findWithin (*editor, id));
        if (found == nullptr)
            throw std::runtime_error ("no control " + id.toStdString());
        return *found;
    }

    juce::String calibrationLabelText() { return control<juce::Label> ("calibrationStatus").getText(); }

    bopwell::test::ProcessorHarness h;
    bopwell::DeskModel quietDesk;
    RecordingDesk desk;
    std::unique_ptr<SensorMidiEditor> editor;
    std::vector<Announcement> announcements;
    double nowMs = 1000.0;
};

#include "ui/EditorFixture.h"
#include "ui/panels/EditorPanel.h"
#include "ui/widgets/FocusRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Placed
{
    juce::String id;
    juce::Rectangle<int> bounds;
};

// Every visible control and view the panels hold, in the editor's pixels. The art, the page and
// the panels themselves are decorations and layers: things may lie over them by design.
std::vector<Placed> visibleControls (SensorMidiEditor& editor)
{
    std::vector<Placed> placed;
    for (auto* layer : editor.getChildren())
        if (dynamic_cast<bopwellui::EditorPanel*> (layer) != nullptr)
            for (auto* control : layer->getChildren())
                if (control->isVisible() && ! control->getBounds().isEmpty())
                    placed.push_back ({ control->getComponentID(), editor.getLocalArea (layer, control->getBounds()) });
    return placed;
}

void expectNothingOverlapsOrLeavesTheWindow (SensorMidiEditor& editor, const char* layout)
{
    const auto placed = visibleControls (editor);
    EXPECT_GE (placed.size(), 10u) << layout;
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        EXPECT_TRUE (editor.getLocalBounds().contains (placed[i].bounds)) << layout << ": " << placed[i].id << " leaves the window";
        for (auto j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE (placed[i].bounds.intersects (placed[j].bounds)) << layout << ": " << placed[i].id << " overlaps " << placed[j].id;
    }
}

std::vector<juce::String> tabOrder (SensorMidiEditor& editor)
{
    std::vector<juce::String> ids;
    for (auto* stop : editor.createKeyboardFocusTraverser()->getAllComponents (&editor))
        ids.push_back (stop->getComponentID());
    return ids;
}
} // namespace

TEST_F (EditorFixture, OnTheMainScreenAndWithTheDiagnosticsPanelNothingOverlaps)
{
    tick();
    expectNothingOverlapsOrLeavesTheWindow (*editor, "main screen");

    editor->keyPressed (juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    tick();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 540, 474 + 270));
    // A result under review brings Apply and Retry into the panel.
    for (const auto* id : { "applyButton", "retryButton" })
        control (id).setVisible (true);
    expectNothingOverlapsOrLeavesTheWindow (*editor, "with the panel");

    // Hidden again by its Advanced key, the panel leaves the key waiting on the main screen.
    control<juce::Button> ("advancedButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    tick();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 540, 474));
    EXPECT_TRUE (control ("advancedButton").isVisible());
    expectNothingOverlapsOrLeavesTheWindow (*editor, "main screen with the Advanced key");
}

TEST_F (EditorFixture, TabWalksTheScreensOrderAcrossThePanels)
{
    tick();
    EXPECT_EQ (tabOrder (*editor),
               (std::vector<juce::String> { "powerButton", "calibrateButton", "stopPlaybackButton", "optionsButton", "volumeControl",
                                            "cooldownControl", "sensitivityControl", "chokeButton", "overlapButton", "samplePackControl" }));

    editor->setDiagnosticsVisible (true);
    for (const auto* id : { "calibrationUndoButton", "applyButton", "retryButton", "retrySensorButton", "advancedButton" })
        control (id).setVisible (true);
    const std::vector<juce::String> everyStop { "powerButton",     "calibrateButton",   "stopPlaybackButton",  "optionsButton",
                                                "volumeControl",   "cooldownControl",   "sensitivityControl",  "chokeButton",
                                                "overlapButton",   "samplePackControl", "calibrationUndoButton", "applyButton",
                                                "retryButton",     "scenarioBox",       "exportCsvButton",     "recordSessionButton",
                                                "retrySensorButton", "advancedButton" };
    EXPECT_EQ (tabOrder (*editor), everyStop);

    // From the text a knob opens for typing, Tab goes on to the control after the knob.
    auto traverser = editor->createKeyboardFocusTraverser();
    auto* knobLabel = control ("volumeControl").getChildComponent (0);
    ASSERT_NE (knobLabel, nullptr);
    EXPECT_EQ (traverser->getNextComponent (knobLabel), &control ("cooldownControl"));
    EXPECT_EQ (traverser->getPreviousComponent (&control ("powerButton")), nullptr);

    // Every stop of the main screen wears a ring when Tab brings it the focus.
    for (const auto& id : everyStop)
        if (auto* wearer = dynamic_cast<bopwellui::FocusRingWearer*> (&control (id)))
        {
            control (id).focusGained (juce::Component::focusChangedByTabKey);
            EXPECT_TRUE (wearer->hasKeyboardFocusRing()) << id;
            control (id).focusLost (juce::Component::focusChangedByTabKey);
        }
        else
        {
            // The diagnostics panel's plain keys and the scenario box: the look-and-feel rings them.
            EXPECT_TRUE (id == "applyButton" || id == "retryButton" || id == "scenarioBox" || id == "exportCsvButton"
                         || id == "recordSessionButton" || id == "advancedButton")
                << id << " has no ring of its own";
        }
}

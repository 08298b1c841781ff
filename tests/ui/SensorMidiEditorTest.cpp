#include "ui/SensorMidiEditor.h"

#include "processor/ReplayRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct RecordingDesk final : bopwellui::VirtualDesk
{
    void tap (double relativeStrength) override { taps.push_back (relativeStrength); }
    std::vector<double> taps;
};

struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        rig.processor.setEditorFactory ([this] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, &desk); });
        editor.reset (rig.processor.createEditorIfNeeded());
        editor->setVisible (true); // as the window shows it; hidden components take no clicks
    }

    ~EditorFixture() override { rig.processor.editorBeingDeleted (editor.get()); }

    bopwell::ReplayRig rig;
    RecordingDesk desk;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (SensorMidiEditorFactory, OnlyAProcessorGivenAFactoryHasAnEditor)
{
    bopwell::ReplayRig rig;
    EXPECT_FALSE (rig.processor.hasEditor());
    EXPECT_EQ (rig.processor.createEditor(), nullptr);

    rig.processor.setEditorFactory ([] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, nullptr); });
    EXPECT_TRUE (rig.processor.hasEditor());
}

TEST_F (EditorFixture, FillsTheDesignCanvas)
{
    ASSERT_NE (dynamic_cast<SensorMidiEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 540, 474));
}

TEST_F (EditorFixture, DigitKeysTapTheDeskAndOtherKeysPassOn)
{
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('1', {}, '1')));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('5', {}, '5')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('q', {}, 'q')));
    EXPECT_EQ (desk.taps, (std::vector<double> { 0.25, 1.0 }));
}

TEST_F (EditorFixture, EmptySpaceAndTheStatusTextBelongToTheDeskButThePowerKeyDoesNot)
{
    const auto middle = editor->getLocalBounds().getCentre();
    EXPECT_EQ (editor->getComponentAt (middle), editor.get());
    const auto statusPoint = juce::Point<int> (middle.x, editor->getHeight() - 30);
    EXPECT_EQ (editor->getComponentAt (statusPoint), editor.get());

    auto* power = editor->getComponentAt (juce::Point<int> (40, 40));
    ASSERT_NE (power, nullptr);
    EXPECT_NE (power, editor.get());
    EXPECT_EQ (dynamic_cast<juce::Button*> (power)->getButtonText(), "Power");
}

/*
 * Checks, for one control of each Tab-stop kind, that a focus ring is drawn only while Tab gave it
 * the focus. Each control sits in a plain 240-pixel parent and is reached through the
 * FocusRingWearer interface. The parent's rings are painted with drawFocusRings at scale 1. A
 * sample pixel where the ring would fall must stay the window colour after a mouse-click focus and
 * take the case's colour after Tab focus.
 */
#include "ui/views/SampleDropBox.h"
#include "ui/widgets/CalibrationUndoButton.h"
#include "ui/widgets/CooldownControl.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/KeycapButton.h"
#include "ui/widgets/ModeButton.h"
#include "ui/widgets/RotaryControl.h"
#include "ui/widgets/TextKeyButton.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bopwellui;

namespace
{
struct Case
{
    const char* name;
    // A factory, so each pass of the test gets a fresh control with no focus state left over.
    std::function<std::unique_ptr<juce::Component>()> make;
    juce::Rectangle<int> bounds;
    juce::Point<int> onTheRing; // in the parent, at scale 1
    juce::Colour colour;
};

// Every kind of Tab stop on the main screen, placed at 20, 20 in a parent that draws the rings.
const Case cases[] = {
    { "keycap", [] { return std::make_unique<KeycapButton> (KeycapButton::Kind::stop); }, { 20, 20, 30, 33 }, { 18, 36 }, palette::blue },
    { "text key", [] { return std::make_unique<TextKeyButton> (TextKeyButton::Kind::calibrate); }, { 20, 20, 160, 35 }, { 100, 18 },
      palette::paper },
    { "mode", [] { return std::make_unique<ModeButton> ("Choke"); }, { 20, 20, 98, 37 }, { 60, 58 }, palette::blue },
    { "undo", [] { return std::make_unique<CalibrationUndoButton>(); }, { 20, 20, 14, 14 }, { 27, 17 }, palette::paper },
    { "cooldown", [] { return std::make_unique<CooldownControl>(); }, { 20, 20, 64, 59 }, { 36, 59 }, palette::blue },
    { "knob", [] { return std::make_unique<RotaryControl> (RotaryControl::Kind::volume); }, { 20, 20, 136, 188 }, { 88, 67 },
      palette::blue },
    { "pack box", [] { return std::make_unique<SampleDropBox>(); }, { 20, 20, 196, 37 }, { 118, 18 }, palette::rose },
};

// Only drawFocusRings paints over the window colour, not the controls themselves, so the sampled
// pixel changes only when a ring is drawn.
juce::Image ringsOver (const juce::Component& parent)
{
    juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette::window);
    drawFocusRings (g, parent, 1.0f);
    return image;
}
} // namespace

TEST (FocusRing, EveryTabStopWearsItsRingOnlyWhileTabBroughtItTheFocus)
{
    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (240, 240);
        auto control = c.make();
        control->setBounds (c.bounds);
        parent.addAndMakeVisible (*control);
        // A reference dynamic_cast throws std::bad_cast if a kind does not derive from the
        // interface, which fails the test for that case.
        auto& wearer = dynamic_cast<FocusRingWearer&> (*control);

        control->focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_FALSE (wearer.hasKeyboardFocusRing()) << c.name;
        EXPECT_EQ (ringsOver (parent).getPixelAt (c.onTheRing.x, c.onTheRing.y), palette::window) << c.name;

        // Tab focus arrives with no focusLost in between, so the ring must switch on from the
        // mouse-focused state.
        control->focusGained (juce::Component::focusChangedByTabKey);
        EXPECT_TRUE (wearer.hasKeyboardFocusRing()) << c.name;
        EXPECT_EQ (ringsOver (parent).getPixelAt (c.onTheRing.x, c.onTheRing.y), c.colour) << c.name;

        control->focusLost (juce::Component::focusChangedByMouseClick);
        EXPECT_FALSE (wearer.hasKeyboardFocusRing()) << c.name;
        control->setVisible (true);
    }
}

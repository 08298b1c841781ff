/*
 * Tests the cooldown dial's texts, its drag arithmetic and its hit area through a bare
 * CooldownControl sized at 64 by 59 design units times a scale. Free functions give the
 * description and tooltip for a count of milliseconds, and zero reads as off. The control must
 * rewrite both texts whenever its value changes, or when showValue is called after a silent set.
 * Drags are replayed with the fixture's press, drag and release, and a press outside the dial's
 * own square must leave the value at its starting zero.
 */
#include "ui/widgets/CooldownControl.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;

namespace
{
const juce::Point<float> dialCentre { 32.0f, 39.0f };

struct Dial
{
    // Scales both sides together, since the scale-2 cases expect the dial's pressable band to grow
    // with it.
    explicit Dial (int scale = 1) { control.setSize (64 * scale, 59 * scale); }
    CooldownControl control;
};
} // namespace

TEST (CooldownControl, DescriptionAndTooltipNameTheCooldownOrSayItIsOff)
{
    struct Case
    {
        int cooldownMs;
        const char* description;
        const char* tooltip;
    };
    const Case cases[] = {
        { 0, "Wait after each accepted tap before another tap can play. Off.", "COOLDOWN - OFF" },
        { 5, "Wait after each accepted tap before another tap can play. 5 milliseconds.", "COOLDOWN - 5 ms" },
        { 150, "Wait after each accepted tap before another tap can play. 150 milliseconds.", "COOLDOWN - 150 ms" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (cooldownDescription (c.cooldownMs), c.description);
        EXPECT_EQ (cooldownTooltip (c.cooldownMs), c.tooltip);
    }
}

TEST (CooldownControl, EveryValueTheDialTakesRewritesItsTexts)
{
    Dial dial;
    EXPECT_EQ (dial.control.getTooltip(), "COOLDOWN - OFF");

    // Even with an asynchronous notification, the texts must already be rewritten when the next
    // line reads them.
    dial.control.setValue (40.0, juce::sendNotificationAsync);
    EXPECT_EQ (dial.control.getTooltip(), "COOLDOWN - 40 ms");
    EXPECT_EQ (dial.control.getDescription(), "Wait after each accepted tap before another tap can play. 40 milliseconds.");

    // The status loop sets the dial quietly and then asks for the texts.
    dial.control.setValue (0.0, juce::dontSendNotification);
    dial.control.showValue();
    EXPECT_EQ (dial.control.getTooltip(), "COOLDOWN - OFF");
    EXPECT_EQ (dial.control.getDescription(), "Wait after each accepted tap before another tap can play. Off.");
}

TEST (CooldownControl, DragValueMovesOneAndAHalfMillisecondsPerPixel)
{
    // Each pixel moved up adds 1.5 ms: 100 to 80 is 20 pixels up, so 0 becomes 30; 0 to 10 is 10
    // pixels down, so 150 becomes 135; no movement keeps 20.
    EXPECT_DOUBLE_EQ (cooldownDragValue (0.0, 100.0f, 80.0f), 30.0);
    EXPECT_DOUBLE_EQ (cooldownDragValue (150.0, 0.0f, 10.0f), 135.0);
    EXPECT_DOUBLE_EQ (cooldownDragValue (20.0, 50.0f, 50.0f), 20.0);
}

TEST (CooldownControl, DraggingTheDialSetsWholeStepsWithinItsRange)
{
    Dial dial;
    // Twenty pixels up from zero gives 30 ms; the next two drags move 750 ms up and 750 down, past
    // both ends, and must land on 150 and 0.
    widgetfixtures::dragFromTo (dial.control, dialCentre, dialCentre.translated (0.0f, -20.0f));
    EXPECT_EQ (dial.control.getValue(), 30.0);
    EXPECT_EQ (dial.control.getTooltip(), "COOLDOWN - 30 ms");

    widgetfixtures::dragFromTo (dial.control, dialCentre, dialCentre.translated (0.0f, -500.0f));
    EXPECT_EQ (dial.control.getValue(), 150.0);

    widgetfixtures::dragFromTo (dial.control, dialCentre, dialCentre.translated (0.0f, 500.0f));
    EXPECT_EQ (dial.control.getValue(), 0.0);
}

TEST (CooldownControl, OnlyAPressOnTheDialItselfStartsADrag)
{
    struct Case
    {
        int scale;
        juce::Point<float> press;
        bool drags;
    };
    // At scale 1 the pressable band runs from 15.5 to 48.5 across and 22.5 to 55.5 down; a press
    // one pixel beyond it on any side must not start a drag.
    const Case cases[] = {
        { 1, { 15.5f, 22.5f }, true },  // the dial's top-left corner
        { 1, { 48.5f, 55.5f }, true },  // its bottom-right corner
        { 1, { 14.5f, 39.0f }, false }, // just left of it
        { 1, { 49.5f, 39.0f }, false }, // just right of it
        { 1, { 32.0f, 21.5f }, false }, // on the caption
        { 1, { 32.0f, 56.5f }, false }, // below it
        { 2, { 31.0f, 45.0f }, true },  // the same band, twice the size
        { 2, { 29.0f, 78.0f }, false },
    };
    for (const auto& c : cases)
    {
        Dial dial (c.scale);
        widgetfixtures::dragFromTo (dial.control, c.press, c.press.translated (0.0f, -20.0f));
        // Every dial starts at zero and each drag goes 20 pixels up, so a value above zero shows
        // that the press started a drag.
        EXPECT_EQ (dial.control.getValue() > 0.0, c.drags) << c.press.toString() << " x" << c.scale;
    }
}

TEST (CooldownControl, OnlyFocusByTheTabKeyShowsTheRing)
{
    struct Case
    {
        juce::Component::FocusChangeType cause;
        bool ring;
    };
    const Case cases[] = {
        { juce::Component::focusChangedByTabKey, true },
        { juce::Component::focusChangedByMouseClick, false },
        { juce::Component::focusChangedDirectly, false },
    };
    for (const auto& c : cases)
    {
        Dial dial;
        auto& component = static_cast<juce::Component&> (dial.control);
        // Calls the focus handlers through juce::Component with no window involved; losing focus
        // afterwards must always drop the ring.
        component.focusGained (c.cause);
        EXPECT_EQ (dial.control.hasKeyboardFocusRing(), c.ring) << c.cause;
        component.focusLost (juce::Component::focusChangedByMouseClick);
        EXPECT_FALSE (dial.control.hasKeyboardFocusRing());
    }
}

/*
 * Tests the rotary knob: how typed text is parsed, the drag arithmetic, the live drag handlers,
 * the layout of its value label, the sensitivity threshold mark, and the pixels of its meter arc
 * and pointer. Knobs are laid out as the editor does it, 136 by 188 design units times a scale.
 * Pixel checks aim at points on the sweep around a centre at 68, 118, where fraction 0 is bottom
 * left, 0.5 is straight up and 1 is bottom right.
 */
#include "ui/widgets/RotaryControl.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace bopwellui;

namespace
{
// A knob laid out at a design scale, as the editor places it.
struct Knob
{
    explicit Knob (RotaryControl::Kind kind, int scale = 1) : control (kind)
    {
        control.setSize (136 * scale, 188 * scale);
        control.setVisible (true); // as the editor shows it; hidden components take no presses
    }

    // Finds the value label among the knob's children by type; if there is none it throws, which
    // fails the test instead of returning a dangling reference.
    juce::Label& label()
    {
        for (auto* child : control.getChildren())
            if (auto* found = dynamic_cast<juce::Label*> (child))
                return *found;
        throw std::logic_error ("the knob has no value label");
    }

    RotaryControl control;
};

// A point on the knob's face away from its label: where a drag starts.
const juce::Point<float> onTheFace { 68.0f, 90.0f };

// The point `radius` design units from the knob's centre at a sweep fraction, at scale 1.
juce::Point<int> onSweep (double fraction, float radius)
{
    // The sweep spans 1.5 pi, from -0.75 pi at fraction 0 to 0.75 pi at 1. JUCE measures angles
    // clockwise from twelve o'clock, so fraction 0.5 points straight up, and fraction 0 at radius
    // 30 falls near 46.8, 139.2 before the conversion to int.
    const auto angle = static_cast<float> (fraction * 1.5 * juce::MathConstants<double>::pi - 0.75 * juce::MathConstants<double>::pi);
    return juce::Point<float> (68.0f, 118.0f).getPointOnCircumference (radius, angle).toInt();
}
} // namespace

TEST (RotaryControl, TypedTextKeepsOnlyTheDigitsWithinTheKnobsRange)
{
    struct Case
    {
        const char* typed;
        std::optional<int> expected;
    };
    // Only ASCII 0 to 9 are kept, from anywhere in the text, then joined and clamped to 0..100,
    // and text with no such digits gives no value. So "3.7" reads 37, "-5" reads 5 and a 23-digit
    // string reads 100.
    const Case cases[] = {
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "  ", std::nullopt },
        { "\xd9\xa3", std::nullopt }, // an Arabic-Indic three: a digit, but not one of 0-9
        { "7a5", 75 },
        { "250", 100 },
        { "-5", 5 },
        { "0", 0 },
        { "100", 100 },
        { "007", 7 },
        { " 42 %", 42 },
        { "3.7", 37 },
        { "99999999999999999999999", 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (typedKnobValue (juce::String::fromUTF8 (c.typed)), c.expected) << c.typed;
}

TEST (RotaryControl, TypingIntoTheLabelSetsTheKnobAndTheLabelShowsWhatTheKnobHolds)
{
    Knob knob (RotaryControl::Kind::volume);
    // Starts at 40 so the first case shows typing replacing a value. Text with no digits then
    // leaves the knob where the previous case put it, and the label is rewritten to the value the
    // knob holds.
    knob.control.setValue (40.0, juce::dontSendNotification);
    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        { "7a5", 75.0, "75" }, { "abc", 75.0, "75" }, { "250", 100.0, "100" }, { "", 100.0, "100" }, { "-5", 5.0, "5" },
    };
    for (const auto& c : cases)
    {
        // A synchronous notification makes the knob take the typed text before the checks below.
        knob.label().setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (knob.control.getValue(), c.value) << c.typed;
        EXPECT_EQ (knob.label().getText(), c.shown) << c.typed;
    }
}

TEST (RotaryControl, DragValueMovesTheWholeRangeIn440PixelsUp)
{
    struct Case
    {
        double atPress;
        float pressY;
        float currentY;
        double expected;
    };
    // The value moves 100 for every 440 pixels up: 440 up from 0 gives 100, and 44 down from 50
    // gives 40. dragValue does not clamp, so 440 down from 0 gives -100.
    const Case cases[] = {
        { 0.0, 500.0f, 60.0f, 100.0 },
        { 50.0, 100.0f, 100.0f, 50.0 },
        { 50.0, 100.0f, 144.0f, 40.0 },
        { 0.0, 0.0f, 440.0f, -100.0 }, // below the range: the slider clamps it
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (dragValue (c.atPress, c.pressY, c.currentY), c.expected) << c.atPress << " " << c.pressY << " " << c.currentY;
}

TEST (RotaryControl, DraggingTheKnobFollowsTheMouseAndStopsAtTheEnds)
{
    Knob knob (RotaryControl::Kind::volume);
    // Each drag starts a fresh press at the current value. 440 up reaches 100, then 220 down lands
    // on 50, and 900 down passes the bottom and stops at 0.
    widgetfixtures::dragFromTo (knob.control, onTheFace, onTheFace.translated (0.0f, -440.0f));
    EXPECT_EQ (knob.control.getValue(), 100.0);
    EXPECT_EQ (knob.label().getText(), "100");

    widgetfixtures::dragFromTo (knob.control, onTheFace, onTheFace.translated (0.0f, 220.0f));
    EXPECT_EQ (knob.control.getValue(), 50.0);

    widgetfixtures::dragFromTo (knob.control, onTheFace, onTheFace.translated (0.0f, 900.0f));
    EXPECT_EQ (knob.control.getValue(), 0.0);
}

TEST (RotaryControl, AfterTheReleaseTheMouseNoLongerMovesTheKnob)
{
    Knob knob (RotaryControl::Kind::volume);
    // Forty-four pixels up moves the knob by 10; the stray mouseDrag after the release must be
    // ignored even though it carries the same press position.
    widgetfixtures::dragFromTo (knob.control, onTheFace, onTheFace.translated (0.0f, -44.0f));
    ASSERT_EQ (knob.control.getValue(), 10.0);

    knob.control.mouseDrag (widgetfixtures::mouseAt (knob.control, onTheFace.translated (0.0f, -200.0f), onTheFace));
    EXPECT_EQ (knob.control.getValue(), 10.0);
}

TEST (RotaryControl, ADisabledKnobIgnoresDrags)
{
    Knob knob (RotaryControl::Kind::sensitivity);
    knob.control.setEnabled (false);
    widgetfixtures::dragFromTo (knob.control, onTheFace, onTheFace.translated (0.0f, -100.0f));
    EXPECT_EQ (knob.control.getValue(), 0.0);
}

TEST (RotaryControl, TheValueLabelEndsAt78AndSitsLowerOnAllButSensitivityAtAnyScale)
{
    struct Case
    {
        RotaryControl::Kind kind;
        int scale;
        int right;
        int top;
    };
    // The label's right edge is 78 times the scale, while its top is 146 per unit for sensitivity
    // and 147 for volume, giving 292 and 294 at scale 2.
    const Case cases[] = {
        { RotaryControl::Kind::sensitivity, 1, 78, 146 },
        { RotaryControl::Kind::volume, 1, 78, 147 },
        { RotaryControl::Kind::sensitivity, 2, 156, 292 },
        { RotaryControl::Kind::volume, 2, 156, 294 },
    };
    for (const auto& c : cases)
    {
        Knob knob (c.kind, c.scale);
        const auto name = knob.control.getName();
        EXPECT_EQ (knob.label().getRight(), c.right) << name << " x" << c.scale;
        EXPECT_EQ (knob.label().getY(), c.top) << name << " x" << c.scale;
        EXPECT_EQ (knob.label().getJustificationType(), juce::Justification::centredRight);
        // A press there reaches the label, which takes it for typing, not the knob.
        EXPECT_EQ (knob.control.getComponentAt (knob.label().getBounds().getCentre()), &knob.label()) << name;
    }
}

TEST (RotaryControl, TheThresholdMarkFollowsTheSensitivityValue)
{
    struct Case
    {
        double value;
        double expected;
    };
    // The mark falls linearly from 0.8 at value 0 to 0.08 at 100, 0.0072 per step, so 50 gives 0.8
    // - 0.36 = 0.44, and values below 0 stay at 0.8.
    const Case cases[] = { { -5.0, 0.8 }, { 0.0, 0.8 }, { 50.0, 0.44 }, { 100.0, 0.08 } };
    for (const auto& c : cases)
        EXPECT_NEAR (thresholdMarkForValue (c.value), c.expected, 1e-12) << c.value;

    Knob knob (RotaryControl::Kind::sensitivity);
    // A fresh sensitivity knob already carries the mark for value 0, and a value change moves it
    // with no meter call.
    EXPECT_NEAR (knob.control.getThresholdFraction(), 0.8, 1e-12);
    knob.control.setValue (100.0, juce::sendNotificationAsync);
    EXPECT_NEAR (knob.control.getThresholdFraction(), 0.08, 1e-12);
}

TEST (RotaryControl, TheStatusLoopHandsTheMeterItsFractions)
{
    Knob knob (RotaryControl::Kind::sensitivity);
    knob.control.setMeter (0.35, 0.6);
    EXPECT_EQ (knob.control.getLevelFraction(), 0.35);
    EXPECT_EQ (knob.control.getThresholdFraction(), 0.6);
}

TEST (RotaryControl, TheMeterArcShowsTheLevelInBlueAndTheThresholdAsAPinkTick)
{
    Knob knob (RotaryControl::Kind::sensitivity);
    // The top of the meter, halfway up the scale, and its far left, a sixth of the way up, just
    // outside the level arc where only the tick reaches.
    const auto arcTop = onSweep (0.5, 63.0f);
    const auto tickLeft = onSweep (1.0 / 6.0, 66.5f);
    struct Case
    {
        double level;
        double threshold;
        bool arcReachesTheTop;
        bool tickAtTheLeft;
    };
    // A level must cover half the sweep to colour arcTop, which 0.6 does and 0.4 does not; a
    // threshold of one sixth puts the tick on tickLeft whatever the level.
    const Case cases[] = {
        { 0.6, 0.9, true, false },
        { 0.4, 0.9, false, false },
        { 0.0, 1.0 / 6.0, false, true },
        { 1.0, 1.0 / 6.0, true, true },
    };
    for (const auto& c : cases)
    {
        knob.control.setMeter (c.level, c.threshold);
        const auto image = widgetfixtures::paintOver (knob.control, palette::window);
        EXPECT_EQ (image.getPixelAt (arcTop.x, arcTop.y) == palette::blue, c.arcReachesTheTop) << c.level;
        EXPECT_EQ (image.getPixelAt (tickLeft.x, tickLeft.y) == palette::pink, c.tickAtTheLeft) << c.threshold;
    }
}

TEST (RotaryControl, ThePointerTurnsFromBottomLeftAtZeroToBottomRightAtAHundred)
{
    Knob knob (RotaryControl::Kind::volume);
    // Radius 30 falls on the pointer's line, so each corner reads ink where the pointer lies and
    // paper otherwise, compared through sameInk for its one-step rounding.
    const auto bottomLeft = onSweep (0.0, 30.0f);
    const auto bottomRight = onSweep (1.0, 30.0f);
    struct Case
    {
        double value;
        juce::Colour atBottomLeft;
        juce::Colour atBottomRight;
    };
    const Case cases[] = {
        { 0.0, palette::ink, palette::paper },
        { 100.0, palette::paper, palette::ink },
    };
    for (const auto& c : cases)
    {
        knob.control.setValue (c.value, juce::dontSendNotification);
        const auto image = widgetfixtures::paintOver (knob.control, palette::window);
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (bottomLeft.x, bottomLeft.y), c.atBottomLeft)) << c.value;
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (bottomRight.x, bottomRight.y), c.atBottomRight)) << c.value;
    }
}

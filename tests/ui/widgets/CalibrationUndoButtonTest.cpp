/*
 * Paints the undo button into a 28-pixel image and reads single pixels to check it. At rest it is
 * an ink circle with a paper arrow, and it turns brighter ink under the pointer. While pending it
 * is veiled by 30% paper and shows a paper arc where the arrow was. The spinner is stepped by
 * calling the timer callback by hand, and clearing the pending state must bring the plain circle
 * back.
 */
#include "ui/widgets/CalibrationUndoButton.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using bopwellui::CalibrationUndoButton;
namespace palette = bopwellui::palette;

namespace
{
// Twice the design size: the centre, the arrow's lowest point and three o'clock on the pending arc.
constexpr int size = 28;
const juce::Point<int> centre { 14, 14 };
const juce::Point<int> arrowBottom { 14, 21 };
const juce::Point<int> pendingArcRight { 23, 14 };

// Fills with the window colour first so any pixel the button leaves unpainted reads as background,
// then calls paintButton directly with the button never shown as pressed.
juce::Image paintedAs (CalibrationUndoButton& button, bool highlighted)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (palette::window);
    button.paintButton (g, highlighted, false);
    return image;
}

juce::Colour at (const juce::Image& image, juce::Point<int> point) { return image.getPixelAt (point.x, point.y); }
} // namespace

TEST (CalibrationUndoButton, AnInkCircleWithAnArrowThatLightensUnderThePointer)
{
    CalibrationUndoButton button;
    button.setSize (size, size);
    const auto idle = paintedAs (button, false);
    EXPECT_EQ (at (idle, centre), palette::ink);
    EXPECT_EQ (at (idle, arrowBottom), palette::paper);
    EXPECT_EQ (at (paintedAs (button, true), centre), palette::ink.brighter (0.4f));
}

TEST (CalibrationUndoButton, WhilePendingItIsVeiledAndItsArcTurns)
{
    CalibrationUndoButton button;
    button.setSize (size, size);
    button.setPending (true);
    ASSERT_TRUE (button.isPending());

    const auto pending = paintedAs (button, false);
    EXPECT_TRUE (widgetfixtures::sameInk (at (pending, centre), palette::ink.overlaidWith (palette::paper.withAlpha (0.3f))));
    EXPECT_EQ (at (pending, pendingArcRight), palette::paper);

    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getSpinnerAngle(), 0.25f);
    button.setPending (false);
    EXPECT_FALSE (button.isPending());
    EXPECT_EQ (at (paintedAs (button, false), pendingArcRight), palette::ink) << "the arrow is back, the arc gone";
}

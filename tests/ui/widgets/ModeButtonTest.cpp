/*
 * Paints a mode tab at scales 1 and 2 over the paper colour and samples a corner away from its
 * label. A selected tab must fill that corner with ink, and an unselected one must leave the paper
 * showing.
 */
#include "ui/widgets/ModeButton.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;

TEST (ModeButton, TheSelectedTabIsFilledInInkAndTheOtherLeavesThePaperShowing)
{
    struct Case
    {
        bool selected;
        int scale;
        juce::Colour fill;
    };
    const Case cases[] = {
        { true, 1, palette::ink },
        { false, 1, palette::paper },
        { true, 2, palette::ink },
        { false, 2, palette::paper },
    };
    for (const auto& c : cases)
    {
        ModeButton tab ("Overlap");
        tab.setSize (98 * c.scale, 37 * c.scale);
        tab.setToggleState (c.selected, juce::dontSendNotification);
        // Over the paper shell, in a corner of the tab away from its text.
        const auto image = widgetfixtures::paintOver (tab, palette::paper);
        // The sample point scales with the tab, reading pixel 10, 7 or 20, 14.
        EXPECT_EQ (image.getPixelAt (10 * c.scale, 7 * c.scale), c.fill) << c.selected << " x" << c.scale;
    }
}

#include "ui/views/LevelMeter.h"

#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;

TEST (LevelMeter, TheThresholdMarkStaysOnTheBarAtBothEndsOfTheScale)
{
    struct Case
    {
        double threshold;
        int innerWidth;
        int x;
    };
    const Case cases[] = { { 0.0, 98, 1 }, { 1.0, 98, 98 }, { 0.5, 98, 50 }, { 0.08, 98, 9 }, { 0.5, 0, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (levelMeterThresholdX (c.threshold, c.innerWidth), c.x) << c.threshold << " of " << c.innerWidth;
}

TEST (LevelMeter, PaintsTheBarLitOnlyWhenFiredAndTheThresholdInRed)
{
    // 98 × 8 pixels inside the border.
    struct Case
    {
        MeterMarks marks;
        juce::Colour bar;
        int markX;
    };
    const Case cases[] = {
        { { 0.5, 0.0, true }, juce::Colour (0xff4aa3ff), 1 },
        { { 0.5, 1.0, false }, juce::Colour (0xff44505f), 98 },
    };
    for (const auto& c : cases)
    {
        LevelMeter meter;
        meter.setSize (100, 10);
        meter.show (c.marks);
        const auto image = widgetfixtures::paintOver (meter, juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (20, 5), c.bar) << c.marks.threshold;
        EXPECT_EQ (image.getPixelAt (70, 5), juce::Colour (0xff11161d)) << "past the level";
        // The border's half pixel falls over the mark at either end; red still shows through.
        const auto mark = image.getPixelAt (c.markX, 5);
        EXPECT_GT (mark.getRed(), mark.getGreen() + 60) << c.marks.threshold << " " << mark.toDisplayString (true);
        const auto elsewhere = image.getPixelAt (99 - c.markX, 5);
        EXPECT_LT (elsewhere.getRed(), elsewhere.getGreen() + 60) << "one mark only";
    }
}

TEST (LevelMeter, ANewReadingWithinTheSameStepsKeepsWhatIsShown)
{
    LevelMeter meter;
    meter.show ({ 0.5, 0.25, false });
    meter.show ({ 0.5 + 0.4 / 512.0, 0.25, false });
    EXPECT_EQ (meter.shown().level, 0.5) << "less than half a 1/512 step";
    meter.show ({ 0.5 + 0.4 / 512.0, 0.25, true });
    EXPECT_TRUE (meter.shown().fired);
}

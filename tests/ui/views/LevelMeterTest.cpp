/*
 * Checks the level meter's pure helpers and its painting. levelMeterThresholdX places a 0–1
 * threshold on a pixel column, and meterMarks turns K, a threshold and a peak into a level, a
 * threshold mark and a fired flag. PeakHold holds and decays peaks tick by tick, and
 * LevelMeter::show keeps its last marks unless a reading moves a whole step. The paint case draws
 * a 100 × 10 meter over black and probes single pixels.
 */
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
    // The mark stays between column 1 and column 98 of a 98-wide inner bar, so 0.0 gives 1 and 1.0
    // gives 98. A zero inner width still gives 1 rather than 0 or a negative column.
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
    // The fields are level, threshold and fired. With level 0.5, column 20 is inside the lit or
    // unlit part of the bar, and column 70 is past it. The threshold 0.0 puts the mark at column
    // 1, and 1.0 puts it at column 98.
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
        // 99 − markX mirrors the mark to the opposite end (1 ↔ 98), where no red may show.
        const auto elsewhere = image.getPixelAt (99 - c.markX, 5);
        EXPECT_LT (elsewhere.getRed(), elsewhere.getGreen() + 60) << "one mark only";
    }
}

TEST (LevelMeter, ANewReadingWithinTheSameStepsKeepsWhatIsShown)
{
    LevelMeter meter;
    // 0.4 / 512 is under half of one 1/512 step, so the second reading keeps the shown level at
    // exactly 0.5. A change in fired alone is still taken.
    meter.show ({ 0.5, 0.25, false });
    meter.show ({ 0.5 + 0.4 / 512.0, 0.25, false });
    EXPECT_EQ (meter.shown().level, 0.5) << "less than half a 1/512 step";
    meter.show ({ 0.5 + 0.4 / 512.0, 0.25, true });
    EXPECT_TRUE (meter.shown().fired);
}

TEST (PeakHold, HoldsFourTicksThenDecays)
{
    PeakHold hold;
    // The first reading is held at once. Zeros then keep 0.5 for holdTicks ticks, and after that
    // each tick multiplies by 0.78. 0.3 beats the next decay (0.5 × 0.78³ ≈ 0.237), so it replaces
    // it. 0.6 restarts the hold, and NaN neither replaces nor decays it.
    EXPECT_EQ (hold.next (0.5), 0.5);
    for (int tick = 0; tick < PeakHold::holdTicks; ++tick)
        EXPECT_EQ (hold.next (0.0), 0.5) << tick;
    EXPECT_DOUBLE_EQ (hold.next (0.0), 0.5 * 0.78);
    EXPECT_DOUBLE_EQ (hold.next (0.0), 0.5 * 0.78 * 0.78);
    EXPECT_DOUBLE_EQ (hold.next (0.3), 0.3) << "a peak below the held one but above its decay";
    EXPECT_EQ (hold.next (0.6), 0.6) << "a higher peak is held again";
    EXPECT_EQ (hold.next (std::numeric_limits<double>::quiet_NaN()), 0.6);
}

TEST (MeterMarks, ThresholdSitsAtKOverTwelveAndAHalf)
{
    struct Case
    {
        double k, threshold, peak;
        double level, thresholdMark;
        bool fired;
    };
    // The mark is K / 12.5, so K 1 gives 0.08, 10 gives 0.8 and 5.5 gives 0.44. The level is peak
    // / threshold × mark: 0.02 / 0.01 × 0.8 = 1.6, which is clipped to 1 and fired. NaN or K below
    // 1 acts as 1. A threshold of zero or less gives mark 0 and the peak itself, clipped to 1.
    const Case cases[] {
        { 1.0, 0.01, 0.0, 0.0, 0.08, false },
        { 10.0, 0.01, 0.0, 0.0, 0.8, false },
        { 5.5, 0.01, 0.01, 0.44, 0.44, false }, // at the threshold is not above it
        { 10.0, 0.01, 0.02, 1.0, 0.8, true },   // clipped to full scale
        { 0.5, 0.01, 0.0, 0.0, 0.08, false },   // K below 1 counts as 1
        { std::nan (""), 0.01, 0.0, 0.0, 0.08, false },
        { 5.0, 0.0, 0.5, 0.5, 0.0, false }, // no threshold: full scale 1
        { 5.0, -1.0, 2.0, 1.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        const auto marks = meterMarks (c.k, c.threshold, c.peak);
        EXPECT_NEAR (marks.level, c.level, 1e-12) << c.k << " " << c.peak;
        EXPECT_NEAR (marks.threshold, c.thresholdMark, 1e-12) << c.k;
        EXPECT_EQ (marks.fired, c.fired) << c.k << " " << c.peak;
    }
    // The mark 0.8 in 1/512 steps is 409.6, which comes out as 410.
    EXPECT_EQ (meterMarks (10.0, 0.01, 0.0).thresholdUnits(), 410);
}

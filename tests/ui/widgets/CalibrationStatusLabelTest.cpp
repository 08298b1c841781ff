/*
 * Checks CalibrationStatusLabel's four modes (plain, countdown, taps, busy) through its text,
 * number and progress accessors, its spinner timer, and its painting. Painting is done at twice
 * the design size over the window colour. pixelAtDesign scales a design-space point by the same
 * factor to read the matching pixel.
 */
#include "ui/widgets/CalibrationStatusLabel.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using bopwellui::CalibrationStatusLabel;
using Mode = CalibrationStatusLabel::Mode;
namespace palette = bopwellui::palette;

namespace
{
constexpr int scale = 2;

juce::Colour pixelAtDesign (const juce::Image& image, juce::Point<float> designPoint)
{
    // The scaled coordinates are truncated toward zero, not rounded.
    return image.getPixelAt (static_cast<int> (designPoint.x * scale), static_cast<int> (designPoint.y * scale));
}

struct LabelAtTwiceItsSize
{
    LabelAtTwiceItsSize()
    {
        label.setSize (static_cast<int> (CalibrationStatusLabel::designWidth) * scale,
                       static_cast<int> (CalibrationStatusLabel::designHeight) * scale);
    }

    juce::Image painted() { return widgetfixtures::paintOver (label, palette::window); }

    CalibrationStatusLabel label;
};
} // namespace

TEST (CalibrationStatusLabel, EachModeTellsAScreenReaderWhatItShows)
{
    struct Case
    {
        const char* what;
        std::function<void (CalibrationStatusLabel&)> show;
        Mode mode;
        juce::String text;
        int number;
        double progress;
    };
    // The countdown clamps progress to 0–1, so 1.7 becomes 1.0 and −0.2 becomes 0.0. Taps clamp
    // the count to 0–15, and the percent is rounded, so 4 of 15 is 26.7 % and shows as 27. Busy
    // mode has no text, and only the countdown carries progress.
    const Case cases[] {
        { "plain", [] (auto& l) { l.setPlainText ("Set up for your surface."); }, Mode::plain, "Set up for your surface.", 0, 0.0 },
        { "countdown", [] (auto& l) { l.setCountdown (2, "Do not touch", 0.5); }, Mode::countdown, "2\nDo not touch", 2, 0.5 },
        { "countdown past its end", [] (auto& l) { l.setCountdown (1, "Do not touch", 1.7); }, Mode::countdown, "1\nDo not touch", 1, 1.0 },
        { "countdown before its start", [] (auto& l) { l.setCountdown (3, "Do not touch", -0.2); }, Mode::countdown, "3\nDo not touch", 3,
          0.0 },
        { "four taps", [] (auto& l) { l.setTapProgress (4, "Medium Tap", false); }, Mode::taps, "4 of 15 steps, 27 percent\nMedium Tap", 4,
          0.0 },
        { "all taps, busy", [] (auto& l) { l.setTapProgress (15, {}, true); }, Mode::taps, "15 of 15 steps, 100 percent\n", 15, 0.0 },
        { "more than fifteen", [] (auto& l) { l.setTapProgress (17, "Firm Tap", false); }, Mode::taps,
          "15 of 15 steps, 100 percent\nFirm Tap", 15, 0.0 },
        { "fewer than none", [] (auto& l) { l.setTapProgress (-2, "Light Tap", false); }, Mode::taps, "0 of 15 steps, 0 percent\nLight Tap",
          0, 0.0 },
        { "busy", [] (auto& l) { l.setBusy(); }, Mode::busy, "", 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        CalibrationStatusLabel label;
        // Starting from a countdown shows that each setter replaces the number, text and progress
        // left behind.
        label.setCountdown (3, "before", 0.3); // every mode replaces what was there
        c.show (label);
        EXPECT_EQ (label.getMode(), c.mode) << c.what;
        EXPECT_EQ (label.getText(), c.text) << c.what;
        EXPECT_EQ (label.getNumber(), c.number) << c.what;
        EXPECT_EQ (label.getProgress(), c.progress) << c.what;
    }
}

TEST (CalibrationStatusLabel, TheSpinnerTurnsWhileBusyAndStopsForTextOrACountdown)
{
    CalibrationStatusLabel label;
    label.setBusy();
    ASSERT_TRUE (label.isSpinning());
    // Two ticks turn 0.5, so each turn is 0.25 rad. After 26 ticks the angle is 6.5 rad, which
    // wraps by 2π to about 0.217.
    label.timerCallback();
    label.timerCallback();
    EXPECT_FLOAT_EQ (label.getSpinnerAngle(), 0.5f);
    for (int step = 0; step < 24; ++step)
        label.timerCallback();
    EXPECT_NEAR (label.getSpinnerAngle(), 6.5f - juce::MathConstants<float>::twoPi, 1e-5f) << "it wraps at a full turn";

    label.setPlainText ("Calibration stopped");
    EXPECT_FALSE (label.isSpinning());
    // Tap progress with busy set spins, and without it stops. A countdown stops the spinner even
    // straight after busy taps.
    label.setTapProgress (3, {}, true);
    EXPECT_TRUE (label.isSpinning()) << "waiting between taps";
    label.setTapProgress (3, "Light Tap", false);
    EXPECT_FALSE (label.isSpinning());
    label.setTapProgress (3, {}, true);
    label.setCountdown (2, "Do not touch", 0.1);
    EXPECT_FALSE (label.isSpinning());
}

TEST (CalibrationStatusLabel, TheSavedTapsFillTheirMarksInEachArcsColour)
{
    LabelAtTwiceItsSize l;
    l.label.setTapProgress (6, "Firm Tap", false);
    const auto image = l.painted();
    // After 6 taps, marks 0–5 are filled: marks 0–4 in sky and mark 5 in blue, while marks 6 and
    // 14 are still the window colour. Once all 15 are done, mark 14 shows pink.
    EXPECT_EQ (pixelAtDesign (image, CalibrationStatusLabel::tapMarkCentre (0)), palette::sky) << "a light tap";
    EXPECT_EQ (pixelAtDesign (image, CalibrationStatusLabel::tapMarkCentre (4)), palette::sky) << "the last light tap";
    EXPECT_EQ (pixelAtDesign (image, CalibrationStatusLabel::tapMarkCentre (5)), palette::blue) << "a medium tap";
    EXPECT_EQ (pixelAtDesign (image, CalibrationStatusLabel::tapMarkCentre (6)), palette::window) << "the next tap is still open";
    EXPECT_EQ (pixelAtDesign (image, CalibrationStatusLabel::tapMarkCentre (14)), palette::window) << "the last tap is still open";

    l.label.setTapProgress (15, {}, true);
    EXPECT_EQ (pixelAtDesign (l.painted(), CalibrationStatusLabel::tapMarkCentre (14)), palette::pink) << "a firm tap";
}

TEST (CalibrationStatusLabel, TheCountdownRingFillsClockwiseWithItsProgress)
{
    // Points on the ring, at half past one and half past seven.
    const juce::Point<float> upperRight { 17.0f + 11.5f * 0.7071f, 16.5f - 11.5f * 0.7071f };
    // The ring is centred at (17, 16.5) with radius 11.5, and 0.7071 is cos 45°. Upper right is
    // 45° clockwise from twelve and lower left is 225°. The track is paper at 30 % over the
    // window.
    const juce::Point<float> lowerLeft { 17.0f - 11.5f * 0.7071f, 16.5f + 11.5f * 0.7071f };
    const auto track = palette::window.overlaidWith (palette::paper.withAlpha (0.3f));

    LabelAtTwiceItsSize l;
    l.label.setCountdown (2, "Do not touch", 0.0);
    auto image = l.painted();
    EXPECT_TRUE (widgetfixtures::sameInk (pixelAtDesign (image, upperRight), track));

    // At half progress, 45° is filled and 225° is not. At 1.0 the whole ring is filled.
    l.label.setCountdown (2, "Do not touch", 0.5);
    image = l.painted();
    EXPECT_EQ (pixelAtDesign (image, upperRight), palette::sky);
    EXPECT_TRUE (widgetfixtures::sameInk (pixelAtDesign (image, lowerLeft), track));

    l.label.setCountdown (1, "Do not touch", 1.0);
    EXPECT_EQ (pixelAtDesign (l.painted(), lowerLeft), palette::sky);
}

TEST (CalibrationStatusLabel, TheSpinnerIsDrawnAtTheLeftOnlyWhileBusy)
{
    // Three o'clock on the spinner's arc, which starts at twelve and runs most of the way round.
    const juce::Point<float> threeOClock { 17.0f + 8.8f, 16.5f };
    LabelAtTwiceItsSize l;
    l.label.setBusy();
    // The spinner arc is drawn in paper while busy. With plain text, the same point shows only the
    // window colour.
    EXPECT_EQ (pixelAtDesign (l.painted(), threeOClock), palette::paper);
    l.label.setPlainText ({});
    EXPECT_EQ (pixelAtDesign (l.painted(), threeOClock), palette::window);
}

/*
 * Checks ScopeView: the caption and grid helpers, and how it paints a strike capture. captureAt
 * makes an all-zero capture at a given rate. strike adds a burst over frames 40–59 with one 1.0
 * sample at 45, an envelope of 0.3, threshold 0.5 and fires at frames 300 and 400. paintedScope
 * draws a 270 × 80 scope over black, with or without a capture.
 */
#include "ui/views/ScopeView.h"

#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using bopwell::StrikeCaptureSnapshot;
using namespace bopwellui;

namespace
{
StrikeCaptureSnapshot captureAt (double rateHz)
{
    StrikeCaptureSnapshot capture;
    capture.rateHz = rateHz;
    return capture;
}

// A strike just after the trigger, its envelope following, and two fires.
StrikeCaptureSnapshot strike()
{
    auto capture = captureAt (802.5);
    capture.threshold = 0.5;
    for (int i = 40; i < 60; ++i)
    {
        capture.frames[static_cast<size_t> (i)].raw = i == 45 ? 1.0f : 0.2f;
        capture.frames[static_cast<size_t> (i)].env = 0.3f;
    }
    capture.frames[300].fired = 1;
    capture.frames[400].fired = 1;
    return capture;
}
} // namespace

TEST (ScopeView, TheCaptionGivesPeakFiresAndSpan)
{
    struct Case
    {
        const char* name;
        StrikeCaptureSnapshot capture;
        const char* caption;
    };
    // A rate of 0 falls back to the nominal 802.5 Hz, so the first two captions match. There are
    // 32 frames before the trigger and 512 after: 32 / 802.5 ≈ 40 ms and 512 / 802.5 ≈ 638 ms, or
    // exactly 32 and 512 ms at 1 kHz. The 1.0 spike is the peak, and the two fired frames give
    // "fires: 2".
    const Case cases[] = {
        { "all zero at the nominal rate", captureAt (802.5),
          "peak 0.0000 g   fires: 0   t=0 is capture trigger, not a fire   span -40 to +638 ms   grid 100 ms" },
        { "without a measured rate", captureAt (0.0),
          "peak 0.0000 g   fires: 0   t=0 is capture trigger, not a fire   span -40 to +638 ms   grid 100 ms" },
        { "a strike at 1 kHz",
          []
          {
              auto c = strike();
              c.rateHz = 1000.0;
              return c;
          }(),
          "peak 1.0000 g   fires: 2   t=0 is capture trigger, not a fire   span -32 to +512 ms   grid 100 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scopeCaption (c.capture), c.caption) << c.name;
}

TEST (ScopeView, GridLinesFallEvery100MsInsideTheCapture)
{
    struct Case
    {
        double rateHz;
        std::vector<int> offsets;
    };
    // The offsets are in frames from the trigger. At 802.5 Hz, 100 ms is 80.25 frames, so the
    // steps round to 80, 160, 240, 321, 401, 481, and −80 falls before the 32 captured frames. At
    // 100 Hz a step is 10 frames, from −30 to 510. A zero rate gives no grid.
    const Case cases[] = {
        { 802.5, { 0, 80, 160, 240, 321, 401, 481 } },
        { 100.0, { -30, -20, -10, 0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130, 140, 150,
                   160, 170, 180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320, 330, 340,
                   350, 360, 370, 380, 390, 400, 410, 420, 430, 440, 450, 460, 470, 480, 490, 500, 510 } },
        { 0.0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scopeGridOffsets (c.rateHz), c.offsets) << c.rateHz;
}

namespace
{
juce::Image paintedScope (const StrikeCaptureSnapshot* capture)
{
    ScopeView scope;
    scope.setSize (270, 80); // plot from x 8, 254 wide; from y 22 down to 72
    if (capture != nullptr)
        scope.show (*capture);
    return widgetfixtures::paintOver (scope, juce::Colours::black);
}

const juce::Colour panel { 0xff0b0f14 };
} // namespace

TEST (ScopeView, AnAllZeroCaptureLiesFlatOnTheBottom)
{
    const auto capture = captureAt (802.5);
    const auto image = paintedScope (&capture);
    // With every value zero, the traces lie on the plot's bottom row, y 72.
    EXPECT_NE (image.getPixelAt (200, 72), panel) << "the traces along the bottom";
    EXPECT_EQ (image.getPixelAt (200, 60), panel) << "nothing above them";
}

TEST (ScopeView, PaintsGridTriggerThresholdTracesAndFires)
{
    const auto capture = strike();
    const auto image = paintedScope (&capture);
    // Worked from the comment below: the trigger at frame 32 is at 8 + 32 / 543 × 254 ≈ 23, frame
    // 112 at ≈ 60, frame 300 at ≈ 148 and frame 400 at ≈ 195. The threshold sits at 72 − 0.5 /
    // 1.12 × 36 ≈ 56.
    struct Probe
    {
        const char* what;
        juce::Point<int> where;
        juce::Colour expected;
    };
    // Frame i sits at x 8 + i / 543 × 254; under two lines of caption the plot is 36 high, and raw
    // 1.0 is the peak, so the threshold 0.5 sits at 72 − 0.5 / 1.12 × 36.
    const Probe probes[] = {
        { "trigger at frame 32", { 23, 40 }, juce::Colour (0xff2f3a47) },
        { "grid 100 ms after it, frame 112", { 60, 40 }, juce::Colour (0xff1e262f) },
        { "threshold", { 200, 56 }, panel.overlaidWith (juce::Colour (0x66ff5252)) },
        { "first fire, frame 300", { 148, 45 }, juce::Colour (0xffffe066) },
        { "second fire, frame 400", { 195, 45 }, juce::Colour (0xffffe066) },
        { "plain plot", { 100, 40 }, panel },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (widgetfixtures::sameInk (image.getPixelAt (p.where.x, p.where.y), p.expected))
            << p.what << ": " << image.getPixelAt (p.where.x, p.where.y).toDisplayString (true);
}

TEST (ScopeView, BeforeTheFirstCaptureItAsksForAHit)
{
    ScopeView scope;
    EXPECT_FALSE (scope.hasCapture());
    const auto image = paintedScope (nullptr);
    // Column 23 is where the trigger line falls once a capture is shown.
    EXPECT_EQ (image.getPixelAt (23, 60), panel) << "no trigger line without a capture";
    scope.show (captureAt (0.0));
    EXPECT_TRUE (scope.hasCapture());
    // The zero rate is stored as 802.5, the rate the view draws with.
    EXPECT_EQ (scope.capture().rateHz, 802.5) << "kept for the export at the rate it is shown at";
}

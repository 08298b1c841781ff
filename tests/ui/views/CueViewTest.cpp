/*
 * Tests cueFace, which turns a SessionCue into a layout, a large number and a line of text, and
 * CueView, which paints that face. The kinds 0 to 8 are the session states named in the first
 * test's rows. The painting tests draw the view at 220 × 50 over black and probe single pixels for
 * the red marks against the dark panel colour.
 */
#include "ui/views/CueView.h"

#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;
using Layout = CueFace::Layout;

namespace
{
// index is 1 in every cue; the tests vary only kind, time left, count and text.
SessionCue cueOf (int kind, double secondsLeft, int count = 0, const juce::String& text = {})
{
    SessionCue cue;
    cue.kind = kind;
    cue.index = 1;
    cue.secondsLeft = secondsLeft;
    cue.count = count;
    cue.text = text;
    return cue;
}
} // namespace

TEST (CueView, EachSessionStateHasItsFace)
{
    struct Case
    {
        const char* name;
        SessionCue cue;
        CueFace expected;
    };
    const Case cases[] = {
        { "no session", cueOf (0, 0.0), { Layout::prompt, {}, "Press Record session, then hit on the red circle" } },
        { "lead-in", cueOf (1, 2.0), { Layout::message, {}, "Get ready..." } },
        { "count-in mid-second", cueOf (2, 2.3, 10, "10 hits"), { Layout::countIn, "3", "next: 10 hits" } },
        { "count-in with 0.2 s left", cueOf (2, 0.2, 10, "10 hits"), { Layout::countIn, "1", "next: 10 hits" } },
        { "count-in run out", cueOf (2, 0.0, 10, "10 hits"), { Layout::countIn, "1", "next: 10 hits" } },
        { "measuring", cueOf (3, 1.25, 10, "10 hits"), { Layout::measurement, "10", "10 hits     1.1 s" } },
        { "measuring, the guard's own length", cueOf (3, 0.15, 10, "10 hits"), { Layout::message, {}, "Rest" } },
        { "measuring, last 0.1 s", cueOf (3, 0.1, 10, "10 hits"), { Layout::message, {}, "Rest" } },
        { "gap", cueOf (4, 1.0), { Layout::message, {}, "Rest" } },
        { "tail", cueOf (5, 1.0), { Layout::message, {}, "Rest" } },
        { "finished", cueOf (6, 0.0), { Layout::message, {}, "Session complete - file saved" } },
        { "failed", cueOf (7, 0.0), { Layout::message, {}, "Session failed - file is incomplete" } },
        { "free run",
          cueOf (8, 12.34, 0, "single   5 rows, 0 dropped"),
          { Layout::freeRun, {}, "REC  single   5 rows, 0 dropped   12.3 s" } },
    };
    for (const auto& c : cases)
    {
        const auto face = cueFace (c.cue, cueRestGuardSeconds);
        EXPECT_EQ (face.layout, c.expected.layout) << c.name;
        EXPECT_EQ (face.number, c.expected.number) << c.name;
        EXPECT_EQ (face.line, c.expected.line) << c.name;
    }
}

// The circle shows only while hits are asked for. Measuring with 1.0 s left paints red at the
// circle's top, but inside the rest guard (0.1 s left), and with no session, that pixel is the
// panel colour.
TEST (CueView, TheRedCircleShowsWhileHitsAreAskedForAndGoesForTheRest)
{
    struct Case
    {
        int kind;
        double secondsLeft;
        juce::Colour atCircleTop;
    };
    // 220 × 50: the circle is 21 pixels wide, centred on (110, 22); its top is clear of the number.
    const Case cases[] = {
        { 3, 1.0, juce::Colour (0xffff3b30) },
        { 3, 0.1, juce::Colour (0xff0b0f14) },
        { 0, 0.0, juce::Colour (0xff0b0f14) },
    };
    for (const auto& c : cases)
    {
        CueView view;
        view.setSize (220, 50);
        view.show (cueOf (c.kind, c.secondsLeft, 10, "10 hits"));
        const auto image = widgetfixtures::paintOver (view, juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (110, 13), c.atCircleTop) << c.kind << " " << c.secondsLeft;
        EXPECT_EQ (image.getPixelAt (3, 25), juce::Colour (0xff0b0f14)) << "the panel";
    }
}

// The dot spans x 12 to 20, so (16, 25) is its centre and (16, 12) lies above it on the panel.
TEST (CueView, AFreeRunShowsItsRecordingDotAtTheLeft)
{
    CueView view;
    view.setSize (220, 50);
    view.show (cueOf (8, 3.0, 0, "single   5 rows, 0 dropped"));
    const auto image = widgetfixtures::paintOver (view, juce::Colours::black);
    // The dot is 8 pixels wide from x 12, centred on y 25.
    EXPECT_EQ (image.getPixelAt (16, 25), juce::Colour (0xffff3b30));
    EXPECT_EQ (image.getPixelAt (16, 12), juce::Colour (0xff0b0f14));
}

/*
 * Paints SampleShellBackground at 200 × 78 and at twice that, with choke set and cleared. It
 * checks that the chosen mode's tab cell is ink and the other tab's cell is paper, and it checks
 * the parts shared by both modes. Cases tagged with one mode apply only when that mode is set;
 * cases tagged `either` apply every time.
 */
#include "ui/art/SampleShellBackground.h"

#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

using namespace bopwellui;
using bopwell::test::pixelIs;

TEST (SampleShellBackground, TheChosenModesCellIsInkedWithAHeavyOuterCorner)
{
    // A tag for which setting of setChoke a case applies to, not a type of the code under test.
    enum class Mode
    {
        choke,
        overlap,
        either,
    };
    struct Case
    {
        Mode mode;
        juce::Point<int> at; // in design units
        juce::Colour colour;
    };
    const auto none = juce::Colours::transparentBlack;
    const Case cases[] {
        { Mode::choke, { 50, 20 }, palette::ink },
        { Mode::choke, { 150, 20 }, palette::paper },
        { Mode::choke, { 3, 30 }, palette::ink },
        { Mode::choke, { 196, 30 }, palette::paper },
        { Mode::overlap, { 50, 20 }, palette::paper },
        { Mode::overlap, { 150, 20 }, palette::ink },
        { Mode::overlap, { 3, 30 }, palette::paper },
        { Mode::overlap, { 196, 30 }, palette::ink },
        { Mode::either, { 100, 60 }, palette::paper }, // under the tabs, behind the drop box
        { Mode::either, { 50, 39 }, palette::ink },    // the line under the tabs
        { Mode::either, { 100, 20 }, palette::ink },   // the line between them
        { Mode::either, { 0, 0 }, none },              // outside the rounded corner
    };
    for (const auto scale : { 1, 2 })
        for (const auto choke : { true, false })
        {
            SampleShellBackground shell;
            shell.setSize (200 * scale, 78 * scale);
            shell.setChoke (choke);
            const auto image = bopwell::test::paintedImage (shell);
            for (const auto& c : cases)
            {
                // Skips a case for the other mode. For example, with choke false a Mode::choke
                // case gives (true) != false and is skipped, while Mode::either cases always run.
                if (c.mode != Mode::either && (c.mode == Mode::choke) != choke)
                    continue;
                EXPECT_TRUE (pixelIs (image, c.at.x * scale, c.at.y * scale, c.colour)) << (choke ? "choke" : "overlap") << " x" << scale;
            }
        }
}

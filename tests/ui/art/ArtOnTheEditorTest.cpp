/*
 * Checks the editor's artwork: its paint order, its bounds, that it is left out of accessibility
 * and hit testing, and the character's bump when a new voice is seen. Timing depends on the
 * fixture's `nowMs` and not on the wall clock.
 */
#include "support/ProcessorAccess.h"
#include "ui/EditorFixture.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

TEST_F (EditorFixture, TheArtLiesUnderEveryControlCharacterLowest)
{
    // Child order sets paint order, so the character, collage and sample shell take indices 0 to 2
    // and every later control draws over them.
    EXPECT_EQ (editor->getChildComponent (0), &control ("character"));
    EXPECT_EQ (editor->getChildComponent (1), &control ("collage"));
    EXPECT_EQ (editor->getChildComponent (2), &control ("sampleShell"));
    EXPECT_EQ (control ("collage").getBounds(), juce::Rectangle<int> (0, 0, 540, 466));
    EXPECT_EQ (control ("sampleShell").getBounds(), juce::Rectangle<int> (170, 310, 200, 78));
    for (const auto* art : { "character", "collage", "sampleShell" })
        EXPECT_FALSE (control (art).isAccessible()) << art;
}

TEST_F (EditorFixture, AClickOnTheArtLandsOnThePage)
{
    struct Case
    {
        const char* art;
        juce::Point<int> at;
    };
    // Each point lies on art: (171, 330) is just inside the shell's 170..370 by 310..388 bounds.
    // `getComponentAt()` must still return the editor, so the art lets the click through to the
    // page.
    const Case cases[] {
        { "character", { 270, 200 } },
        { "collage's pink patch", { 115, 150 } },
        { "sample shell's rim", { 171, 330 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor->getComponentAt (c.at), editor.get()) << c.art;
}

TEST_F (EditorFixture, ANewVoiceSeenByTheStatusLoopBumpsTheCharacterOnTheLoopsClock)
{
    auto& state = SensorMidiProcessorTestAccess::state (h.processor);
    auto& character = control<bopwellui::Character> ("character");
    // The top of the head, at the character's size on the page; a bump squashes the head below it.
    const auto headTopIsThere = [&]
    { return bopwell::test::pixelIs (bopwell::test::paintedImage (character), 101, 52, bopwellui::palette::sky); };

    // Four active voices give intensity 3. A busy count alone does not bump; `voicesStarted` has
    // to move.
    state.activeVoiceCount.store (4);
    tick();
    EXPECT_EQ (character.intensity(), 3);
    EXPECT_TRUE (headTopIsThere()) << "voices but no new one: no bump";

    state.voicesStarted.store (1);
    tick();
    // The bump is timed from the loop tick that saw the new voice. At 17 ms the head top is
    // squashed away from its sky pixel, and at 77 ms it is back, past the bump's 70 ms length.
    nowMs += 17.0;
    EXPECT_FALSE (headTopIsThere()) << "17 ms after the loop saw the new voice";
    nowMs += 60.0;
    EXPECT_TRUE (headTopIsThere()) << "the bump is over";
}

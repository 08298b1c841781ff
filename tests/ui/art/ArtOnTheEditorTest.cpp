#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

TEST_F (EditorFixture, TheArtLiesUnderEveryControlCharacterLowest)
{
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
    const Case cases[] {
        { "character", { 270, 200 } },
        { "collage's pink patch", { 115, 150 } },
        { "sample shell's rim", { 171, 330 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor->getComponentAt (c.at), editor.get()) << c.art;
}

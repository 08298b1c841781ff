/*
 * Checks packMenuItems, which turns a PackMenuState (packs, current name, built-in index, Factory
 * open, Customized open) into the rows of the pack menu, and isMissingPack. describe flattens each
 * PopupMenuItem into one string, so a whole menu compares as one vector and a failure prints it
 * row by row.
 */
#include "ui/views/PackMenuItems.h"

#include <gtest/gtest.h>

using namespace bopwellui;

namespace
{
const juce::StringArray threePacks { "Chocolate", "Wax", "Sticky Keyboard" };
const juce::String tick = juce::String::fromUTF8 ("\xe2\x9c\x93");

// Each row as "id text|right text" with its height, indent and kind, so a case reads as the menu does.
std::vector<std::string> describe (const std::vector<PopupMenuItem>& items)
{
    std::vector<std::string> rows;
    for (const auto& item : items)
    {
        // Each row has the shape "id text|rightText hHeight", followed by the indent and any flags
        // that are set.
        auto row = juce::String (item.id) + " " + item.text + "|" + item.rightText + " h" + juce::String (item.rowHeight);
        if (item.indent != 0)
            row << " indent" << item.indent;
        if (item.separator)
            row << " separator";
        if (item.accent)
            row << " accent";
        // Only section headers report their open state and whether clicking them closes the menu.
        if (item.sectionHeader)
            row << (item.expanded ? " open" : " closed") << (item.closesMenu ? " closes" : " stays");
        rows.push_back (row.toStdString());
    }
    return rows;
}
} // namespace

TEST (PackMenuItems, AFreshMenuShowsTheFactoryPacksWithTheCurrentOneTickedAndTheCustomSectionClosed)
{
    const PackMenuState state { threePacks, "Wax", 1, true, false };
    // The load row has id 1000, the separator 0, Factory −100 and Customized −200. Factory packs
    // take their index + 1 as id and are indented 8. Wax, the built-in pack 1, carries the tick.
    const std::vector<std::string> expected {
        (juce::String::fromUTF8 ("1000 Load Sample Pack\xe2\x80\xa6|\xef\xbc\x8b h28 accent")).toStdString(),
        "0 | h9 separator",
        "-100 Factory| h28 open stays",
        "1 Chocolate| h25 indent8",
        ("2 Wax|" + tick + " h25 indent8").toStdString(),
        "3 Sticky Keyboard| h25 indent8",
        "-200 Customized| h28 closed stays",
    };
    EXPECT_EQ (describe (packMenuItems (state)), expected);
}

TEST (PackMenuItems, TheCustomizedSectionListsOnlyAUsableCustomPack)
{
    struct Case
    {
        const char* name;
        int builtInPack;
        bool listed;
    };
    const Case cases[] {
        { "My Kit", -1, true },
        { "Missing/unreadable pack", -1, false },
        { "", -1, false },
        { "Wax", 1, false }, // a built-in pack is listed under Factory only
    };
    for (const auto& c : cases)
    {
        // Factory is closed and Customized open, so at most one row follows the two headers.
        const auto rows = describe (packMenuItems ({ threePacks, c.name, c.builtInPack, false, true }));
        // The load row and separator do not depend on the case, so they are copied from the
        // output.
        std::vector<std::string> expected { rows.begin(), rows.begin() + 2 };
        expected.push_back ("-100 Factory| h28 closed stays"); // closed, it lists no pack
        expected.push_back ("-200 Customized| h28 open stays");
        if (c.listed)
            expected.push_back (("2000 " + juce::String (c.name) + "|" + tick + " h28 indent8").toStdString());
        EXPECT_EQ (rows, expected) << c.name;
    }
}

TEST (PackMenuItems, OnlyANameBeginningWithMissingMarksAMissingPack)
{
    // Only the leading word counts: "Missing" elsewhere in the name, or another bracketed label,
    // is not a missing pack.
    EXPECT_TRUE (isMissingPack ("Missing/unreadable pack"));
    EXPECT_FALSE (isMissingPack ("My Missing Kit"));
    EXPECT_FALSE (isMissingPack ("(no sample)"));
}

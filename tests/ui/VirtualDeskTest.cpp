/*
 * Checks the key-to-strength table of the virtual desk, in which digits 1 to 9 give tap strengths
 * and other keys give none.
 */
#include "ui/VirtualDesk.h"

#include <gtest/gtest.h>

// Key 5 is the ordinary tap at 1.0, and the odd keys double from 0.25 up to 4.0. Zero, letters,
// space and newline return an empty optional.
TEST (VirtualDesk, KeysOneToNinePlayFromLightToFirmAroundAnOrdinaryTap)
{
    struct Case
    {
        juce::juce_wchar key;
        std::optional<double> strength;
    };
    const Case cases[] = {
        { '1', 0.25 },         { '3', 0.5 },          { '5', 1.0 },          { '7', 2.0 },           { '9', 4.0 },
        { '0', std::nullopt }, { 'a', std::nullopt }, { ' ', std::nullopt }, { '\n', std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto strength = bopwellui::virtualDeskStrengthForKey (c.key);
        // Presence is asserted first so that the dereferences below run only when both optionals
        // hold a value.
        ASSERT_EQ (strength.has_value(), c.strength.has_value()) << static_cast<char> (c.key);
        if (strength)
        {
            EXPECT_DOUBLE_EQ (*strength, *c.strength) << static_cast<char> (c.key);
        }
    }

    // Each digit from 2 to 9 must be strictly stronger than the one before, which covers the even
    // keys not listed above.
    for (juce::juce_wchar key = '2'; key <= '9'; ++key)
        EXPECT_GT (*bopwellui::virtualDeskStrengthForKey (key), *bopwellui::virtualDeskStrengthForKey (key - 1)) << static_cast<char> (key);
}

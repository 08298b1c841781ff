/*
 * Tests the parsers for the text of IIO attributes: single numbers, lists or bracketed ranges of
 * sampling rates, and mount matrices. It also tests choosing a rate under a ceiling and applying a
 * matrix to a three-axis reading. Each parser returns an empty optional for text it cannot read,
 * so every test checks both accepted forms and refused ones.
 */
#include "sensor/iio/AttributeText.h"

#include <gtest/gtest.h>

using namespace bopwell::iio;

TEST (AttributeText, ReadsNumbersAsDriversPrintThem)
{
    // A trailing newline, as a driver prints it, is accepted, and the value must come back
    // exactly, not merely close.
    EXPECT_EQ (parseNumber ("0.009576806\n"), 0.009576806);
    EXPECT_EQ (parseNumber ("-1"), -1.0);
    EXPECT_EQ (parseNumber ("+2"), 2.0);
    EXPECT_EQ (parseNumber ("1000.000000"), 1000.0);
    // Each of these must be refused: empty or blank text, a unit after the number, non-finite
    // values including one past the range of a double, two numbers, or a doubled sign. The text is
    // streamed into the failure so the failing case is named.
    for (const auto* text : { "", "\n", "abc", "1.5Hz", "nan", "inf", "1e999", "1 2", "--1" })
        EXPECT_FALSE (parseNumber (text).has_value()) << text;
}

TEST (AttributeText, ChoosesTheFastestRateUnderTheCeiling)
{
    struct Case
    {
        const char* available;
        double ceiling;
        std::optional<double> chosen;
        double lowest, highest;
    };
    // Lists may be out of order, and lowest and highest come from the values, not their positions.
    // A bracketed form is a low, step and high: for "[10 40 2000]" the rates are 10, 50, …, 970,
    // 1010, …, so the highest at most 1000 is 970. Nothing at or under the ceiling gives nullopt,
    // as for "[2000 10 4000]".
    const Case cases[] {
        { "15.620000 31.260000 62.500000 125 250 500 1000 2000", 1000.0, 1000.0, 15.62, 2000.0 },
        { "1 10 25 50 100 200 400 1600", 1000.0, 400.0, 1.0, 1600.0 },
        { "1600 400 100\n", 1000.0, 400.0, 100.0, 1600.0 }, // out of order
        { "12.5 25 50 100 200 400 800 1600 3200", 200.0, 200.0, 12.5, 3200.0 },
        { "1600 3200", 1000.0, std::nullopt, 1600.0, 3200.0 },
        { "[1 1 1000]", 1000.0, 1000.0, 1.0, 1000.0 },
        { "[10 10 2000]", 1000.0, 1000.0, 10.0, 2000.0 },
        { "[10 40 2000]", 1000.0, 970.0, 10.0, 2000.0 },
        { "[2000 10 4000]", 1000.0, std::nullopt, 2000.0, 4000.0 },
    };
    for (const auto& c : cases)
    {
        const auto rates = parseAvailableRates (c.available);
        ASSERT_TRUE (rates.has_value()) << c.available;
        EXPECT_EQ (rates->highestAtMost (c.ceiling), c.chosen) << c.available;
        EXPECT_DOUBLE_EQ (rates->lowest(), c.lowest) << c.available;
        EXPECT_DOUBLE_EQ (rates->highest(), c.highest) << c.available;
    }
}

TEST (AttributeText, RefusesRateListsItCannotRead)
{
    // Refused: no number, a word in the list, a negative or zero rate, a range with two or four
    // numbers, an unclosed bracket, and a range whose low is above its high.
    for (const auto* text : { "", " ", "fast", "100 fast", "-100 200", "0 100", "[1 2]", "[1 1 1000", "[1000 1 10]", "[1 1 1 1]" })
        EXPECT_FALSE (parseAvailableRates (text).has_value()) << text;
}

TEST (AttributeText, ReadsAndAppliesMountMatrices)
{
    // Rows are separated by semicolons and entries by commas; a trailing newline is accepted.
    const auto identity = parseMountMatrix ("1, 0, 0; 0, 1, 0; 0, 0, 1\n");
    ASSERT_TRUE (identity.has_value());
    EXPECT_EQ (*identity, identityMountMatrix);

    // A sensor turned a quarter about Z, as convertibles mount them: its X is the machine's Y.
    const auto turned = parseMountMatrix ("0, 1, 0; -1, 0, 0; 0, 0, 1");
    ASSERT_TRUE (turned.has_value());
    // Each output axis is a matrix row dotted with the reading: row (0, 1, 0) gives 0.5 and row
    // (-1, 0, 0) gives -0.25.
    EXPECT_EQ (applyMountMatrix (*turned, { 0.25, 0.5, -1.0 }), (std::array<double, 3> { 0.5, -0.25, -1.0 }));

    const auto scaled = parseMountMatrix ("-0.5, 0, 0; 0, 1.5, 0; 0, 0, -1");
    ASSERT_TRUE (scaled.has_value());
    // Scaling entries multiply through: -0.5·2 = -1, 1.5·2 = 3, -1·2 = -2.
    EXPECT_EQ (applyMountMatrix (*scaled, { 2.0, 2.0, 2.0 }), (std::array<double, 3> { -1.0, 3.0, -2.0 }));

    // Refused: two rows, four rows, a word as an entry, and spaces in place of the separators.
    for (const auto* text : { "", "1, 0, 0; 0, 1, 0", "1, 0, 0; 0, 1, 0; 0, 0, 1; 1", "1, 0, 0; 0, one, 0; 0, 0, 1", "1 0 0; 0 1 0; 0 0 1" })
        EXPECT_FALSE (parseMountMatrix (text).has_value()) << text;
}

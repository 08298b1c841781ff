#include "core/FixedDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bopwell;

TEST (FixedDecimal, RoundsTheExactValueHalfAwayFromZero)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        // exact binary ties go away from zero, whichever neighbour is even
        { 0.0078125, 6, "0.007813" },
        { -0.0078125, 6, "-0.007813" },
        { 0.03125, 4, "0.0313" },
        { 0.0625, 3, "0.063" },
        { 2.5, 0, "3" },
        { -0.5, 0, "-1" },
        // just either side of a tie: the exact value decides, not its shortest decimal form
        { 0.0078124999999999, 6, "0.007812" },
        { 0.015625000000001, 5, "0.01563" },
        { 2.675, 2, "2.67" },         // stored a little below the tie
        { 0.0000005, 6, "0.000000" }, // and so is this one
        // a negative value that rounds to zero keeps its sign, as does negative zero
        { -0.0000001, 6, "-0.000000" },
        { -0.4, 0, "-0" },
        { -0.0, 3, "-0.000" },
        { 0.0, 3, "0.000" },
        // carries run through every digit into a new one
        { 0.9999995, 6, "1.000000" },
        { -99.99996, 4, "-100.0000" },
        { 9.5, 0, "10" },
        { 9.96, 1, "10.0" },
        // values with fewer decimals than asked for, and large and tiny ones
        { 0.5, 6, "0.500000" },
        { 636.76, 3, "636.760" },
        { 1180591620717411303424.0, 3, "1180591620717411303424.000" },
        { 1e-300, 6, "0.000000" },
        { std::numeric_limits<double>::denorm_min(), 4, "0.0000" },
        // not numbers pass through in their usual form
        { std::numeric_limits<double>::infinity(), 6, "inf" },
        { -std::numeric_limits<double>::infinity(), 6, "-inf" },
        { std::nan (""), 6, "nan" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fixedDecimal (c.value, c.decimals), c.text) << c.value << " with " << c.decimals << " decimals";
}

TEST (FixedDecimal, KeepsEveryDigitOfTheLargestDouble)
{
    const auto text = fixedDecimal (std::numeric_limits<double>::max(), 2);
    EXPECT_EQ (text.size(), 309u + 3u);
    EXPECT_TRUE (text.starts_with ("17976931348623157")) << text;
    EXPECT_TRUE (text.ends_with (".00")) << text;
}

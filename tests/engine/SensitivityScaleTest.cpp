#include "engine/SensitivityScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bopwell;

TEST (SensitivityScale, PercentAndThresholdMultiplierMapBothWays)
{
    struct Case
    {
        double percent;
        double thresholdK;
    };
    for (const auto& c : { Case { 0, 10.0 }, Case { 50, 5.5 }, Case { 100, 1.0 }, Case { -20, 10.0 }, Case { 140, 1.0 } })
        EXPECT_DOUBLE_EQ (sensitivity::thresholdKForPercent (c.percent), c.thresholdK) << c.percent;

    struct Back
    {
        double thresholdK;
        double percent;
    };
    // A multiplier outside 1..10 shows at the knob's end.
    for (const auto& c : { Back { 10.0, 0.0 }, Back { 5.5, 50.0 }, Back { 1.0, 100.0 }, Back { 0.5, 100.0 }, Back { 12.0, 0.0 } })
        EXPECT_DOUBLE_EQ (sensitivity::percentForThresholdK (c.thresholdK), c.percent) << c.thresholdK;

    EXPECT_TRUE (std::isnan (sensitivity::thresholdKForPercent (std::nan (""))));
}

TEST (SensitivityScale, TheThresholdSitsAtKOverTwelveAndAHalfOfTheMetersFullScale)
{
    struct Case
    {
        double thresholdK;
        double fraction;
    };
    // K outside 1..10 counts at its end; a K that is not a number counts as the most sensitive.
    for (const auto& c : { Case { 1.0, 0.08 }, Case { 10.0, 0.8 }, Case { 5.5, 0.44 }, Case { 0.2, 0.08 }, Case { 40.0, 0.8 },
                           Case { std::nan (""), 0.08 } })
        EXPECT_DOUBLE_EQ (sensitivity::meterThresholdFraction (c.thresholdK), c.fraction) << c.thresholdK;

    // A threshold of 0.01 g at K 4 puts full scale at 0.03125 g, where 0.01 g is the 0.32 the tick shows.
    EXPECT_DOUBLE_EQ (sensitivity::meterFullScale (0.01, 4.0), 0.03125);
    EXPECT_DOUBLE_EQ (0.01 / sensitivity::meterFullScale (0.01, 4.0), sensitivity::meterThresholdFraction (4.0));
}

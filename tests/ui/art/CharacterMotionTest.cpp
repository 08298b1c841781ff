#include "ui/art/CharacterMotion.h"

#include <gtest/gtest.h>

using namespace bopwellui::motion;

TEST (CharacterMotion, TheBumpRisesHoldsAndFallsWithinSeventyMilliseconds)
{
    struct Case
    {
        double ageMs;
        double envelope;
    };
    const Case cases[] {
        { -0.5, 0.0 },     // a start stamped just after the frame's time
        { 0.0, 0.0 },      //
        { 6.25, 0.5 },     // half way up the symmetric rise
        { 12.5, 1.0 },     //
        { 22.5, 1.0 },     // end of the hold
        { 46.25, 0.5225 }, // half way down, the fall eased
        { 70.0, 0.0 },     //
    };
    for (const auto& c : cases)
        EXPECT_NEAR (bumpEnvelope (c.ageMs), c.envelope, 1e-9) << c.ageMs;
}

TEST (CharacterMotion, NoVoiceNoBumpAndTheBusiestBumpsHardest)
{
    EXPECT_EQ (bumpShape (0).offset, 0.0f);
    EXPECT_EQ (bumpShape (0).scaleY, 1.0f);
    EXPECT_EQ (bumpShape (1).scaleY, 0.925f);
    EXPECT_EQ (bumpShape (4).offset, 6.2f);
    EXPECT_EQ (bumpShape (4).degrees, 2.1f);
    EXPECT_EQ (bumpShape (4).scaleX, 1.1f);
}

TEST (CharacterMotion, ArmsRestHoldOutOrSwingAboutSixtyTwoDegrees)
{
    struct Case
    {
        int intensity;
        double nowMs;
        double left;
        double right;
    };
    const Case cases[] {
        { 0, 1234.0, 0.0, 0.0 },       //
        { 1, 1234.0, 17.0, -17.0 },    //
        { 2, 0.0, 47.0, -74.904 },     // left at its first keyframe; the right 310 ms ahead
        { 2, 436.8, 78.0, -61.131 },   // left at its highest
        { 2, 520.0, 75.333, -55.476 }, // between keyframes
        { 3, 87.0, 93.0, -55.0 },      //
        { 3, 160.0, 67.747, -34.0 },   // the right arm back at its start
        { 4, 45.6, 100.0, -53.77 },    //
        { 4, 150.23, 43.896, -103.0 }, // a period later the loops have drifted apart
    };
    for (const auto& c : cases)
    {
        const auto arms = armAngles (c.intensity, c.nowMs);
        EXPECT_NEAR (arms.left, c.left, 0.001) << c.intensity << " at " << c.nowMs;
        EXPECT_NEAR (arms.right, c.right, 0.001) << c.intensity << " at " << c.nowMs;
    }
}

TEST (CharacterMotion, ABlinkShutsTheEyesForSeventyFiveMilliseconds)
{
    for (const auto& [ms, closed] : { std::pair { 12.4, false }, { 12.5, true }, { 87.4, true }, { 87.5, false }, { 2000.0, false } })
        EXPECT_EQ (eyesClosed (ms), closed) << ms;
    EXPECT_EQ (blinkIntervalMs (0.0), 3000.0);
    EXPECT_NEAR (blinkIntervalMs (0.9999), 10000.0, 1.0);
}

TEST (CharacterIntensity, GrowsWithTheVoices)
{
    const std::pair<int, int> cases[] { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 7, 3 }, { 8, 4 }, { 99, 4 } };
    for (auto [voices, intensity] : cases)
        EXPECT_EQ (characterIntensity (voices), intensity) << voices;
}

/*
 * Checks the processor's read model. readStatus reflects settings, power and accepted hits, and
 * each text behind readTexts is paired with a revision counter that moves whenever that text
 * changes. Reading the status must allocate nothing. Tests drive a ProcessorHarness fed from a
 * DeskModel and compare against the harness's own record of fired hits.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Eventually.h"
#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

using namespace bopwell;
using test::ProcessorHarness;

namespace
{
// Converts seconds of desk time into a sample count at 800 samples per second; 0.5 s gives 400.
int samplesFor (double seconds) { return static_cast<int> (seconds * 800.0); }
} // namespace

TEST (ReadModel, TheStatusFollowsSettingsPowerAndHits)
{
    DeskModel desk;
    desk.addTap ({ 0.2 });
    ProcessorHarness h;
    auto& p = h.processor;
    // These values come back transformed: cooldown 52 is stored as 50 after rounding to steps of
    // five, and sensitivity 100 maps to a multiplier of 1.
    p.setVolumePercent (40);
    p.setCooldownMs (52);
    p.setSensitivityPercent (100);
    p.setChoke (false);
    ASSERT_TRUE (h.powerOn (desk));
    h.feed (desk, samplesFor (0.5));

    const auto s = p.readStatus();
    EXPECT_TRUE (s.powerOn);
    EXPECT_EQ (s.masterGain, 0.4f);
    EXPECT_EQ (s.cooldownMs, 50);
    EXPECT_EQ (s.thresholdK, 1.0);
    EXPECT_FALSE (s.choke);
    EXPECT_EQ (s.hitsAccepted, 1);
    // Strength and level must match the single hit the harness saw fire, the tap at 0.2 s.
    EXPECT_EQ (s.lastHitStrength, h.fired.at (0).strength);
    EXPECT_EQ (s.lastHitLevel, h.fired.at (0).level);
    EXPECT_TRUE (s.sensorRunning);
    EXPECT_TRUE (s.sensorOk);
    EXPECT_EQ (s.sensorRateHz, HitDetector::nominalRateHz);
    EXPECT_STREQ (s.sensorErrorMessage, "");
    EXPECT_EQ (s.calibrationPhase, CalibrationPhase::idle);
    EXPECT_FALSE (s.sessionRunning);
}

// The loop reads the texts only when a counter moved, so every text change must move one.
TEST (ReadModel, EveryTextChangeMovesTheCounterThatGuardsIt)
{
    ProcessorHarness h;
    auto& p = h.processor;
    DeskModel desk;
    h.feed (desk, 1);
    // Baseline for each counter; each action below must move its own counter by exactly one.
    const auto before = p.readStatus();

    ASSERT_TRUE (p.loadBuiltInPack (2));
    EXPECT_EQ (p.readStatus().sampleSetRevision, before.sampleSetRevision + 1);
    EXPECT_EQ (p.readTexts().builtInPack, 2);
    EXPECT_EQ (p.readTexts().packLabel, "Sticky Keyboard");

    p.setStateInformation ("not a state", 11);
    EXPECT_EQ (p.readStatus().restoreRevision, before.restoreRevision + 1);
    EXPECT_FALSE (p.readTexts().restoreMessage.isEmpty());

    p.startCustomPackLoad ("/nowhere/at/all.wav");
    // The pack load runs asynchronously, so the test waits for the busy flag to clear before
    // reading the result; the missing file makes the load fail.
    ASSERT_TRUE (test::eventually ([&] { return ! p.readStatus().packLoadBusy; }));
    EXPECT_EQ (p.readStatus().packResultGeneration, before.packResultGeneration + 1);
    EXPECT_FALSE (p.readTexts().packResult.ok);

    bopwell::testing::ScratchFolder scratch;
    ASSERT_TRUE (p.startFreeRunSession (scratch.file ("session.csv"), "typing"));
    EXPECT_EQ (p.readStatus().sessionRevision, before.sessionRevision + 1);
    EXPECT_TRUE (p.readStatus().sessionFreeRun);
    EXPECT_EQ (p.readTexts().sessionScenario, "typing");
    p.stopSession();
}

TEST (ReadModel, ReadingTheStatusAllocatesNothing)
{
    ProcessorHarness h;
    // Created after the harness, so only allocations made inside readStatus are counted.
    const test::AllocationCounter counter;
    const auto status = h.processor.readStatus();
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_FALSE (status.powerOn);
}

/*
 * Tests hit detection and publication through ProcessorHarness, which feeds DeskModel samples into
 * the processor one sensor period at a time and records each FiredHit. Every detected hit reaches
 * fired, but power, cooldown and the pending-queue limit decide whether it counts in hitsAccepted
 * and is queued. The cases cover onset and level mapping, stepped-back clocks, the 64-entry queue,
 * gap handling, rate reshaping, the 50 Hz sensorOk threshold, background tracking, and
 * allocation-free handling of a sample.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

using namespace bopwell;
using test::ProcessorHarness;

namespace
{
constexpr double deskRate = 800.0;

DeskModel deskWithTaps (std::initializer_list<double> times, double strength = DeskTap::ordinaryStrengthG)
{
    DeskModel desk;
    for (double t : times)
        desk.addTap ({ t, strength });
    return desk;
}

// Truncates toward zero: 0.6 s gives 480 samples.
int samplesFor (double seconds) { return static_cast<int> (seconds * deskRate); }

// Onset relative to the harness's first sample, in ms (the clock starts one period before it).
double onsetMs (const ProcessorHarness& h, const FiredHit& hit)
{
    // A fresh ManualEngineClock gives the harness's start time, so the first sample is one period
    // after it.
    const auto firstSampleNs = ManualEngineClock().nowNs() + h.periodNs;
    // The difference is cast to signed first, so an onset before the first sample comes out as
    // negative milliseconds instead of wrapping.
    return static_cast<double> (static_cast<std::int64_t> (hit.onsetNs - firstSampleNs)) / 1e6;
}
} // namespace

TEST (HitPublication, EachTapFiresOnceWithItsOnsetAndDisplayLevel)
{
    ProcessorHarness h;
    auto desk = deskWithTaps ({ 0.5, 1.0, 1.5, 2.0 });
    h.feed (desk, samplesFor (2.5));

    ASSERT_EQ (h.fired.size(), 4u);
    for (size_t i = 0; i < h.fired.size(); ++i)
    {
        // Tap i sits at 0.5 * (i + 1) s. The 1.5 ms tolerance is a little more than one 1.25 ms
        // sample at 800 Hz.
        EXPECT_NEAR (onsetMs (h, h.fired[i]), 500.0 * static_cast<double> (i + 1), 1.5) << i;
        // The envelope peaks over the push and the first rebound sample: 2.5 of 4 samples.
        EXPECT_NEAR (h.fired[i].strength, DeskTap::ordinaryStrengthG * 0.625, 0.0005);
        // The curve's input is the strength divided by 0.08.
        EXPECT_DOUBLE_EQ (h.fired[i].input, h.fired[i].strength / 0.08);
        EXPECT_NEAR (h.fired[i].level, h.fired[i].input, 1e-6); // identity curve
    }
    EXPECT_EQ (h.processor.readStatus().lastHitStrength, h.fired.back().strength);
    EXPECT_EQ (h.processor.readStatus().lastHitInput, h.fired.back().input);
    EXPECT_EQ (h.processor.readStatus().lastHitLevel, h.fired.back().level);
}

TEST (HitPublication, PowerOffUpdatesTheLastHitButQueuesNothing)
{
    ProcessorHarness h;
    // 0.5 / 0.08 = 6.25, which the input caps at 1.0.
    auto desk = deskWithTaps ({ 0.5 }, 0.5);
    h.feed (desk, samplesFor (1.0));

    ASSERT_EQ (h.fired.size(), 1u);
    EXPECT_EQ (h.processor.readStatus().lastHitInput, 1.0); // a strong tap saturates the curve's input
    EXPECT_EQ (h.processor.readStatus().lastHitLevel, 1.0);
    // With power off, as the harness starts, the hit still fires and updates the last-hit values.
    // It is not counted as accepted, sets no onset and is not queued.
    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 0);
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, 0u);
    EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (h.processor).size(), 0u);
}

TEST (HitPublication, PowerOnQueuesHitsWithTheCurrentGeneration)
{
    ProcessorHarness h;
    auto desk = deskWithTaps ({ 0.5, 1.0 });
    ASSERT_TRUE (h.powerOn (desk));
    h.feed (desk, samplesFor (1.5));

    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 2);
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, h.fired.back().onsetNs);
    EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (h.processor).size(), 2u);
}

TEST (HitPublication, CooldownDropsCloseHitsSilently)
{
    // 19 samples at 800 Hz is 23.75 ms, under the 25 ms cooldown; 40 samples is 50 ms.
    ProcessorHarness h;
    auto desk = deskWithTaps ({ 0.5, 0.5 + 19 / deskRate, 0.5 + 59 / deskRate });
    ASSERT_TRUE (h.powerOn (desk));
    h.feed (desk, samplesFor (1.0));

    // All three taps fire; the cooldown only keeps the second from being accepted, and such a hit
    // is not counted in hitsDropped.
    ASSERT_EQ (h.fired.size(), 3u);
    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 2);
    EXPECT_EQ (h.processor.readStatus().hitsDropped, 0);
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, h.fired[2].onsetNs);
}

TEST (HitPublication, AHitWhoseOnsetIsBeforeTheLastOneIsAccepted)
{
    ProcessorHarness h;
    auto desk = deskWithTaps ({ 0.5, 0.75 });
    ASSERT_TRUE (h.powerOn (desk));
    h.feed (desk, samplesFor (0.6));
    // After 0.6 s the clock moves back, so the tap at 0.75 s gets an onset earlier than the first
    // tap's onset. It is still accepted.
    h.clock.setNs (h.clock.nowNs() - 500'000'000); // the clock steps back half a second
    h.feed (desk, samplesFor (0.3));

    ASSERT_EQ (h.fired.size(), 2u);
    EXPECT_LT (h.fired[1].onsetNs, h.fired[0].onsetNs);
    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 2);
}

TEST (HitPublication, TheSixtyFifthWaitingHitIsDropped)
{
    ProcessorHarness h;
    DeskModel desk;
    for (int i = 0; i < 65; ++i)
        desk.addTap ({ 0.5 + 0.2 * i });
    // With no cooldown, only the queue limit matters. Nothing drains the queue during feed, so 64
    // hits wait, the 65th is dropped and lastHitOnsetNs stays at the 64th.
    h.processor.setCooldownMs (0);
    ASSERT_TRUE (h.powerOn (desk));
    h.feed (desk, samplesFor (0.5 + 0.2 * 65));

    EXPECT_EQ (h.fired.size(), 65u);
    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 64);
    EXPECT_EQ (h.processor.readStatus().hitsDropped, 1);
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, h.fired[63].onsetNs);
}

TEST (HitPublication, AGapOver25MsRestartsTheDetector)
{
    struct Case
    {
        std::uint64_t gapNs;
        size_t fires;
    };
    // A tap in the first sample after the gap falls inside the holdoff when the gap is a stall.
    for (const auto& c : { Case { 25'000'000, 1 }, Case { 25'000'001, 0 } })
    {
        ProcessorHarness h;
        DeskModel desk;
        h.feed (desk, samplesFor (0.5));
        // The tap is placed at the exact time of the next sample, which is then delivered alone
        // with gapNs as its period.
        desk.addTap ({ static_cast<double> (desk.samplesProduced()) / deskRate });
        h.feed (desk.nextSample(), c.gapNs);
        h.feed (desk, samplesFor (0.5));
        // A 25 ms gap still counts as ordinary and the tap fires. One nanosecond more counts as a
        // stall and restarts the detector, whose holdoff swallows the tap.
        EXPECT_EQ (h.fired.size(), c.fires) << c.gapNs;
    }
}

TEST (HitPublication, AReportedRateMoreThanTwoPercentAwayReshapesTheDetector)
{
    struct Case
    {
        double reported;
        double applied;
        int peakWindow;
    };
    // The onset lies the peak window before the firing sample: 3 samples at 802.5 Hz, 2 at 700.
    for (const auto& c : { Case { 700.0, 700.0, 2 }, Case { 810.0, 802.5, 3 }, Case { 90.0, 802.5, 3 } })
    {
        // 700 Hz is more than 2% from 802.5 and is applied. 810 lies within 2%, and 90 also leaves
        // 802.5 applied.
        ProcessorHarness h (c.reported);
        auto desk = deskWithTaps ({ 0.5 });
        h.feed (desk, samplesFor (1.0));
        EXPECT_EQ (h.processor.readStatus().appliedRateHz, c.applied) << c.reported;
        ASSERT_EQ (h.fired.size(), 1u) << c.reported;
        // The tap is at sample 400 and fires peakWindow + 1 samples later. The onset is peakWindow
        // samples earlier at the applied rate: for 700 Hz that is 2e9 / 700, about 2857142 ns.
        const auto firedAtNs = ManualEngineClock().nowNs() + h.periodNs * static_cast<std::uint64_t> (0.5 * deskRate + c.peakWindow + 1);
        EXPECT_EQ (h.fired[0].onsetNs, firedAtNs - static_cast<std::uint64_t> (c.peakWindow * 1e9 / c.applied)) << c.reported;
    }
}

TEST (HitPublication, SensorOkFollowsTheReportedRate)
{
    for (double rate : { 0.0, 49.9, 50.0 })
    {
        ProcessorHarness h (rate);
        DeskModel desk;
        h.feed (desk, 1);
        // 49.9 Hz fails and 50.0 Hz passes; sensorOk and the ability to power on follow the same
        // threshold.
        EXPECT_EQ (h.processor.readStatus().sensorOk, rate >= 50.0) << rate;
        EXPECT_EQ (h.processor.setPower (true), rate >= 50.0) << rate;
    }
}

TEST (HitPublication, QuietDeskTracksItsBackgroundWellUnderTheThreshold)
{
    ProcessorHarness h;
    DeskModel desk;
    h.feed (desk, samplesFor (3.0));
    EXPECT_TRUE (h.fired.empty());
    EXPECT_GT (h.processor.readStatus().liveBackground, 0.0);
    EXPECT_LT (h.processor.readStatus().liveBackground, h.processor.readStatus().detectionThreshold / 4);
    EXPECT_LT (h.processor.takeEnvelopePeak(), h.processor.readStatus().detectionThreshold / 2);
    // takeEnvelopePeak returns the peak since the last call and resets it, so an immediate second
    // call gives 0.
    EXPECT_EQ (h.processor.takeEnvelopePeak(), 0.0);
}

TEST (HitPublication, HandlingASampleAllocatesNothing)
{
    ProcessorHarness h;
    DeskModel desk;
    for (int i = 0; i < 8; ++i)
        desk.addTap ({ 0.3 + 0.25 * i });
    // Reserving space first means recording the 8 hits does not count as an allocation.
    h.fired.reserve (16);
    ASSERT_TRUE (h.powerOn (desk));

    std::vector<SensorReader::Sample> samples;
    // Samples are generated before the counter exists, so DeskModel's own allocations stay out of
    // the measurement.
    for (int i = 0; i < samplesFor (2.5); ++i)
        samples.push_back (desk.nextSample());

    const test::AllocationCounter counter;
    for (const auto& sample : samples)
        h.feed (sample, h.periodNs);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (h.processor.readStatus().hitsAccepted, 8);
}

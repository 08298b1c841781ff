#include "engine/SampleSet.h"
#include "packs/BuiltInPackTable.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{
samplepack::Data packOf (int samples, const juce::StringArray& paths = {})
{
    samplepack::Data data;
    for (int i = 0; i < samples; ++i)
        data.samples.push_back ({ juce::AudioBuffer<float> (2, 4), "clip " + juce::String (i + 1) });
    data.sourcePaths = paths;
    return data;
}
} // namespace

TEST (SampleSet, AnUnnamedPackIsNamedAfterItsOneSampleOrItsSize)
{
    struct Case
    {
        int samples;
        const char* label;
        int index;
        const char* shown;
    };
    for (const auto& c : { Case { 1, "", -1, "clip 1" }, Case { 3, "", -1, "3 samples (shuffle)" }, Case { 3, "Mine", -1, "Mine" } })
    {
        SampleSet set;
        auto data = packOf (c.samples, { "/a", "/b" });
        set.install (data, c.label, c.index, [] {});
        EXPECT_EQ (set.label(), c.shown) << c.shown;
        EXPECT_EQ (set.size(), c.samples) << c.shown;
        EXPECT_EQ (set.paths(), juce::StringArray ({ "/a", "/b" })) << c.shown;
        EXPECT_EQ (set.builtInPack(), -1) << c.shown;
    }
}

TEST (SampleSet, ABuiltInPackBringsItsPanSpreadAndACustomOneNone)
{
    int spreading = -1;
    for (int i = 0; i < samplepack::builtInPackCount; ++i)
        if (samplepack::builtInPackTable[static_cast<size_t> (i)].panSpread > 0.0f)
            spreading = i;
    ASSERT_GE (spreading, 0);

    SampleSet set;
    auto builtIn = packOf (2);
    set.install (builtIn, "Built in", spreading, [] {});
    EXPECT_EQ (set.panSpread(), samplepack::builtInPackTable[static_cast<size_t> (spreading)].panSpread);
    auto custom = packOf (2);
    set.install (custom, "Custom", -1, [] {});
    EXPECT_EQ (set.panSpread(), 0.0f);
}

TEST (SampleSet, InstallingHandsTheOldSamplesBackAndClearingKeepsThePaths)
{
    SampleSet set;
    const int revision = set.revision();
    auto first = packOf (2);
    set.install (first, "First", 0, [] {});
    auto second = packOf (3);
    set.install (second, "Second", -1, [] {});
    EXPECT_EQ (second.samples.size(), 2u); // freed by the caller, outside the lock

    set.clear ("Missing/unreadable pack", { "/gone" }, [] {});
    EXPECT_EQ (set.size(), 0);
    EXPECT_EQ (set.label(), "Missing/unreadable pack");
    EXPECT_EQ (set.paths(), juce::StringArray ("/gone"));
    EXPECT_EQ (set.builtInPack(), -1);
    EXPECT_EQ (set.revision(), revision + 3);
}

// The audio thread only tries the lock and skips its block when it cannot have it, so nothing
// that allocates may run while an install holds it. The playback reset runs under the lock, after
// the swap: from there to the end of the install nothing is allocated.
TEST (SampleSet, NothingIsAllocatedUnderTheLockOnceThePlaybackIsReset)
{
    SampleSet set;
    auto data = packOf (5, { "/a", "/b", "/c" });
    const test::AllocationCounter counter;
    std::size_t atReset = 0;
    set.install (data, "", -1, [&] { atReset = counter.allocations(); });
    EXPECT_GT (atReset, 0u); // the label and the path list were built before the lock
    EXPECT_EQ (counter.allocations(), atReset);
}

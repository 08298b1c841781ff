/*
 * Keeps the playable samples and their description consistent for the editor and the audio thread.
 * install and clear build a Described outside the spin lock, swap it and the samples in under the
 * lock, and then bump the revision. The getters each read fields under that same lock.
 */
#include "engine/SampleSet.h"

#include "packs/BuiltInPackTable.h"

#include <algorithm>

namespace bopwell
{

SampleSet::Described SampleSet::describe (const samplepack::Data& data, const juce::String& label, int index)
{
    Described described;
    // With no label, a single sample named kick gives the label kick, and three samples give 3
    // samples (shuffle).
    if (label.isNotEmpty())
        described.label = label;
    else if (data.samples.size() == 1)
        described.label = data.samples.front().name;
    else
        described.label = juce::String (static_cast<int> (data.samples.size())) + " samples (shuffle)";

    described.paths = std::make_shared<const juce::StringArray> (data.sourcePaths);
    described.builtInIndex = index;
    // Only an index inside the built-in table reads a spread, clamped to 0..1; any other index,
    // such as a custom pack's -1, gets 0.
    described.panSpread = index >= 0 && index < samplepack::builtInPackCount
                              ? std::clamp (samplepack::builtInPackTable[static_cast<size_t> (index)].panSpread, 0.0f, 1.0f)
                              : 0.0f;
    return described;
}

// The previous label and paths leave with `described`, so they are freed after the lock is gone.
void SampleSet::swapIn (Described& described) noexcept
{
    packLabel.swapWith (described.label);
    sourcePaths.swap (described.paths);
    builtInIndex = described.builtInIndex;
    pan = described.panSpread;
}

juce::String SampleSet::label() const
{
    const juce::SpinLock::ScopedLockType held (lock);
    return packLabel; // shares the text: no allocation under the lock
}

int SampleSet::builtInPack() const
{
    const juce::SpinLock::ScopedLockType held (lock);
    return builtInIndex;
}

float SampleSet::panSpread() const
{
    const juce::SpinLock::ScopedLockType held (lock);
    return pan;
}

juce::StringArray SampleSet::paths() const
{
    std::shared_ptr<const juce::StringArray> shared;
    {
        const juce::SpinLock::ScopedLockType held (lock);
        shared = sourcePaths;
    }
    // Only the pointer is copied under the lock; the array itself is copied after the lock is
    // released.
    return *shared;
}

int SampleSet::size() const
{
    const juce::SpinLock::ScopedLockType held (lock);
    return static_cast<int> (samples.size());
}

} // namespace bopwell

#pragma once

#include "engine/VoiceEngine.h"
#include "packs/SamplePack.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace bopwell
{

// The samples the audio thread plays, with what the editor and saved state say about them: their
// source paths, the pack's label, the built-in pack's index and its pan spread. All of it changes
// together under one spin lock that the audio thread only ever tries, so everything that allocates
// or frees is done outside the lock and only swapped inside it.
class SampleSet
{
public:
    static constexpr const char* emptyLabel = "(no sample)";

    // Puts the pack's samples in place; `data` gets the previous samples back, for the caller to
    // free outside the lock. An empty label names the pack after its one sample or its size. An index
    // outside the built-in packs means a custom pack. resetPlayback runs under the lock, so no voice
    // of the old samples outlives them.
    template <typename ResetPlayback>
    void install (samplepack::Data& data, const juce::String& label, int builtInIndex, ResetPlayback&& resetPlayback);

    // Empties the set but keeps the paths, so that saving again remembers what was missing.
    template <typename ResetPlayback>
    void clear (const juce::String& label, const juce::StringArray& paths, ResetPlayback&& resetPlayback);

    juce::String label() const;
    int builtInPack() const;
    float panSpread() const;
    juce::StringArray paths() const;
    int size() const;
    // Moves with every install and clear.
    int revision() const noexcept { return revisionValue.load(); }

    // The audio thread's way in: holds the lock when it could be had without waiting.
    class AudioAccess
    {
    public:
        explicit AudioAccess (SampleSet& set) noexcept : owner (set), lock (set.lock) {}
        bool isLocked() const noexcept { return lock.isLocked(); }
        const VoiceEngine::Samples& samples() const noexcept { return owner.samples; }
        float panSpread() const noexcept { return owner.pan; }

    private:
        SampleSet& owner;
        juce::SpinLock::ScopedTryLockType lock;
    };

    // For the audio thread's own state, which changes only when it cannot be playing (preparing,
    // seeding): waits for the lock.
    juce::SpinLock& playbackLock() noexcept { return lock; }

private:
    struct Described
    {
        juce::String label;
        std::shared_ptr<const juce::StringArray> paths;
        int builtInIndex = -1;
        float panSpread = 0.0f;
    };
    static Described describe (const samplepack::Data& data, const juce::String& label, int builtInIndex);
    void swapIn (Described& described) noexcept;

    mutable juce::SpinLock lock;
    VoiceEngine::Samples samples;
    std::shared_ptr<const juce::StringArray> sourcePaths = std::make_shared<const juce::StringArray>();
    juce::String packLabel { emptyLabel };
    int builtInIndex = 0;
    float pan = 0.0f;
    std::atomic<int> revisionValue { 0 };
};

template <typename ResetPlayback>
void SampleSet::install (samplepack::Data& data, const juce::String& label, int index, ResetPlayback&& resetPlayback)
{
    auto described = describe (data, label, index);
    {
        const juce::SpinLock::ScopedLockType held (lock);
        std::swap (samples, data.samples);
        swapIn (described);
        resetPlayback();
    }
    revisionValue.fetch_add (1);
}

template <typename ResetPlayback>
void SampleSet::clear (const juce::String& label, const juce::StringArray& paths, ResetPlayback&& resetPlayback)
{
    VoiceEngine::Samples old;
    Described described { label, std::make_shared<const juce::StringArray> (paths), -1, 0.0f };
    {
        const juce::SpinLock::ScopedLockType held (lock);
        std::swap (samples, old);
        swapIn (described);
        resetPlayback();
    }
    revisionValue.fetch_add (1);
}

} // namespace bopwell

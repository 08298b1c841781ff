#pragma once

#include "core/EngineClock.h"
#include "engine/HitNotes.h"
#include "engine/HitQueue.h"
#include "engine/OutputGuard.h"
#include "engine/SampleSet.h"
#include "engine/VoiceEngine.h"
#include "processor/ProcessorState.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bopwell
{

// One audio block as the audio thread renders it: the hits queued since the last block start
// voices at their onsets, the voices play, gain and soft clipping finish the block, and the output
// guard listens to what was played. Everything here belongs to the audio thread, or to a caller
// holding the sample set's playback lock while no block can run.
class AudioBlock
{
public:
    AudioBlock (EngineClock& clock, ProcessorState& shared, HitQueue& hits) noexcept;

    // With the playback lock held. True the first time.
    bool prepare (double sampleRate) noexcept;
    void resetPlayback() noexcept;
    void seed (std::uint32_t seed) noexcept { voiceEngine.random.seed (seed); }

    // Audio thread, with the sample set held.
    void render (juce::AudioBuffer<float>& buffer, const SampleSet::AudioAccess& sampleSet, bool choke) noexcept;
    // Audio thread, after render or in its place when the sample set was busy: the notes of the
    // voices the last render started, and the note-offs that fall due in this block.
    void writeNotes (juce::MidiBuffer& midi, int numSamples, MidiNoteSettings settings) noexcept;

private:
    struct Timing
    {
        std::uint64_t startNs = 0;
        double nsPerSample = 0.0;
    };
    Timing timeBlock (int numSamples) const noexcept;
    void startQueuedHits (const juce::AudioBuffer<float>& buffer, const SampleSet::AudioAccess& sampleSet, const Timing& timing,
                          bool choke) noexcept;
    // The voices the guard kept from sounding (bit i: voice i).
    std::uint16_t guardOutput (juce::AudioBuffer<float>& buffer, const VoiceEngine::Samples& samples,
                               const VoiceEngine::Voices& atBlockStart, const GainRamp& gain, const Timing& timing) noexcept;
    void replayUpToTrip (juce::AudioBuffer<float>& buffer, const VoiceEngine::Samples& samples, const VoiceEngine::Voices& atBlockStart,
                         std::uint16_t heard, const GainRamp& gain) noexcept;

    EngineClock& clock;
    ProcessorState& shared;
    HitQueue& hitQueue;
    VoiceEngine voiceEngine;
    OutputGuard outputGuard;
    HitNotes notes;
    bool stoppedThisBlock = false;
    std::uint16_t droppedThisBlock = 0;
    bool prepared = false;
};

} // namespace bopwell

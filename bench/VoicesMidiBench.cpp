/*
 * Times the processor's audio block with sixteen voices sounding and a tap every fourth block,
 * once writing its MIDI notes and once leaving them out, so the ratio shows what the notes cost.
 * BusyBlock installs a one-clip pack, prepares the block and plays warm-up blocks before timing
 * starts. Each next() moves a manual clock one block forward, pushes a hit every fourth block,
 * renders, and optionally writes notes.
 */
#include "PeerReport.h"

#include "processor/AudioBlock.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int clipFrames = 480000; // 10 s, so every voice keeps sounding
constexpr int blocksPerHit = 4;    // 23 taps a second: busy drumming, below the output guard's 30
// 512 * 1e9 / 48000 is 10,666,666.67, truncated to 10,666,666 ns per block.
constexpr std::uint64_t blockNs = static_cast<std::uint64_t> (blockSize * 1e9 / sampleRate);

// The processor's audio block with sixteen voices sounding and a tap every fourth block, played
// with Overlap so that each tap steals a voice: the same work whether or not its notes are written.
struct BusyBlock
{
    BusyBlock()
    {
        bopwell::samplepack::Data pack;
        pack.samples.resize (1);
        auto& clip = pack.samples[0].audio;
        clip.setSize (2, clipFrames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < clipFrames; ++i)
                clip.setSample (c, i, 0.05f * std::sin (0.01f * static_cast<float> (i) * static_cast<float> (c + 1)));
        sampleSet.install (pack, "clip", -1, [this] { block.resetPlayback(); });

        block.prepare (sampleRate);
        shared.powerOn.store (true);
        // Sized once to the most a block's notes can take, so writing notes never grows the buffer
        // inside the timed loop.
        midi.ensureSize (bopwell::HitNotes::maxBytesPerBlock);
        // 64 warm-up blocks with a hit every fourth give sixteen hits, filling sixteen voices
        // before timing.
        for (int b = 0; b < 16 * blocksPerHit; ++b)
            next (true);
    }

    void next (bool writeNotes)
    {
        clock.advanceNs (blockNs);
        if (++count % blocksPerHit == 0)
            hits.tryPush ({ clock.nowNs() - blockNs / 2, 0, 0.6f });

        const bopwell::SampleSet::AudioAccess samples (sampleSet);
        buffer.clear();
        block.render (buffer, samples, false);
        if (writeNotes)
        {
            midi.clear();
            block.writeNotes (midi, blockSize, {});
        }
    }

    bopwell::ManualEngineClock clock;
    bopwell::ProcessorState shared;
    bopwell::HitQueue hits;
    bopwell::SampleSet sampleSet;
    bopwell::AudioBlock block { clock, shared, hits };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    long count = 0;
};

void blockWithMidi (benchmark::State& state, bool writeNotes)
{
    BusyBlock busy;
    for (auto _ : state)
    {
        busy.next (writeNotes);
        // Keeps the rendered audio and notes observable so the compiler cannot drop the work.
        benchmark::DoNotOptimize (busy.buffer.getReadPointer (0));
        benchmark::DoNotOptimize (busy.midi.data.getRawDataPointer());
    }
    // Checked after the loop: a run that lost voices or tripped the guard measured different work
    // and is reported as an error.
    if (busy.shared.activeVoiceCount.load() != 16 || busy.shared.guardTripped.load())
        state.SkipWithError ("the block did not keep sixteen voices sounding");
}

void audioBlockMidiOn (benchmark::State& state) { blockWithMidi (state, true); }
void audioBlockMidiOff (benchmark::State& state) { blockWithMidi (state, false); }
BENCHMARK (audioBlockMidiOn);
BENCHMARK (audioBlockMidiOff);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // fixedNs is left at zero because the peer is a benchmark; the ratio is the MIDI-off time over
    // the MIDI-on time, so a value near 1 means the notes cost little.
    return bopwell::bench::runAndCompare (argc, argv, "voices-midi", "audioBlockMidiOn",
                                          { "the same block with its MIDI notes left out", "audioBlockMidiOff", 0.0 },
                                          "ns per 512-frame stereo block, 16 voices, a tap every 4th block");
}

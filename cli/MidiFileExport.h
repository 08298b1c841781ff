#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bopwell::cli
{

// The notes a render sent, as a standard MIDI file of type 0: one track with the tempo at 120
// beats a minute and 960 ticks to the beat, each event at its frame's time from frame 0.
struct MidiFileExport
{
    static constexpr int ticksPerQuarter = 960;
    static constexpr int microsecondsPerQuarter = 500'000; // 120 beats a minute

    static juce::MidiFile fromFrames (const juce::MidiBuffer& midi, double sampleRate);

    // Whole or not at all: written beside the target, then moved over it.
    static bool write (const juce::File& target, const juce::MidiFile& file);
};

} // namespace bopwell::cli

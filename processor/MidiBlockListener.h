#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bopwell
{

// Hears the MIDI of every audio block as it leaves the processor, on the audio thread: it must
// neither block nor allocate, and keeps what it needs by copying it.
class MidiBlockListener
{
public:
    virtual ~MidiBlockListener() = default;
    virtual void midiBlockRendered (const juce::MidiBuffer& midi, double sampleRate) noexcept = 0;
};

} // namespace bopwell

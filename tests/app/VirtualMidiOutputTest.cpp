#include "app/VirtualMidiOutput.h"

#include <gtest/gtest.h>

// Bopwell must start and run the same where the platform offers no virtual MIDI port: on Linux,
// where there is no ALSA sequencer, as in most containers.
TEST (VirtualMidiOutput, IsMadeWhereTheSequencerIsAndLeftOutQuietlyElsewhere)
{
    const bool sequencer = juce::File ("/dev/snd/seq").exists();
    auto output = bopwell::VirtualMidiOutput::open ("Bopwell test");
    ASSERT_EQ (output != nullptr, sequencer);
    if (output == nullptr)
        return;

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (10, 38, static_cast<juce::uint8> (100)), 0);
    block.addEvent (juce::MidiMessage::noteOff (10, 38), 100);
    output->midiBlockRendered (block, 48000.0);
    EXPECT_EQ (output->droppedEvents(), 0);
}

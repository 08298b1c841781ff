#pragma once

#include "processor/MidiBlockListener.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>

namespace bopwell
{

// A MIDI output of Bopwell's own that music programs can connect to ("Bopwell" in their MIDI
// inputs), fed with the notes of every audio block.
//
// The audio thread only copies each event, stamped with when it is due, into a lock-free ring;
// a thread of this object's own takes them out and sends each at its time. JUCE's own timed
// sending would allocate on the audio thread for every block, and sending directly there would
// make a system call on it.
class VirtualMidiOutput final : public MidiBlockListener, private juce::Thread
{
public:
    // Events the ring holds; more than a second of the densest tapping.
    static constexpr int ringSize = 1024;

    // Null where the platform offers no virtual MIDI ports (on Linux: no ALSA sequencer, as in
    // a container without /dev/snd/seq); the app then runs without one.
    static std::unique_ptr<VirtualMidiOutput> open (const juce::String& name);
    ~VirtualMidiOutput() override;

    // Audio thread.
    void midiBlockRendered (const juce::MidiBuffer& midi, double sampleRate) noexcept override;

    // Events lost because the ring was full.
    int droppedEvents() const noexcept { return dropped.load(); }

private:
    struct TimedEvent
    {
        std::array<juce::uint8, 3> bytes {};
        int size = 0;
        double dueMs = 0.0; // on juce::Time::getMillisecondCounterHiRes's clock
    };

    explicit VirtualMidiOutput (std::unique_ptr<juce::MidiOutput> device);
    void run() override;
    void sendWhenDue (const TimedEvent& event);

    std::unique_ptr<juce::MidiOutput> output;
    juce::AbstractFifo fifo { ringSize };
    std::array<TimedEvent, ringSize> ring {};
    std::atomic<int> dropped { 0 };
};

} // namespace bopwell

#include "app/VirtualMidiOutput.h"

namespace bopwell
{

namespace
{
    // How long the sender sleeps when nothing waits; a note is late by at most this much.
    constexpr int idlePollMs = 1;
} // namespace

std::unique_ptr<VirtualMidiOutput> VirtualMidiOutput::open (const juce::String& name)
{
#if JUCE_LINUX
    // ALSA would print its failure to open the sequencer on standard error; asking first keeps
    // a machine without one quiet.
    if (! juce::File ("/dev/snd/seq").exists())
        return nullptr;
#endif
    auto device = juce::MidiOutput::createNewDevice (name);
    if (device == nullptr)
        return nullptr;
    return std::unique_ptr<VirtualMidiOutput> (new VirtualMidiOutput (std::move (device)));
}

VirtualMidiOutput::VirtualMidiOutput (std::unique_ptr<juce::MidiOutput> device) :
    juce::Thread ("Bopwell MIDI out"), output (std::move (device))
{
    startThread();
}

VirtualMidiOutput::~VirtualMidiOutput() { stopThread (1000); }

void VirtualMidiOutput::midiBlockRendered (const juce::MidiBuffer& midi, double sampleRate) noexcept
{
    if (midi.isEmpty() || ! (sampleRate > 0.0))
        return;

    const double blockStartMs = juce::Time::getMillisecondCounterHiRes();
    for (const auto event : midi)
    {
        if (event.numBytes > 3)
            continue; // notes and controllers only; the processor sends nothing longer
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            dropped.fetch_add (1);
            continue;
        }
        auto& slot = ring[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        std::copy (event.data, event.data + event.numBytes, slot.bytes.begin());
        slot.size = event.numBytes;
        slot.dueMs = blockStartMs + event.samplePosition * 1000.0 / sampleRate;
    }
}

void VirtualMidiOutput::run()
{
    while (! threadShouldExit())
    {
        if (fifo.getNumReady() == 0)
        {
            wait (idlePollMs);
            continue;
        }
        TimedEvent event;
        {
            const auto scope = fifo.read (1);
            event = ring[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        sendWhenDue (event);
    }
}

void VirtualMidiOutput::sendWhenDue (const TimedEvent& event)
{
    for (double early = event.dueMs - juce::Time::getMillisecondCounterHiRes(); early >= 1.0 && ! threadShouldExit();
         early = event.dueMs - juce::Time::getMillisecondCounterHiRes())
        wait (static_cast<int> (early));
    output->sendMessageNow (juce::MidiMessage (event.bytes.data(), event.size));
}

} // namespace bopwell

/*
 * Turns a MidiBuffer stamped in audio frames into a one-track standard MIDI file, and writes that
 * file out. fromFrames maps each frame to ticks at the fixed tempo. write serialises the whole
 * file into memory and hands the bytes to replaceFileWith.
 */
#include "cli/MidiFileExport.h"

#include "core/FileReplacement.h"

#include <cmath>

namespace bopwell::cli
{

juce::MidiFile MidiFileExport::fromFrames (const juce::MidiBuffer& midi, double sampleRate)
{
    // 960 * 1e6 / 500000 gives 1920 ticks a second.
    const double ticksPerSecond = ticksPerQuarter * 1e6 / microsecondsPerQuarter;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);
    for (const auto event : midi)
    {
        // The message comes stamped with its frame, which addEvent would add to the ticks.
        auto message = event.getMessage();
        // Frame 24000 at 48 kHz is 0.5 s, which rounds to tick 960.
        message.setTimeStamp (std::round (event.samplePosition / sampleRate * ticksPerSecond));
        track.addEvent (message);
    }
    // Links each note-on with its note-off in the sequence.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

bool MidiFileExport::write (const juce::File& target, const juce::MidiFile& file)
{
    juce::MemoryOutputStream bytes;
    if (! file.writeTo (bytes, 0))
        return false;
    return replaceFileWith (target, bytes.getData(), bytes.getDataSize());
}

} // namespace bopwell::cli

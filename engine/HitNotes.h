#pragma once

#include "engine/HitQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace bopwell
{

// Where the hits' notes go: one note number on one channel, as drum modules send a pad.
struct MidiNoteSettings
{
    static constexpr int defaultNote = 38;
    static constexpr int defaultChannel = 10;

    int note = defaultNote;       // 0 to 127
    int channel = defaultChannel; // 1 to 16

    static bool isValidNote (int n) noexcept { return n >= 0 && n <= 127; }
    static bool isValidChannel (int c) noexcept { return c >= 1 && c <= 16; }
};

// The note velocity for a hit's curve level: level × 127, rounded, and never 0, because a
// note-on with velocity 0 would read as a note-off and the softest tap would vanish.
int midiVelocityFor (double level) noexcept;

// Turns the voices an audio block starts into MIDI notes at the voices' own sample offsets. A
// note ends 30 ms after it starts, or where the next note starts, whichever comes first, so a
// receiver never sees a note struck twice without a release between. The notes of a block are
// gathered while its voices start and written once the output guard has said which voices it let
// sound: a voice the guard drops sends no note either. Audio thread only; allocates nothing.
class HitNotes
{
public:
    static constexpr double noteSeconds = 0.03;
    // A block starts at most one voice per queued hit.
    static constexpr int maxNotesPerBlock = static_cast<int> (HitQueue::capacity);
    // Bytes of MIDI one block can write: a note-on and a note-off per note, the note-off left over
    // from the block before, a Stop's note-off and all-notes-off, each stored with its time and size.
    static constexpr int maxBytesPerBlock = (2 * maxNotesPerBlock + 3) * 12;

    // The device starts afresh: a note still sounding is released at the start of the next block.
    void prepare (double sampleRate) noexcept;

    // A voice started at this offset of the current block, for a hit of this curve level.
    void noteStarted (int offset, int voiceIndex, float level) noexcept;

    // Writes the block's MIDI: a Stop's all-notes-off first, then the notes of the voices not in
    // droppedVoices (bit i: voice i) with the note-offs that fall due, and forgets the block's notes.
    void write (juce::MidiBuffer& midi, int numSamples, MidiNoteSettings settings, bool stopped, std::uint16_t droppedVoices) noexcept;

private:
    struct StartedNote
    {
        int offset = 0;
        int voiceIndex = 0;
        float level = 0.0f;
    };

    struct SoundingNote
    {
        bool on = false;
        int note = 0;
        int channel = 0;
        int offSample = 0; // in the current block; beyond its end while the note lasts past it
    };

    void endSoundingNoteBy (juce::MidiBuffer& midi, int sample) noexcept;

    std::array<StartedNote, maxNotesPerBlock> started {};
    int startedCount = 0;
    SoundingNote sounding;
    int noteSamples = 1;
};

} // namespace bopwell

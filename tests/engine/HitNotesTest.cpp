/*
 * Drives HitNotes block by block and compares the MIDI it writes, as timed text lines, with the
 * expected notes. A noteStarted call places a note at an offset in the next block. write emits its
 * note-on, then a note-off 1440 frames later at 48 kHz, in whichever block that falls, and a newer
 * note ends the sounding one at its own start. The defaults play note 38 on channel 10 whatever
 * the voice. A stop block sends all-notes-off in place of the pending note-off, a voice whose bit
 * is set in the dropped mask sends nothing, and preparing again releases a sounding note in the
 * next block.
 */
#include "engine/HitNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace bopwell;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int noteFrames = 1440; // 30 ms at 48 kHz

// One MIDI event as a line: where it sits (frames from the first block) and what it says.
std::string describe (const juce::MidiMessage& m, int frame) { return std::to_string (frame) + " " + m.getDescription().toStdString(); }

// Adds the block's start to each event's position, so events from different blocks compare on one
// timeline.
std::vector<std::string> eventsOf (const juce::MidiBuffer& midi, int blockStart)
{
    std::vector<std::string> events;
    for (const auto event : midi)
        events.push_back (describe (event.getMessage(), blockStart + event.samplePosition));
    return events;
}

// Runs blocks in turn; before block b the given voices start. Returns every event written.
struct NoteRun
{
    struct Start
    {
        int block = 0;
        int offset = 0;
        int voice = 0;
        float level = 0.5f;
    };

    // A stopBlock of −1 matches no block, so no stop is sent; dropped is a bitmask over voices.
    std::vector<std::string> run (const std::vector<Start>& starts, int blocks, MidiNoteSettings settings = {}, int stopBlock = -1,
                                  std::uint16_t dropped = 0)
    {
        notes.prepare (rate);
        std::vector<std::string> events;
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Starts are registered before the block's write, so an offset counts from that
            // block's first frame.
            for (const auto& s : starts)
                if (s.block == b)
                    notes.noteStarted (s.offset, s.voice, s.level);
            midi.clear();
            notes.write (midi, block, settings, b == stopBlock, dropped);
            for (auto& e : eventsOf (midi, b * block))
                events.push_back (e);
        }
        return events;
    }

    HitNotes notes;
};
} // namespace

TEST (HitNotes, VelocityIsTheLevelTimes127RoundedAndNeverZero)
{
    const struct
    {
        double level;
        int velocity;
    } cases[] = {
        { 0.25, 32 }, { 1.0, 127 }, { 0.5, 64 }, { 0.003, 1 }, { 0.0, 1 }, { 1.2, 127 }, { std::numeric_limits<double>::quiet_NaN(), 1 },
    };
    // Level × 127 is rounded and kept within 1..127: 0.25 gives 31.75, so 32; 0.5 gives 63.5, so
    // 64; 0.003 gives 0.381, so 1; NaN also gives 1.
    for (const auto& c : cases)
        EXPECT_EQ (midiVelocityFor (c.level), c.velocity) << c.level;
}

TEST (HitNotes, ANoteEndsThirtyMillisecondsLaterEvenInALaterBlock)
{
    NoteRun run;
    // The note-off lands at frame 100 + 1440 = 1540, which is frame 4 of block 3.
    EXPECT_EQ (run.run ({ { 0, 100, 3, 0.25f } }, 4),
               (std::vector<std::string> { "100 Note on D1 Velocity 32 Channel 10",
                                           describe (juce::MidiMessage::noteOff (10, 38), 100 + noteFrames) }));
}

TEST (HitNotes, TheNextNoteEndsTheOneStillSoundingWhereItStarts)
{
    NoteRun run;
    // The second note starts at 512 + 200 = 712, and the first note's off is written there just
    // before the new note-on.
    EXPECT_EQ (run.run ({ { 0, 100, 0, 1.0f }, { 1, 200, 1, 0.5f } }, 5),
               (std::vector<std::string> { "100 Note on D1 Velocity 127 Channel 10", describe (juce::MidiMessage::noteOff (10, 38), 712),
                                           "712 Note on D1 Velocity 64 Channel 10",
                                           describe (juce::MidiMessage::noteOff (10, 38), 712 + noteFrames) }));
}

TEST (HitNotes, NoteAndChannelFollowTheSettings)
{
    NoteRun run;
    const auto events = run.run ({ { 0, 0, 0, 1.0f } }, 1, { 42, 1 });
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0], describe (juce::MidiMessage::noteOn (1, 42, static_cast<juce::uint8> (127)), 0));
}

TEST (HitNotes, StopSendsAllNotesOffAndEndsTheSoundingNoteWithIt)
{
    NoteRun run;
    // The stop in block 1 writes all-notes-off at that block's first frame, 512, and the note-off
    // due at 1450 never follows.
    EXPECT_EQ (
        run.run ({ { 0, 10, 0, 1.0f } }, 5, {}, 1),
        (std::vector<std::string> { "10 Note on D1 Velocity 127 Channel 10", describe (juce::MidiMessage::allNotesOff (10), block) }));
}

TEST (HitNotes, AVoiceTheGuardDroppedSendsNoNote)
{
    NoteRun run;
    // Mask 1 << 5 drops voice 5, so its start at offset 300 writes nothing while voice 0 plays as
    // usual.
    const auto events = run.run ({ { 0, 10, 0, 1.0f }, { 0, 300, 5, 1.0f } }, 4, {}, -1, 1u << 5);
    EXPECT_EQ (events, (std::vector<std::string> { "10 Note on D1 Velocity 127 Channel 10",
                                                   describe (juce::MidiMessage::noteOff (10, 38), 10 + noteFrames) }));
}

TEST (HitNotes, ANoteSoundingWhenTheDeviceRestartsIsReleasedInTheFirstBlockAfter)
{
    HitNotes notes;
    notes.prepare (rate);
    juce::MidiBuffer midi;
    notes.noteStarted (500, 0, 1.0f);
    notes.write (midi, block, {}, false, 0);

    // Preparing again, here at 44.1 kHz, while the note from offset 500 still sounds makes the
    // next write, a 256-frame block, open with that note's off at frame 0.
    notes.prepare (44100.0);
    midi.clear();
    notes.write (midi, 256, {}, false, 0);
    EXPECT_EQ (eventsOf (midi, 0), (std::vector<std::string> { describe (juce::MidiMessage::noteOff (10, 38), 0) }));
}

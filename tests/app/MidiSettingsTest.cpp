/*
 * Checks that MidiSettings::read takes a note from 0 to 127 and a channel from 1 to 16. It falls
 * back to note 38 and channel 10 for a value that is missing, empty, fractional, non-numeric or
 * out of range. Note and channel fall back independently, and spaces around a value are allowed:
 * in the last case the note falls back while channel 2 is kept.
 */
#include "app/MidiSettings.h"

#include <gtest/gtest.h>

using bopwell::MidiSettings;

TEST (MidiSettings, ReadsNoteAndChannelAndFallsBackOnAnythingElse)
{
    struct Case
    {
        const char* note; // nullptr: not in the file
        const char* channel;
        int expectedNote;
        int expectedChannel;
    };
    const Case cases[] = {
        { nullptr, nullptr, 38, 10 }, { "36", "1", 36, 1 },   { "0", "16", 0, 16 },    { "127", "10", 127, 10 },
        { "128", "0", 38, 10 },       { "-1", "17", 38, 10 }, { "36.5", "x", 38, 10 }, { "", " 2 ", 38, 2 },
    };
    for (const auto& c : cases)
    {
        juce::PropertySet settings;
        if (c.note != nullptr)
            settings.setValue (MidiSettings::noteKey.toString(), c.note);
        if (c.channel != nullptr)
            settings.setValue (MidiSettings::channelKey.toString(), c.channel);
        const auto read = MidiSettings::read (settings);
        EXPECT_EQ (read.note, c.expectedNote) << (c.note != nullptr ? c.note : "none");
        EXPECT_EQ (read.channel, c.expectedChannel) << (c.channel != nullptr ? c.channel : "none");
    }
}

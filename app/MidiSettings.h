#pragma once

#include "engine/HitNotes.h"

#include <juce_data_structures/juce_data_structures.h>

namespace bopwell
{

// The hits' note number and channel, kept in the settings file beside the window's place rather
// than in the setup, whose format stays as it is. A value missing, not a number or out of range
// gives the default (note 38 on channel 10, a snare where drum channels follow the common map).
struct MidiSettings
{
    static inline const juce::Identifier noteKey { "midiNote" };
    static inline const juce::Identifier channelKey { "midiChannel" };

    static MidiNoteSettings read (const juce::PropertySet& settings);
};

} // namespace bopwell

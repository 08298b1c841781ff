#include "engine/HitNotes.h"

#include <algorithm>
#include <cmath>

namespace bopwell
{

int midiVelocityFor (double level) noexcept
{
    if (! std::isfinite (level))
        return 1;
    return static_cast<int> (std::clamp (std::lround (level * 127.0), 1L, 127L));
}

void HitNotes::prepare (double sampleRate) noexcept
{
    noteSamples = std::max (1, static_cast<int> (std::lround (sampleRate * noteSeconds)));
    // A note sounding when the device stopped is released as soon as blocks flow again, so no
    // receiver is left holding it.
    sounding.offSample = 0;
    startedCount = 0;
}

void HitNotes::noteStarted (int offset, int voiceIndex, float level) noexcept
{
    if (startedCount < maxNotesPerBlock)
        started[static_cast<size_t> (startedCount++)] = { offset, voiceIndex, level };
}

void HitNotes::endSoundingNoteBy (juce::MidiBuffer& midi, int sample) noexcept
{
    if (! sounding.on)
        return;
    midi.addEvent (juce::MidiMessage::noteOff (sounding.channel, sounding.note), std::min (sounding.offSample, sample));
    sounding.on = false;
}

void HitNotes::write (juce::MidiBuffer& midi, int numSamples, MidiNoteSettings settings, bool stopped, std::uint16_t droppedVoices) noexcept
{
    if (stopped)
    {
        // All-notes-off speaks for the current channel only; a note left on another one (the
        // channel changed while it sounded) still needs its own release.
        if (sounding.on && sounding.channel != settings.channel)
            endSoundingNoteBy (midi, 0);
        midi.addEvent (juce::MidiMessage::allNotesOff (settings.channel), 0);
        sounding.on = false;
    }

    // Hits whose onsets came out of order keep their notes in order, so every note-off still
    // follows its own note-on.
    int lastStart = 0;
    for (int i = 0; i < startedCount; ++i)
    {
        const auto& note = started[static_cast<size_t> (i)];
        if ((droppedVoices & (1u << note.voiceIndex)) != 0)
            continue;
        const int at = std::max (note.offset, lastStart);
        endSoundingNoteBy (midi, at);
        midi.addEvent (juce::MidiMessage::noteOn (settings.channel, settings.note, static_cast<juce::uint8> (midiVelocityFor (note.level))),
                       at);
        sounding = { true, settings.note, settings.channel, at + noteSamples };
        lastStart = at;
    }
    startedCount = 0;

    if (sounding.on && sounding.offSample < numSamples)
        endSoundingNoteBy (midi, numSamples);
    else if (sounding.on)
        sounding.offSample -= numSamples;
}

} // namespace bopwell

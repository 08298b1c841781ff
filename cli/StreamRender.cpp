/*
 * Renders a replay offline by repeating two steps for each block. First it feeds every stream row
 * whose arrival falls at or before the block's end time. Then it sets the rig's clock to that end
 * and runs processBlock. Each block's end is computed from its index, counting from originNs. The
 * MIDI of each block is kept at the block's offset in the whole output. Rendering stops once the
 * stream is done and either the tail limit is reached or no voice sounds and no note is held.
 */
#include "cli/StreamRender.h"

#include <cmath>

namespace bopwell::cli
{

namespace
{
    // Whether a note is still held once a block's events are sent: the render runs on until the
    // engine releases it, so that the notes it sent all end, even after a clip shorter than a note.
    bool noteHeldAfter (const juce::MidiBuffer& midi, bool heldBefore)
    {
        bool held = heldBefore;
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            if (message.isNoteOn())
                held = true;
            else if (message.isNoteOff() || message.isAllNotesOff())
                held = false;
        }
        return held;
    }
} // namespace

StreamRender::StreamRender (ReplayRig& replayRig, Settings renderSettings) : rig (replayRig), settings (renderSettings) {}

bool StreamRender::render (size_t firstRow, const BlockSink& sink)
{
    const int n = settings.blockSize;
    const double nsPerSample = 1e9 / settings.sampleRate;
    // The tail is measured from the last row's arrival, or from originNs for an empty stream.
    const auto streamEndNs = rig.rowCount() > 0 ? rig.arrivalNs (rig.rowCount() - 1) : ReplayRig::originNs;
    const auto tailEndNs = streamEndNs + static_cast<std::uint64_t> (settings.maxTailSeconds * 1e9);

    juce::AudioBuffer<float> block (2, n);
    juce::MidiBuffer midi;
    sentMidi.clear();
    size_t row = firstRow;
    bool noteHeld = false;

    for (std::int64_t b = 0;; ++b)
    {
        const auto blockEndNs =
            ReplayRig::originNs + static_cast<std::uint64_t> (std::llround (nsPerSample * n * static_cast<double> (b + 1)));
        for (; row < rig.rowCount() && rig.arrivalNs (row) <= blockEndNs; ++row)
            rig.feed (row);

        rig.clock.setNs (blockEndNs);
        rig.processor.processBlock (block, midi);
        // Offset b × n places each event at its frame within the whole rendered output.
        sentMidi.addEvents (midi, 0, n, static_cast<int> (b * n));
        noteHeld = noteHeldAfter (midi, noteHeld);
        if (! sink (block))
            return false;

        const bool streamDone = row >= rig.rowCount();
        // Rendering ends only after every row is fed, and then at the tail limit or once silent
        // with no note held.
        if (streamDone && (blockEndNs >= tailEndNs || (rig.processor.readStatus().activeVoiceCount == 0 && ! noteHeld)))
            return true;
    }
}

juce::AudioBuffer<float> StreamRender::renderAll (size_t firstRow)
{
    std::vector<juce::AudioBuffer<float>> blocks;
    // The sink always returns true, so render runs to its own end.
    render (firstRow,
            [&blocks] (const juce::AudioBuffer<float>& block)
            {
                blocks.push_back (block);
                return true;
            });

    const int n = settings.blockSize;
    // Blocks are joined end to end, blocks × blockSize frames in all.
    juce::AudioBuffer<float> output (2, static_cast<int> (blocks.size()) * n);
    for (size_t b = 0; b < blocks.size(); ++b)
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, static_cast<int> (b) * n, blocks[b], c, 0, n);
    return output;
}

} // namespace bopwell::cli

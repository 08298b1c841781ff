#pragma once

#include "processor/ReplayRig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace bopwell::cli
{

// Plays a sensor stream through the whole engine offline: sensor rows and audio blocks are
// interleaved on the rig's clock exactly as the two threads would meet in real time, and each
// block is called at the instant its last sample would leave the device.
class StreamRender
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        // After the stream ends, blocks go on until the voices fall silent, at most this long.
        double maxTailSeconds = 10.0;
    };

    StreamRender (ReplayRig& rig, Settings settings);

    // Takes each stereo block as it is rendered; false stops the render.
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>&)>;

    // Renders from the given row on, handing over block after block, so that nothing grows with
    // the length of the output; the processor must be prepared and powered as wanted, with the
    // rows before that one already fed. False when the sink stopped it.
    bool render (size_t firstRow, const BlockSink& sink);

    // The same gathered into one buffer, for outputs known to be short.
    juce::AudioBuffer<float> renderAll (size_t firstRow = 0);

    // The MIDI the processor sent while rendering, at frames of the rendered audio.
    const juce::MidiBuffer& midi() const noexcept { return sentMidi; }

private:
    ReplayRig& rig;
    Settings settings;
    juce::MidiBuffer sentMidi;
};

} // namespace bopwell::cli

/*
 * Renders a recorded sensor stream to a stereo WAV file, and optionally to a MIDI file, by
 * replaying it through a ReplayRig whose processor plays a chosen pack. Options and the stream are
 * checked first. The setup, pack, random seed and detection choice are then applied before the
 * processor is prepared. StreamRender passes audio blocks to WavFileOutput, which writes into a
 * replacement file and commits it only after the whole render succeeded. A one-line JSON summary
 * of hits and processor counters ends the run.
 */
#include "cli/Commands.h"
#include "cli/DetectionChoice.h"
#include "cli/MidiFileExport.h"
#include "cli/PackChoice.h"
#include "cli/StreamRender.h"
#include "core/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ostream>

namespace bopwell::cli
{

namespace
{
    // Counts every hit that fires, before Power, the cooldown or the queue decide.
    struct HitCounter final : HitObserver
    {
        void hitFired (const FiredHit&) noexcept override { ++count; }
        int count = 0;
    };

    // A 32-bit float stereo WAV written block by block into a file that replaces the target only
    // once it is complete.
    class WavFileOutput
    {
    public:
        // When the replacement stream cannot be opened or no writer is made, the writer stays
        // null, and every later write and finish returns false.
        WavFileOutput (const juce::File& target, double sampleRate) : replacement (target)
        {
            auto stream = replacement.openStream();
            if (stream == nullptr)
                return;
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
            if (writer != nullptr)
                stream.release(); // the writer owns the stream now
        }

        bool write (const juce::AudioBuffer<float>& block)
        {
            if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
                return false;
            // Only blocks written in full are counted.
            frames += block.getNumSamples();
            return true;
        }

        bool finish()
        {
            if (writer == nullptr)
                return false;
            writer.reset(); // completes the header
            // The file is committed only after the writer is gone and the header is complete.
            return replacement.commit();
        }

        juce::int64 framesWritten() const noexcept { return frames; }

    private:
        FileReplacement replacement;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        juce::int64 frames = 0;
    };
} // namespace

int runRender (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (args.positionals().size() != 1)
        return reportUsageError ("render", { "expects one stream file" }, err);
    const auto outPath = args.text ("out");
    if (! outPath || outPath->empty())
        return reportUsageError ("render", { "--out FILE.wav is required" }, err);
    const auto midiPath = args.text ("midi");
    if (midiPath && midiPath->empty())
        return reportUsageError ("render", { "--midi needs a file name" }, err);

    double rateHz = HitDetector::nominalRateHz;
    double sampleRate = 48000.0;
    long long blockSize = 512;
    long long seed = 1;
    PackChoice pack;
    // The seed is capped at 0xFFFFFFFF so it fits the uint32_t passed to seedRandom. --pack
    // defaults to "0", the first built-in pack.
    for (auto problem : { args.number ("rate", 1.0, 100000.0, rateHz), args.number ("sample-rate", 8000.0, 384000.0, sampleRate),
                          args.wholeNumber ("block", 1, 8192, blockSize), args.wholeNumber ("seed", 0, 0xFFFFFFFFLL, seed),
                          parsePackChoice (args.text ("pack").value_or ("0"), pack) })
        if (problem)
            return reportUsageError ("render", *problem, err);

    SampleStream stream;
    if (! readStream (args.positionals().front(), rateHz, stream, err))
        return exitFailure;
    const auto detection = readDetectionChoice (args, err);
    if (! detection)
        return exitFailure;

    ReplayRig engine (stream, rateHz);
    auto& processor = engine.processor;
    const auto setup = args.text ("setup");
    if (setup && ! applySetupFile (*setup, processor, err))
        return exitFailure;
    // A setup brings its own pack, which --pack replaces.
    if ((! setup || args.has ("pack")) && ! installPackChoice (pack, processor, err))
        return exitFailure;
    processor.seedRandom (static_cast<std::uint32_t> (seed));
    detection->applyTo (engine);

    HitCounter hits;
    processor.setHitObserver (&hits);

    // The device starts once the sensor has delivered its first sample, so that the first
    // prepareToPlay finds the sensor ready and turns Power on, as it does in the app.
    if (engine.rowCount() > 0)
        engine.feed (0);
    processor.setPlayConfigDetails (0, 2, sampleRate, static_cast<int> (blockSize));
    processor.prepareToPlay (sampleRate, static_cast<int> (blockSize));
    const auto here = juce::File::getCurrentWorkingDirectory();
    WavFileOutput output (here.getChildFile (juce::String (*outPath)), sampleRate);
    StreamRender render (engine, { sampleRate, static_cast<int> (blockSize), 10.0 });
    const bool rendered = render.render (1, [&output] (const juce::AudioBuffer<float>& block) { return output.write (block); });
    processor.setHitObserver (nullptr);

    // When rendering fails, finish is never called, so the replacement is not committed.
    if (! rendered || ! output.finish())
    {
        err << "Could not write the audio file \"" << *outPath << "\".\n";
        return exitFailure;
    }
    // The MIDI the render collected is converted at the render's own sample rate, so its events
    // line up in time with the audio.
    if (midiPath
        && ! MidiFileExport::write (here.getChildFile (juce::String (*midiPath)), MidiFileExport::fromFrames (render.midi(), sampleRate)))
    {
        err << "Could not write the MIDI file \"" << *midiPath << "\".\n";
        return exitFailure;
    }

    const auto s = processor.readStatus();
    // hits counts every fired hit, while hitsAccepted and hitsDropped come from the processor's
    // own status.
    out << "{\"hits\":" << hits.count << ",\"hitsAccepted\":" << s.hitsAccepted << ",\"hitsDropped\":" << s.hitsDropped
        << ",\"voicesStarted\":" << s.voicesStarted << ",\"frames\":" << output.framesWritten()
        << ",\"guardTripped\":" << (s.guardTripped ? "true" : "false") << "}\n";
    return exitSuccess;
}

} // namespace bopwell::cli

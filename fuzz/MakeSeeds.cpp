// Writes small valid inputs for the fuzz targets, so that they start from files that get past
// the first checks: `fuzz-seeds DIR` fills DIR/container, DIR/audio, DIR/setup, DIR/json, DIR/iio
// and DIR/stream.
#include "packs/PackContainerWriter.h"
#include "sensor/SampleStreamCsv.h"
#include "state/SetupContainer.h"
#include "state/StateJson.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace
{
// Deterministic test audio: a sine of amplitude 0.5 whose frequency grows with the channel number,
// so channels differ and every run writes the same audio.
juce::AudioBuffer<float> clip (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i * (c + 1))));
    return audio;
}

// Each seed starts with the byte that tells the fuzz target to keep the file's digest correct.
void writeContainerSeed (const bopwell::samplepack::Data& pack, const juce::File& file)
{
    // The container writer only writes files, so the pack goes through a sibling file with the
    // pack extension, which is read back and deleted before the seed itself is written.
    const auto written = file.withFileExtension ("bopwellpack");
    bopwell::samplepack::writePackContainer (pack, written);
    juce::MemoryBlock bytes;
    written.loadFileAsData (bytes);
    written.deleteFile();

    juce::FileOutputStream out (file);
    // A FileOutputStream opens an existing file at its end, so rewinding and truncating makes a
    // rerun replace each seed instead of appending to it.
    out.setPosition (0);
    out.truncate();
    out.writeByte (1);
    out.write (bytes.getData(), bytes.getSize());
}

void writeContainerSeeds (const juce::File& folder)
{
    using namespace bopwell::samplepack;
    Data pack;
    pack.name = "Seed";
    pack.extraText2 = "1";
    pack.samples.push_back ({ clip (1, 8), "kick" });
    pack.samples.push_back ({ clip (2, 4), "snare" });
    writeContainerSeed (pack, folder.getChildFile ("two"));
    // The second seed keeps only the mono kick and clears the pack's name, so the seeds cover both
    // a named two-sample pack and an unnamed one-sample pack.
    pack.samples.resize (1);
    pack.name = {};
    writeContainerSeed (pack, folder.getChildFile ("one"));
}

// The first byte selects the decoder, as in AudioImportFuzz.cpp: 0 WAV, 1 AIFF, 2 FLAC.
void writeAudioSeed (const juce::File& file, juce::AudioFormat& format, std::uint8_t selector, int channels, double rate, int bits)
{
    juce::MemoryBlock bytes;
    {
        // The writer is destroyed at the end of this scope, which finishes the format's data, so
        // the bytes are copied out only afterwards.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, static_cast<unsigned int> (channels), bits, {}, 0));
        const auto audio = clip (channels, 64);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    out.writeByte (static_cast<char> (selector));
    out.write (bytes.getData(), bytes.getSize());
}

void writeAudioSeeds (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    // Mono and stereo, rates from 8 kHz to 96 kHz and 16-, 24- and 32-bit depths, so each decoder
    // meets several header variants.
    writeAudioSeed (folder.getChildFile ("wav16"), wav, 0, 2, 44100.0, 16);
    writeAudioSeed (folder.getChildFile ("wav24"), wav, 0, 1, 48000.0, 24);
    writeAudioSeed (folder.getChildFile ("wav32"), wav, 0, 2, 96000.0, 32);
    writeAudioSeed (folder.getChildFile ("aiff16"), aiff, 1, 2, 22050.0, 16);
    writeAudioSeed (folder.getChildFile ("aiff24"), aiff, 1, 1, 48000.0, 24);
    writeAudioSeed (folder.getChildFile ("flac16"), flac, 2, 2, 44100.0, 16);
    writeAudioSeed (folder.getChildFile ("flac24"), flac, 2, 1, 8000.0, 24);
}

// Saved states of a few shapes. Each seed starts with the byte that tells the fuzz target to
// keep the header's length and the digest correct.
std::vector<bopwell::StateRecord> stateSeeds()
{
    bopwell::StateRecord plain;
    // Every field is moved off its default: a filled model, calibration values, zero cooldown, a
    // path with non-ASCII UTF-8, a factory profile and a three-point curve with two shapes.
    auto full = plain;
    full.coefs.fill (0.125);
    full.modelValid = true;
    full.calBackground = 0.001;
    full.calLiveRef = 0.0005;
    full.cooldownMs = 0;
    full.samplePaths = { "/samples/kick.wav", juce::String::fromUTF8 ("/samples/caf\xc3\xa9 \xf0\x9f\x98\x80.wav") };
    full.builtInPack = -1;
    full.profileIsFactory = true;
    full.factoryProfileId = "factory-mag-2026-08-04-r1";
    full.curve = { { { 0.0, 0.1 }, { 0.4, 0.6 }, { 1.0, 0.9 } }, { 0.3, 0.7 } };
    // The third seed differs from the default only in a built-in pack chosen by index and choke
    // turned off.
    auto user = plain;
    user.builtInPack = 8;
    user.choke = false;
    return { plain, full, user };
}

// A negative selector writes no leading byte, for the targets that read the file as it is.
void writeBytes (const juce::File& file, const void* data, size_t size, int selector)
{
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    if (selector >= 0)
        out.writeByte (static_cast<char> (selector));
    out.write (data, size);
}

void writeSetupSeeds (const juce::File& folder)
{
    int index = 0;
    for (const auto& record : stateSeeds())
    {
        juce::MemoryBlock bytes;
        bopwell::encodeSetupContainer (record, bytes);
        // One file per state, setup0 to setup2, each behind selector byte 3.
        writeBytes (folder.getChildFile ("setup" + juce::String (index++)), bytes.getData(), bytes.getSize(), 3);
    }
}

// Version 4 states as the writer makes them, and by hand a version 1 state, a version 2 state and
// first-generation settings.
void writeJsonSeeds (const juce::File& folder)
{
    int index = 0;
    const auto write = [&] (const juce::String& text)
    { writeBytes (folder.getChildFile ("state" + juce::String (index++)), text.toRawUTF8(), text.getNumBytesAsUTF8(), -1); };
    // The argument is evaluated before write bumps index, so states 0 and 2 are written on one
    // line and state 1 indented, and the parser meets both layouts.
    for (const auto& record : stateSeeds())
        write (juce::JSON::toString (bopwell::stateToJson (record), index % 2 == 0));
    // Carries no stateVersion field, unlike the version 2 state below, which names its version and
    // uses string modes.
    write (R"({"thresholdK": 3, "calBackground": 0.5, "calLiveRef": 0.25, "inputMax": 0.1, "choke": false, "modelValid": true, )"
           R"("samplePath": "/samples/kick.wav", "cooldownMs": 30, "curve": [2, 0, 0, 1, 1, 0.5]})");
    write (R"({"stateVersion": 2, "playbackMode": "fixed", "axisMode": 0, "backgroundStat": "env5ms", "masterGain": 0.5, )"
           R"("thresholdK": 3, "calBackground": 0.5, "calLiveRef": 0.25, "inputMax": 0.1, "choke": true, "modelValid": false, )"
           R"("profileOrigin": "user", "samplePath": "", "curve": [2, 0, 0.2, 1, 1, 0.5]})");
    write (R"({"thresholdK": 4.5, "inputMax": 0.5, "choke": true, "curve": [3, 0, 0, 0.5, 0.25, 1, 1, 0.2, 0.8]})");
}
// What IIO drivers show, each behind its selector byte (see IioAttributesFuzz.cpp).
void writeIioSeeds (const juce::File& folder)
{
    int index = 0;
    const auto write = [&] (int selector, const std::string& text)
    { writeBytes (folder.getChildFile ("iio" + juce::String (index++)), text.data(), text.size(), selector); };
    // Three 16-bit axes take 6 bytes and, under IIO's alignment, the 64-bit timestamp starts at
    // byte 8, so the 48 filler bytes are exactly three 16-byte scans.
    write (0, std::string ("le:s12/16>>4\n") + std::string (16 * 3, '\x5a'));
    // Here a scan is 24 bytes, so two whole scans leave 5 bytes over that the scan carry must hold
    // back rather than decode.
    write (0, std::string ("be:s32/32>>0\n") + std::string (24 * 2 + 5, '\x81'));
    write (0, "le:s16/16X3>>0\n");
    write (1, "15.620000 31.260000 62.500000 125 250 500 1000 2000\n");
    // IIO's bracketed min, step, max form instead of a list of rates.
    write (1, "[1 1 1600]");
    write (2, "0, 1, 0; -1, 0, 0; 0, 0, 1\n");
    write (3, "0.009576806\n");
}

// Streams as `simulate` writes them, timed and not, and by hand one with the gyroscope columns,
// comments and a column the reader ignores.
void writeStreamSeeds (const juce::File& folder)
{
    int index = 0;
    const auto write = [&] (const std::string& text)
    { writeBytes (folder.getChildFile ("stream" + juce::String (index++)), text.data(), text.size(), -1); };
    for (const bool timed : { false, true })
    {
        bopwell::SampleStream stream;
        for (int i = 0; i < 16; ++i)
        {
            stream.samples.push_back ({ 0.01 * i, -0.02, 1.0 + 0.001 * i, 0.0, 0.0, 0.0, false });
            // Arrival times 1.25 ms apart, as from an 800 Hz sensor, starting at 1000 ms.
            if (timed)
                stream.arrivalMs.push_back (1000.0 + 1.25 * i);
        }
        std::ostringstream out;
        bopwell::writeSampleStream (out, stream);
        write (out.str());
    }
    write ("# desk, 2 rows\nt_ms,ax,ay,az,gx,gy,gz,note\n0,0,0,1,0.5,-0.5,2,a\n1.25,0.1,0,0.98,0,0,0,b\n");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "Usage: fuzz-seeds DIR\n");
        return 2;
    }
    // A relative DIR resolves against the working directory, while getChildFile also accepts an
    // absolute path.
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Each folder must exist before its writer opens files in it; existing folders are reused and
    // their seeds overwritten.
    for (auto name : { "container", "audio", "setup", "json", "iio", "stream" })
        root.getChildFile (name).createDirectory();
    writeContainerSeeds (root.getChildFile ("container"));
    writeAudioSeeds (root.getChildFile ("audio"));
    writeSetupSeeds (root.getChildFile ("setup"));
    writeJsonSeeds (root.getChildFile ("json"));
    writeIioSeeds (root.getChildFile ("iio"));
    writeStreamSeeds (root.getChildFile ("stream"));
    return 0;
}

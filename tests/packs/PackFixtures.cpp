/*
 * Test fixtures for sample-pack loading. A scratch folder gets a unique temp directory on
 * construction and deletes it on destruction. Other helpers generate sine clips, write them as
 * WAV, AIFF or FLAC by extension, and read and write raw bytes. handBuiltContainer assembles a
 * BWPACK1 container by hand with little-endian fields and SHA-256 digests. Tests can patch such
 * bytes with put32/put64 and then call reseal, which recomputes the trailing digest over
 * everything else. expectFailure and expectProgressAndCancelOfTwoSamples check a load's result
 * code, message and sequence of progress reports.
 */
#include "PackFixtures.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

namespace bopwell::testing
{

namespace
{
// mkdtemp picks and creates the folder in one step, so tests running in parallel processes can
// never be handed the same folder.
juce::File makeUniqueFolder()
{
    // mkdtemp replaces the six X characters in place, so the pattern must sit in a writable
    // buffer; std::string::data() gives one.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bopwell-test-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("could not create a scratch folder");
    return juce::File (juce::String (pattern));
}
} // namespace

// Construction throws if no folder could be made, so a ScratchFolder always owns an existing
// directory.
ScratchFolder::ScratchFolder() : rootFolder (makeUniqueFolder()) {}

// Removes the folder together with everything the test wrote into it.
ScratchFolder::~ScratchFolder() { rootFolder.deleteRecursively(); }

// Only builds the path: nothing is created on disk.
juce::File ScratchFolder::file (const juce::String& relativePath) const { return rootFolder.getChildFile (relativePath); }

juce::File ScratchFolder::folder (const juce::String& relativePath) const
{
    // The return value of createDirectory is ignored, so a failure here shows up later when the
    // test writes into the folder.
    auto made = file (relativePath);
    made.createDirectory();
    return made;
}

juce::AudioBuffer<float> testClip (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    // Each channel is a sine of amplitude 0.5 whose step grows with the channel index (c + 1), so
    // channels differ and no sample leaves ±0.5. For example, channel 0, frame 0 is 0.5 *
    // sin(0.1), about 0.05.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * std::sin (0.013f * static_cast<float> (i) * static_cast<float> (c + 1) + 0.1f));
    return audio;
}

juce::File writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    std::unique_ptr<juce::AudioFormat> format;
    // The format is picked by extension, and anything that is neither wav nor aif/aiff is written
    // as FLAC.
    if (file.hasFileExtension ("wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else if (file.hasFileExtension ("aif;aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::FlacAudioFormat>();

    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first to
    // keep stale bytes from staying at the front.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("no writer for " + file.getFullPathName().toStdString());
    // The writer is a unique_ptr, so it flushes and closes the file when the function returns, and
    // the file is complete by the time the caller uses it.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

juce::File writeSizedFile (const juce::File& file, std::int64_t size, const juce::MemoryBlock& prefix)
{
    writeBytes (file, prefix);
    // resize_file pads with zero bytes up to size, or cuts the file if size is smaller than the
    // prefix. For example, an 8-byte prefix and size 1024 give 8 prefix bytes followed by 1016
    // zeros.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), static_cast<std::uintmax_t> (size));
    return file;
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The error is raised only for non-empty data; an empty block instead falls through to
    // create() below, so an empty file still exists afterwards.
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()) && ! bytes.isEmpty())
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    if (bytes.isEmpty())
        file.create();
    return file;
}

juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The return value of loadFileAsData is ignored, and the caller gets whatever ended up in the
    // block.
    file.loadFileAsData (bytes);
    return bytes;
}

// The aggregate takes audio first and then the name.
samplepack::PackSample packSample (const juce::String& name, const juce::AudioBuffer<float>& audio) { return { audio, name }; }

samplepack::Data packOf (const juce::String& name, std::initializer_list<samplepack::PackSample> samples)
{
    samplepack::Data pack;
    pack.name = name;
    pack.extraText2 = "1";
    // Samples keep the order of the initializer list, which is the order later checks index into.
    pack.samples.assign (samples.begin(), samples.end());
    return pack;
}

void put32 (juce::MemoryBlock& bytes, size_t offset, std::uint32_t value)
{
    // Writes low byte first (little-endian): 0x01020304 becomes the bytes 04 03 02 01. The caller
    // must have sized the block to hold offset + 4 bytes.
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char> ((value >> (8 * i)) & 0xff);
}

void put64 (juce::MemoryBlock& bytes, size_t offset, std::uint64_t value)
{
    for (size_t i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char> ((value >> (8 * i)) & 0xff);
}

std::uint64_t get64 (const juce::MemoryBlock& bytes, size_t offset)
{
    std::uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t> (static_cast<std::uint8_t> (bytes[offset + i])) << (8 * i);
    return value;
}

void appendSha256 (juce::MemoryBlock& bytes, const void* data, size_t size)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256 (static_cast<const unsigned char*> (data), size, digest);
    bytes.append (digest, sizeof (digest));
}

void reseal (juce::MemoryBlock& container)
{
    // Assumes the container ends with a 32-byte SHA-256 of everything before it, and that the
    // container holds at least 32 bytes.
    const auto body = container.getSize() - 32;
    juce::MemoryBlock sealed (container.getData(), body);
    // The digest covers only the body, so after a test patches header or table bytes the container
    // again passes a whole-file digest check.
    appendSha256 (sealed, sealed.getData(), body);
    container = sealed;
}

juce::MemoryBlock handBuiltContainer (const juce::String& name, const juce::String& second, const juce::String& third,
                                      const std::vector<samplepack::PackSample>& samples)
{
    juce::MemoryBlock out;
    const auto append32 = [&out] (std::uint32_t value)
    {
        juce::MemoryBlock field (4);
        put32 (field, 0, value);
        out.append (field.getData(), 4);
    };
    const auto append64 = [&out] (std::uint64_t value)
    {
        juce::MemoryBlock field (8);
        put64 (field, 0, value);
        out.append (field.getData(), 8);
    };
    const auto appendText = [&out] (const juce::String& text) { out.append (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    // Lays out the audio channel by channel as float32 bit patterns, with frame i of channel c at
    // byte 4 * (c * frames + i). With 2 channels of 2 frames, channel 1 frame 0 starts at byte 8.
    const auto planar = [] (const samplepack::PackSample& sample)
    {
        const auto frames = static_cast<size_t> (sample.audio.getNumSamples());
        juce::MemoryBlock data (4 * frames * static_cast<size_t> (sample.audio.getNumChannels()));
        for (int c = 0; c < sample.audio.getNumChannels(); ++c)
            for (size_t i = 0; i < frames; ++i)
            {
                const auto value = sample.audio.getSample (c, static_cast<int> (i));
                std::uint32_t bits;
                // memcpy copies the float's bit pattern into an integer without breaking aliasing
                // rules.
                std::memcpy (&bits, &value, 4);
                put32 (data, 4 * (static_cast<size_t> (c) * frames + i), bits);
            }
        return data;
    };

    std::uint64_t tableSize = 0, payloadSize = 0, totalFrames = 0;
    for (const auto& sample : samples)
    {
        // Each table entry is 72 fixed bytes (four 32-bit fields, three 64-bit fields and a
        // 32-byte digest) followed by the name's UTF-8 bytes.
        tableSize += 72 + sample.name.getNumBytesAsUTF8();
        // This sizing pass and the writing passes below call planar on the same samples, so the
        // sizes recorded in the header match the bytes written.
        payloadSize += planar (sample).getSize();
        totalFrames += static_cast<std::uint64_t> (sample.audio.getNumSamples());
    }

    // The header is 64 bytes: 8 magic bytes, six 32-bit fields (1, sample count, three text
    // lengths, 0) and four 64-bit fields. The three texts follow it with no terminators.
    out.append ("BWPACK1", 8); // with its terminating zero byte
    append32 (1);
    append32 (static_cast<std::uint32_t> (samples.size()));
    append32 (static_cast<std::uint32_t> (name.getNumBytesAsUTF8()));
    append32 (static_cast<std::uint32_t> (second.getNumBytesAsUTF8()));
    append32 (static_cast<std::uint32_t> (third.getNumBytesAsUTF8()));
    append32 (0);
    append64 (tableSize);
    append64 (payloadSize);
    append64 (totalFrames);
    append64 (0);
    appendText (name);
    appendText (second);
    appendText (third);

    // Payload offsets are absolute from the container's start. For referencePack with empty second
    // and third texts: 64 + 3 + (72 + 4) + (72 + 5) = 220 for kick, whose 12 bytes put snare at
    // 232.
    auto dataOffset = out.getSize() + tableSize;
    for (const auto& sample : samples)
    {
        const auto data = planar (sample);
        append32 (static_cast<std::uint32_t> (sample.name.getNumBytesAsUTF8()));
        append32 (static_cast<std::uint32_t> (sample.audio.getNumChannels()));
        // Every entry records 48000 whatever the buffer came from.
        append32 (48000);
        append32 (0);
        append64 (static_cast<std::uint64_t> (sample.audio.getNumSamples()));
        append64 (dataOffset);
        append64 (data.getSize());
        appendSha256 (out, data.getData(), data.getSize());
        appendText (sample.name);
        dataOffset += data.getSize();
    }
    // Payloads follow in table order, so each entry's dataOffset lands on its own bytes.
    for (const auto& sample : samples)
    {
        const auto data = planar (sample);
        out.append (data.getData(), data.getSize());
    }
    // The final digest covers every byte before it; this is the same rule reseal restores.
    appendSha256 (out, out.getData(), out.getSize());
    return out;
}

samplepack::Data referencePack()
{
    // Kick is mono with 3 frames and snare is stereo with 2 frames. The values include 1.5 and
    // -2.0, which lie outside [-1, 1].
    juce::AudioBuffer<float> kick (1, 3);
    kick.setSample (0, 0, 0.25f);
    kick.setSample (0, 1, 1.5f);
    kick.setSample (0, 2, -0.75f);
    juce::AudioBuffer<float> snare (2, 2);
    snare.setSample (0, 0, 0.5f);
    snare.setSample (0, 1, -2.0f);
    snare.setSample (1, 0, 0.125f);
    snare.setSample (1, 1, 0.0f);
    return packOf ("Kit", { packSample ("kick", kick), packSample ("snare", snare) });
}

void expectFailure (const PackLoadResult& result, PackLoadCode code, const juce::String& message)
{
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.code, code);
    EXPECT_EQ (result.message, message);
}

void expectProgressAndCancelOfTwoSamples (const ProgressingLoad& load)
{
    // For cancelAt 0, 1 and 2 the callback raises cancel when done equals that value; -1 never
    // matches, so that run must finish normally.
    for (int cancelAt : { 0, 1, 2, -1 })
    {
        SCOPED_TRACE (cancelAt);
        std::atomic<bool> cancel { false };
        samplepack::Data pack;
        std::vector<std::pair<int, int>> reports;
        const samplepack::PackLoadProgress progress (cancel,
                                                     [&] (int done, int total)
                                                     {
                                                         reports.emplace_back (done, total);
                                                         if (done == cancelAt)
                                                             cancel = true;
                                                     });

        const auto result = load (progress, pack);

        if (cancelAt < 0)
        {
            EXPECT_TRUE (result.ok);
            // A two-sample load reports (0, 2) before the first sample and then once after each
            // sample.
            EXPECT_EQ (reports, (std::vector<std::pair<int, int>> { { 0, 2 }, { 1, 2 }, { 2, 2 } }));
        }
        else
        {
            expectFailure (result, packLoadCancelled, "Sample pack loading was cancelled.");
            // The load must stop right after the report that raised cancel: cancelAt 1 leaves
            // exactly (0, 2) and (1, 2). It must also leave the output pack without samples.
            EXPECT_EQ (reports.size(), static_cast<size_t> (cancelAt + 1));
            EXPECT_TRUE (pack.samples.empty());
        }
    }
}

} // namespace bopwell::testing

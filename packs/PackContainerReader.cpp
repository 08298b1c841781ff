/*
 * Reads a .bopwellpack container into a Data pack through one ContainerLoad per call. run takes
 * the steps in a fixed order: open the file as a regular file, measure it and place the trailer,
 * hash everything before the trailer and compare it with the stored digest, then seek back to the
 * start to parse the header, the three texts, the sample table and each sample's data. Each step
 * returns an optional failure and the first one ends the load. The caller's pack is assigned only
 * after every step has passed, so a failed load leaves it as it was.
 */
#include "packs/PackContainerReader.h"

#include "core/RegularFile.h"
#include "packs/PackContainerFormat.h"
#include "packs/PackLoadResults.h"
#include "packs/SampleValues.h"

#include <optional>
#include <vector>

namespace bopwell::samplepack
{

namespace
{
    using namespace container;
    using Failure = std::optional<PackLoadResult>;

    // 1 MiB; the hash buffer is smaller when the body is, so a 100-byte body allocates only 100
    // bytes.
    constexpr size_t hashChunkBytes = 1 << 20;

    PackLoadResult malformed (const juce::String& message) { return failureResult (packLoadPackFileMalformed, message); }

    PackLoadResult unsupported (const juce::String& message) { return failureResult (packLoadPackFileUnsupported, message); }

    struct Entry
    {
        juce::String name;
        EntryFields fields;
    };

    // One load of one file. Every read stays before the trailer, whose position comes from the
    // size measured at the start; a file that changes underneath shows up as a short read.
    class ContainerLoad
    {
    public:
        ContainerLoad (const juce::File& packFile, const PackLoadProgress& loadProgress) : file (packFile), progress (loadProgress) {}

        PackLoadResult run (Data& pack)
        {
            // Samples and texts gather here, not in the caller's pack, until the whole file has
            // been checked.
            Data loaded;
            if (auto failure = open())
                return *failure;
            if (auto failure = checkFileSize())
                return *failure;
            if (auto failure = verifyFileDigest())
                return *failure;
            if (auto failure = readHeader())
                return *failure;
            if (auto failure = readStrings (loaded))
                return *failure;
            if (auto failure = checkRegionSizes())
                return *failure;
            if (auto failure = readTable())
                return *failure;
            if (auto failure = readSamples (loaded))
                return *failure;

            loaded.sourcePaths.add (file.getFullPathName());
            auto result = loadedResult (loaded);
            pack = std::move (loaded);
            return result;
        }

    private:
        // The size is the opened file's, so what is measured is what is read.
        Failure checkFileSize()
        {
            // The checks run from empty to too large to too small, and the casts come after the
            // empty check, so a negative length is never converted to unsigned.
            const auto measured = stream->getTotalLength();
            if (measured < 1)
                return malformed ("The .bopwellpack file is empty.");
            if (static_cast<std::uint64_t> (measured) > maxFileBytes)
                return failureResult (packLoadPackFileTooLarge,
                                      "The .bopwellpack file is " + mebibytesText (measured) + " MB; the maximum is 128 MB.");
            if (static_cast<std::uint64_t> (measured) < headerBytes + trailerBytes)
                return malformed ("The .bopwellpack header is truncated.");

            // Every later bound is measured against this offset, fixed once from the size measured
            // here.
            trailerStart = static_cast<std::uint64_t> (measured) - trailerBytes;
            return {};
        }

        // Only a regular file is opened, and the open never waits: a FIFO put in the file's place
        // would otherwise hold the load until something wrote to it.
        Failure open()
        {
            // A missing path or a directory is reported as an unsupported path, not as a malformed
            // file.
            if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
                return failureResult (packLoadUnsupportedPath, "The .bopwellpack file is missing.");
            stream = std::make_unique<RegularFileInputStream> (file);
            // Tested before openedOk, so a FIFO or device reports as not a regular file rather
            // than as an open failure.
            if (stream->status() == RegularFile::Status::notRegular)
                return failureResult (packLoadUnsupportedPath, "The .bopwellpack file is not a regular file.");
            if (! stream->openedOk())
                return malformed ("The .bopwellpack file could not be opened.");
            return {};
        }

        // Every caller's size is bounded well below 2 GiB: a chunk, a header, an entry, a string
        // or one channel of one sample.
        bool readExactly (void* destination, std::uint64_t size)
        {
            // A short read, as from a file that shrank after it was measured, returns false and
            // fails the calling step.
            const auto wanted = static_cast<int> (size);
            return stream->read (destination, wanted) == wanted;
        }

        // Whether `size` more bytes from the current position stay before the trailer.
        bool fitsBeforeTrailer (std::uint64_t size) const
        {
            const auto position = static_cast<std::uint64_t> (stream->getPosition());
            // Testing position <= trailerStart first keeps the subtraction from wrapping; with
            // trailerStart 1000 and position 990, a size of 10 fits and 11 does not.
            return position <= trailerStart && size <= trailerStart - position;
        }

        Failure verifyFileDigest()
        {
            const auto corrupt = failureResult (packLoadPackFileCorrupt, "The .bopwellpack integrity check failed.");
            Sha256 hash;
            // The stream is still at its start, so the loop hashes exactly the bytes from offset 0
            // up to trailerStart and leaves the stream at the trailer.
            std::vector<std::uint8_t> chunk (std::min<std::uint64_t> (trailerStart, hashChunkBytes));
            for (auto remaining = trailerStart; remaining > 0;)
            {
                const auto size = std::min<std::uint64_t> (remaining, chunk.size());
                if (! readExactly (chunk.data(), size))
                    return corrupt;
                hash.update (chunk.data(), size);
                remaining -= size;
            }

            Sha256Digest stored;
            // The digest is read from right after the hashed bytes, at the start of the trailer.
            if (! readExactly (stored.data(), stored.size()) || stored != hash.finish())
                return corrupt;
            return {};
        }

        Failure readHeader()
        {
            HeaderBytes bytes;
            // The seek back to 0 is needed because the digest check left the stream at the
            // trailer.
            if (! stream->setPosition (0) || ! readExactly (bytes.data(), bytes.size()) || ! hasMagic (bytes))
                return malformed ("The .bopwellpack header is invalid or truncated.");

            header = decodeHeader (bytes);
            if (header.version != formatVersion)
                return unsupported ("This .bopwellpack uses unsupported format version " + juce::String (header.version) + ".");
            // Any nonzero flag or reserved field is refused rather than ignored.
            if (header.featureFlags != 0 || header.reserved != 0)
                return unsupported ("This .bopwellpack uses unsupported format features.");
            if (header.sampleCount == 0)
                return failureResult (packLoadNothingToLoad, "The .bopwellpack contains no samples.");
            if (header.sampleCount > maxSamples)
                return failureResult (packLoadTooManySamples, "The .bopwellpack contains " + juce::String (header.sampleCount)
                                                                  + " samples; Bopwell supports up to " + juce::String (maxSamples) + ".");
            // The header's total is also compared, in readTable, with the sum of the entries'
            // frames.
            if (header.totalFrames > static_cast<std::uint64_t> (maxTotalFrames))
                return failureResult (packLoadPackTooLong, "The .bopwellpack exceeds the 240-second total limit.");
            return {};
        }

        // A string of `length` bytes at the current position, or nothing when it is too long,
        // runs into the trailer or is not valid text.
        std::optional<juce::String> readText (std::uint32_t length)
        {
            // The length is bounded before the fixed buffer is touched, so the read can never
            // overrun it.
            if (length > maxTextBytes || ! fitsBeforeTrailer (length))
                return {};
            std::array<char, maxTextBytes> bytes;
            // The bytes are checked as text before fromUTF8 converts them.
            if (! readExactly (bytes.data(), length) || ! isValidText (bytes.data(), length))
                return {};
            return juce::String::fromUTF8 (bytes.data(), static_cast<int> (length));
        }

        Failure readStrings (Data& loaded)
        {
            std::array<juce::String, 3> texts;
            for (size_t i = 0; i < texts.size(); ++i)
            {
                // The three lengths come from the header and the texts follow it back to back: the
                // name, then the two extra texts.
                auto text = readText (header.textLengths[i]);
                if (! text)
                    return malformed ("The .bopwellpack metadata is invalid.");
                texts[i] = *text;
            }

            // An empty stored name falls back to the file name without its extension.
            loaded.name = texts[0].isEmpty() ? file.getFileNameWithoutExtension() : texts[0];
            loaded.extraText1 = texts[1];
            loaded.extraText2 = texts[2];
            // The table begins right after the last text, so its start is known only once the
            // texts are read.
            tableStart = static_cast<std::uint64_t> (stream->getPosition());
            return {};
        }

        Failure checkRegionSizes()
        {
            const auto inconsistent = malformed ("The .bopwellpack size table is inconsistent.");
            // Written as a subtraction from UINT64_MAX so that a huge table size fails instead of
            // wrapping the sum.
            if (header.tableSize > UINT64_MAX - tableStart)
                return inconsistent;
            payloadStart = tableStart + header.tableSize;
            // The payload must end exactly at the trailer, so the table and payload together fill
            // the file from the texts to the trailer.
            if (header.payloadSize > UINT64_MAX - payloadStart || payloadStart + header.payloadSize != trailerStart)
                return inconsistent;
            return {};
        }

        std::optional<Entry> readEntry()
        {
            EntryBytes bytes;
            // The fixed-size entry bytes come first, then the entry's name of the length they
            // give.
            if (! fitsBeforeTrailer (bytes.size()) || ! readExactly (bytes.data(), bytes.size()))
                return {};
            Entry entry;
            entry.fields = decodeEntry (bytes);
            auto name = readText (entry.fields.nameLength);
            if (! name)
                return {};
            entry.name = *name;
            return entry;
        }

        // The entry's own fields, and that its data follows on from the previous sample's.
        Failure checkEntry (const Entry& entry, std::uint64_t expectedOffset) const
        {
            const auto& fields = entry.fields;
            // The channel and frame limits are checked before dataSize, which keeps the product
            // channels * frames * 4 small; a stereo entry of 48000 frames must give a dataSize of
            // 384000.
            if (fields.sampleFormat != float32Format || fields.sampleRate != static_cast<std::uint32_t> (sourceRate))
                return unsupported (quoted (entry.name) + " does not use the required 48 kHz container format.");
            if (fields.channels < 1 || fields.channels > static_cast<std::uint32_t> (maxChannels))
                return failureResult (packLoadUnsupportedChannels, quoted (entry.name) + " must be mono or stereo.");
            if (fields.frames < 1 || fields.frames > static_cast<std::uint64_t> (maxFramesPerSample))
                return failureResult (packLoadSampleTooLong, quoted (entry.name) + " exceeds the 10-second sample limit.");
            // Offsets must equal the running expectedOffset, so samples sit back to back with no
            // gap or overlap; since that offset starts at payloadStart and grows only by sizes
            // already checked to fit, trailerStart - dataOffset cannot wrap.
            if (fields.dataSize != fields.channels * fields.frames * sizeof (float) || fields.dataOffset != expectedOffset
                || fields.dataSize > trailerStart - fields.dataOffset)
                return malformed ("The .bopwellpack sample offsets are invalid.");
            return {};
        }

        Failure readTable()
        {
            // The reserve is bounded by the maxSamples check in readHeader.
            entries.reserve (header.sampleCount);
            auto dataOffset = payloadStart;
            std::uint64_t totalFrames = 0;
            for (std::uint32_t k = 0; k < header.sampleCount; ++k)
            {
                auto entry = readEntry();
                if (! entry)
                    return malformed ("The .bopwellpack sample table is truncated.");
                if (auto failure = checkEntry (*entry, dataOffset))
                    return failure;
                dataOffset += entry->fields.dataSize;
                totalFrames += entry->fields.frames;
                entries.push_back (std::move (*entry));
            }

            // The table must end exactly where the payload begins, the offsets must reach the
            // trailer exactly and the frames must add up to the header's total.
            if (static_cast<std::uint64_t> (stream->getPosition()) != payloadStart || dataOffset != trailerStart
                || totalFrames != header.totalFrames)
                return malformed ("The .bopwellpack table does not match its payload.");
            return {};
        }

        // Reads one sample's data straight into its buffer, channel by channel, hashing it on the way.
        Failure readSample (const Entry& entry, PackSample& sample)
        {
            const auto& fields = entry.fields;
            // Each sample is read from its own offset, not from wherever the previous read ended.
            if (! stream->setPosition (static_cast<juce::int64> (fields.dataOffset)))
                return malformed (quoted (entry.name) + " has an invalid data offset.");

            // The cast fits because checkEntry bounded the frames by maxFramesPerSample.
            const auto frames = static_cast<int> (fields.frames);
            sample.audio.setSize (static_cast<int> (fields.channels), frames);
            Sha256 hash;
            for (int channel = 0; channel < sample.audio.getNumChannels(); ++channel)
            {
                auto* values = sample.audio.getWritePointer (channel);
                // Each channel's frames are stored one after another, so one read per channel
                // fills one buffer row.
                const auto bytes = static_cast<std::uint64_t> (frames) * sizeof (float);
                if (! readExactly (values, bytes))
                    return malformed (quoted (entry.name) + " is truncated.");
                // The hash covers the bytes as stored in the file, before any byte-order change.
                hash.update (values, bytes);
            }
            if (hash.finish() != fields.digest)
                return failureResult (packLoadPackFileCorrupt, quoted (entry.name) + " failed its integrity check.");

            // Byte order is converted and values vetted only once the digest has matched;
            // allFinite refuses NaN and infinity.
            for (int channel = 0; channel < sample.audio.getNumChannels(); ++channel)
            {
                auto* values = sample.audio.getWritePointer (channel);
                swapLittleEndian (values, static_cast<size_t> (frames));
                if (! allFinite (values, static_cast<size_t> (frames)))
                    return malformed (quoted (entry.name) + " contains invalid audio data.");
            }
            sample.name = entry.name;
            return {};
        }

        Failure readSamples (Data& loaded)
        {
            const auto count = static_cast<int> (entries.size());
            loaded.samples.reserve (entries.size());
            for (int k = 0; k < count; ++k)
            {
                // Asked before each sample; false means a cancel was requested and the load ends
                // with the cancelled result.
                if (! progress.proceed (k, count))
                    return cancelledResult();
                PackSample sample;
                if (auto failure = readSample (entries[static_cast<size_t> (k)], sample))
                    return failure;
                loaded.samples.push_back (std::move (sample));
            }
            // The closing call reports completion and gives a cancel one last chance before the
            // pack is handed over.
            if (! progress.proceed (count, count))
                return cancelledResult();
            return {};
        }

        // Both are references to the caller's objects, which outlive the temporary ContainerLoad
        // in readPackContainer.
        const juce::File& file;
        const PackLoadProgress& progress;
        std::unique_ptr<RegularFileInputStream> stream;
        // These offsets are set in step order: the trailer by checkFileSize, the table by
        // readStrings, the payload by checkRegionSizes; each is zero until its step runs.
        std::uint64_t trailerStart = 0;
        std::uint64_t tableStart = 0;
        std::uint64_t payloadStart = 0;
        Header header;
        std::vector<Entry> entries;
    };
} // namespace

PackLoadResult readPackContainer (const juce::File& file, const PackLoadProgress& progress, Data& pack)
{
    // A new ContainerLoad per call, so no offset, header or entry carries over from an earlier
    // load.
    return reportingOutOfMemory ([&] { return ContainerLoad (file, progress).run (pack); });
}

} // namespace bopwell::samplepack

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace bopwell
{

// Writes a file beside the target and only then moves it over the target, so a failed write (a
// full disk, a missing folder) leaves whatever was there untouched. The writing goes to disk as it
// comes, so a long output costs no memory. The temporary file is removed in every case.
class FileReplacement
{
public:
    explicit FileReplacement (const juce::File& target);
    ~FileReplacement();
    FileReplacement (const FileReplacement&) = delete;
    FileReplacement& operator= (const FileReplacement&) = delete;

    // The file being written, for writers that open it themselves.
    const juce::File& temporaryFile() const noexcept { return temporary.getFile(); }
    // The file it replaces at commit.
    const juce::File& targetFile() const noexcept { return target; }

    // False when the target exists as something other than a regular file (a folder, FIFO, device
    // or socket): moving a file over it would replace that thing, /dev/null included for root.
    bool canReplaceTarget() const;

    // A stream into the temporary file, or null when it cannot be created or the target cannot be
    // replaced. It may be handed to an
    // owner that deletes it (an audio format writer does), as long as that happens before commit;
    // every write through it is checked at commit.
    std::unique_ptr<juce::OutputStream> openStream();

    // Moves the temporary file over the target when everything written reached the disk and the
    // target can still be replaced. Call once, after every stream from openStream is gone.
    bool commit();

private:
    class CheckedStream;

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> file;
    juce::int64 furthestEnd = 0; // the file's size when every write landed
    bool writeFailed = false;
};

// The whole bytes at once: true when the target now holds exactly these bytes.
bool replaceFileWith (const juce::File& target, const void* data, std::size_t size);

} // namespace bopwell

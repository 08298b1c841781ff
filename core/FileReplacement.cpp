/*
 * Streams bytes into a temporary file beside the target and moves it over the target only when
 * commit finds that every write landed. openStream creates the file stream once and hands out a
 * CheckedStream that forwards to it while recording failures and the furthest position reached in
 * the owning FileReplacement. commit flushes and releases the file stream, compares the file's
 * size with that furthest position, checks the target's type again, and then moves the temporary
 * file over it. Every stream must be gone before commit, because each one refers to the file
 * stream that commit resets.
 */
#include "core/FileReplacement.h"

#include <cerrno>
#include <sys/stat.h>

namespace bopwell
{

// Forwards to the replacement's file stream and keeps its account of what was written, so that the
// stream's owner may be something that deletes it.
class FileReplacement::CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (FileReplacement& owner) : replacement (owner) {}

    void flush() override { replacement.file->flush(); }
    bool setPosition (juce::int64 position) override { return replacement.file->setPosition (position); }
    juce::int64 getPosition() override { return replacement.file->getPosition(); }

    bool write (const void* data, size_t size) override
    {
        const bool ok = replacement.file->write (data, size);
        // A failure sticks: a later successful write cannot clear it.
        replacement.writeFailed = replacement.writeFailed || ! ok;
        // The maximum keeps a seek back from lowering the expected size; for example, writing 100
        // bytes, seeking to 10 and writing 5 leaves it at 100.
        replacement.furthestEnd = std::max (replacement.furthestEnd, replacement.file->getPosition());
        return ok;
    }

private:
    FileReplacement& replacement;
};

FileReplacement::FileReplacement (const juce::File& targetFile) : target (targetFile), temporary (targetFile) {}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::canReplaceTarget() const
{
    struct stat info
    {
    };
    // When nothing exists yet, stat fails with ENOENT and a new file may be created; any other
    // stat failure refuses.
    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG (info.st_mode);
}

std::unique_ptr<juce::OutputStream> FileReplacement::openStream()
{
    if (! canReplaceTarget())
        return nullptr;
    // The stream is created once, so a second call wraps the same stream in another CheckedStream.
    if (file == nullptr)
        file = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! file->openedOk())
        return nullptr;
    return std::make_unique<CheckedStream> (*this);
}

bool FileReplacement::commit()
{
    if (file != nullptr)
    {
        file->flush();
        const bool written = file->openedOk() && ! writeFailed && file->getStatus().wasOk();
        // Resetting the stream closes the file, so its size is read and the file is moved only
        // after that.
        file.reset();
        // The stream's flush does not report a write the disk cut short; the file's size does.
        if (! written || temporary.getFile().getSize() != furthestEnd)
            return false;
    }
    // With no stream opened, the write checks are skipped and only the target's type gates the
    // move.
    return canReplaceTarget() && temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileWith (const juce::File& target, const void* data, std::size_t size)
{
    FileReplacement replacement (target);
    {
        // The scope destroys the stream before commit, as commit requires.
        const auto stream = replacement.openStream();
        if (stream == nullptr || ! stream->write (data, size))
            return false;
    }
    return replacement.commit();
}

} // namespace bopwell

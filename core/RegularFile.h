#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

namespace bopwell
{

// A file opened for reading only when it is a regular file. FIFOs, devices, sockets and folders are
// refused before a byte is read, and the open itself never waits (a FIFO without a writer would
// otherwise hold the caller forever), so whatever a user names, reading it ends.
class RegularFile
{
public:
    enum class Status
    {
        opened,
        cannotOpen, // missing, unreadable, or a path the system refuses
        notRegular,
    };

    explicit RegularFile (const std::string& path);
    ~RegularFile();
    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;

    Status status() const noexcept { return openStatus; }
    bool isOpen() const noexcept { return openStatus == Status::opened; }

    // The size when it was opened; the file may still grow or shrink while it is read.
    std::int64_t size() const noexcept { return openedSize; }

    // Reads up to count bytes: the number read, 0 at the end, -1 on a read error.
    std::ptrdiff_t read (void* destination, std::size_t count) noexcept;

    // Moves to a byte offset from the start for the next read; false when the file is not open or
    // the offset is negative.
    bool seek (std::int64_t offset) noexcept;

private:
    int descriptor = -1;
    Status openStatus = Status::cannotOpen;
    std::int64_t openedSize = 0;
};

// A RegularFile as a JUCE input stream, for the readers that take one (audio formats, pack
// containers). Its length is the size when the file was opened.
class RegularFileInputStream final : public juce::InputStream
{
public:
    explicit RegularFileInputStream (const juce::File& fileToRead);

    RegularFile::Status status() const noexcept { return file.status(); }
    bool openedOk() const noexcept { return file.isOpen(); }

    juce::int64 getTotalLength() override { return file.size(); }
    bool isExhausted() override { return position >= file.size(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    RegularFile file;
    juce::int64 position = 0;
};

// Lets a std::istream read a RegularFile; a read error shows as the stream's bad bit.
class RegularFileBuffer final : public std::streambuf
{
public:
    explicit RegularFileBuffer (RegularFile& fileToRead);

private:
    int_type underflow() override;

    RegularFile& file;
    std::vector<char> buffer;
};

} // namespace bopwell

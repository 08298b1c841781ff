#pragma once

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

private:
    int descriptor = -1;
    Status openStatus = Status::cannotOpen;
    std::int64_t openedSize = 0;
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

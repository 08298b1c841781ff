#include "core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace bopwell
{

RegularFile::RegularFile (const std::string& path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type is checked on what
    // was opened, not on the name, so nothing can be swapped in between.
    descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return;

    struct stat info
    {
    };
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        openStatus = Status::notRegular;
        return;
    }
    // Reads of a regular file do not block anyway, but say so plainly.
    if (const int flags = ::fcntl (descriptor, F_GETFL); flags < 0 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return;

    openedSize = static_cast<std::int64_t> (info.st_size);
    openStatus = Status::opened;
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

std::ptrdiff_t RegularFile::read (void* destination, std::size_t count) noexcept
{
    if (! isOpen())
        return -1;
    for (;;)
    {
        const auto got = ::read (descriptor, destination, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool RegularFile::seek (std::int64_t offset) noexcept
{
    return isOpen() && offset >= 0 && ::lseek (descriptor, static_cast<off_t> (offset), SEEK_SET) == static_cast<off_t> (offset);
}

RegularFileInputStream::RegularFileInputStream (const juce::File& fileToRead) : file (fileToRead.getFullPathName().toStdString()) {}

int RegularFileInputStream::read (void* destination, int maxBytes)
{
    // Readers take a short count for the end of the file, as JUCE's own file stream gives it.
    auto* next = static_cast<char*> (destination);
    int filled = 0;
    while (filled < maxBytes)
    {
        const auto got = file.read (next + filled, static_cast<std::size_t> (maxBytes - filled));
        if (got <= 0)
            break;
        filled += static_cast<int> (got);
    }
    position += filled;
    return filled;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (! file.seek (newPosition))
        return false;
    position = newPosition;
    return true;
}

RegularFileBuffer::RegularFileBuffer (RegularFile& fileToRead) : file (fileToRead), buffer (64 * 1024) {}

RegularFileBuffer::int_type RegularFileBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type (*gptr());
    const auto got = file.read (buffer.data(), buffer.size());
    // An exception out of underflow is how a streambuf tells its istream of a read error: the
    // istream catches it and sets its bad bit.
    if (got < 0)
        throw std::runtime_error ("read failed");
    if (got == 0)
        return traits_type::eof();
    setg (buffer.data(), buffer.data(), buffer.data() + got);
    return traits_type::to_int_type (*gptr());
}

} // namespace bopwell

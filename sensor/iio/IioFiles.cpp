/*
 * Implements IioFiles on the real file system under a root prefix. Each method joins the root to a
 * relative path, calls the POSIX function and reports errno values rather than throwing. read()
 * builds on readInto, trimming trailing newlines and NULs. openScans pairs the non-blocking device
 * descriptor with an eventfd in a DeviceScanReader, so that wake() from another thread can end a
 * wait(); the reader owns both descriptors and closes them.
 */
#include "sensor/iio/IioFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bopwell::iio
{

namespace
{
    // One sysfs page; read() allocates this much and then cuts the text to what came.
    constexpr std::size_t largestAttributeBytes = 4096;

    class DeviceScanReader final : public ScanReader
    {
    public:
        DeviceScanReader (int deviceFd, int wakeFd) noexcept : device (deviceFd), waker (wakeFd) {}

        ~DeviceScanReader() override
        {
            ::close (device);
            ::close (waker);
        }

        // A signal interrupting the poll counts as a timeout, so the caller just waits again. A
        // wake is checked before device data, and draining the eventfd counter makes it return
        // woken even when scans are waiting too.
        Wait wait (int timeoutMs) noexcept override
        {
            std::array<pollfd, 2> watched { { { device, POLLIN, 0 }, { waker, POLLIN, 0 } } };
            const int ready = ::poll (watched.data(), watched.size(), timeoutMs);
            if (ready < 0)
                return errno == EINTR ? Wait::timedOut : Wait::failed;
            if (ready == 0)
                return Wait::timedOut;
            if ((watched[1].revents & POLLIN) != 0)
            {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto drained = ::read (waker, &count, sizeof (count));
                return Wait::woken;
            }
            // POLLIN comes before POLLHUP, so bytes left in the FIFO after its writer closed are
            // still read.
            if ((watched[0].revents & POLLIN) != 0)
                return Wait::ready;
            if ((watched[0].revents & POLLHUP) != 0)
                return Wait::hungUp;
            return Wait::failed;
        }

        // EAGAIN and EINTR map to 0, as if nothing were waiting; other errors come back negated.
        long read (std::uint8_t* into, std::size_t capacity) noexcept override
        {
            const auto got = ::read (device, into, capacity);
            if (got >= 0)
                return static_cast<long> (got);
            return errno == EAGAIN || errno == EINTR ? 0 : -errno;
        }

        // Adds 1 to the eventfd counter; several wakes before one wait collapse into a single
        // woken.
        void wake() noexcept override
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (waker, &one, sizeof (one));
        }

    private:
        int device;
        int waker;
    };
} // namespace

RootedFiles::RootedFiles (std::string rootFolder) : root (std::move (rootFolder))
{
    // A trailing slash lets full() join by plain concatenation: root /tmp/x and path sys/bus give
    // /tmp/x/sys/bus. An empty root becomes /.
    if (root.empty() || root.back() != '/')
        root += '/';
}

std::string RootedFiles::full (const std::string& path) const { return root + path; }

// A failure returns the positive errno with empty text.
IioFiles::Text IioFiles::read (const std::string& path)
{
    std::string text (largestAttributeBytes, '\0');
    const auto got = readInto (path, text.data(), text.size());
    if (got < 0)
        return { static_cast<int> (-got), {} };
    text.resize (static_cast<std::size_t> (got));
    // 100\n becomes 100.
    while (! text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return { 0, std::move (text) };
}

// Builds the path in a stack buffer so nothing is allocated; root, path and terminator must fit in
// 4096 bytes, else ENAMETOOLONG. Makes a single read of at most capacity bytes.
long RootedFiles::readInto (const std::string& path, char* into, std::size_t capacity) noexcept
{
    char fullPath[4096];
    if (root.size() + path.size() + 1 > sizeof (fullPath))
        return -ENAMETOOLONG;
    std::copy (root.begin(), root.end(), fullPath);
    std::copy (path.begin(), path.end(), fullPath + root.size());
    fullPath[root.size() + path.size()] = '\0';

    const int fd = ::open (fullPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    const auto got = ::read (fd, into, capacity);
    // errno is saved before close can change it.
    const int error = got < 0 ? errno : 0;
    ::close (fd);
    return got < 0 ? -error : static_cast<long> (got);
}

int RootedFiles::write (const std::string& path, const std::string& text)
{
    // Never create: an attribute that is not there is not ours to invent.
    const int fd = ::open (full (path).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    const auto written = ::write (fd, text.data(), text.size());
    // A write that took fewer bytes than given is reported as EIO.
    const int error = written < 0 ? errno : (static_cast<std::size_t> (written) == text.size() ? 0 : EIO);
    ::close (fd);
    return error;
}

bool RootedFiles::exists (const std::string& path)
{
    struct stat info {};
    return ::stat (full (path).c_str(), &info) == 0;
}

std::vector<std::string> RootedFiles::list (const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir (full (folder).c_str());
    if (dir == nullptr)
        return names;
    while (const auto* entry = ::readdir (dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back (name);
    }
    ::closedir (dir);
    // Sorting compares byte by byte: iio:device10 comes before iio:device2.
    std::sort (names.begin(), names.end());
    return names;
}

// Resolves symlinks, then drops the last component; for the fake tree this gives the chip folder.
// The result is absolute and includes the root, unlike the relative paths the other methods take.
std::string RootedFiles::parentOf (const std::string& folder)
{
    char resolved[PATH_MAX];
    if (::realpath (full (folder).c_str(), resolved) == nullptr)
        return {};
    std::string path = resolved;
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? std::string() : path.substr (0, slash);
}

int RootedFiles::access (const std::string& path, int mode)
{
    return ::access (full (path).c_str(), mode) == 0 ? 0 : errno;
}

// When no eventfd can be made, the device descriptor is closed and the eventfd's errno is
// returned.
IioFiles::Opened RootedFiles::openScans (const std::string& path)
{
    const int device = ::open (full (path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0)
        return { errno, nullptr };
    const int waker = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (waker < 0)
    {
        const int error = errno;
        ::close (device);
        return { error, nullptr };
    }
    return { 0, std::make_unique<DeviceScanReader> (device, waker) };
}

} // namespace bopwell::iio

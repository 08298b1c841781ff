#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the IIO source needs of the file system: attribute files to read and write, folders to list
// and the character device to read scans from. Every path is relative to a root that stands for
// "/", so that tests and the fake device run against a tree of their own.
namespace bopwell::iio
{

inline constexpr const char* devicesFolder = "sys/bus/iio/devices";

// The character device of one IIO device, opened for non-blocking reads.
class ScanReader
{
public:
    virtual ~ScanReader() = default;

    enum class Wait
    {
        ready,    // bytes are waiting
        timedOut, // nothing came; the device may be gone without saying so
        woken,    // wake() was called
        hungUp,   // the writer went away (the fake device's FIFO)
        failed,
    };

    // Waits for scans, a wake-up or the timeout. Only the sensor thread calls it.
    virtual Wait wait (int timeoutMs) noexcept = 0;
    // Bytes read, 0 when none are waiting, or a negative errno.
    virtual long read (std::uint8_t* into, std::size_t capacity) noexcept = 0;
    // Makes a wait() return at once; callable from any thread.
    virtual void wake() noexcept = 0;
};

class IioFiles
{
public:
    virtual ~IioFiles() = default;

    struct Text
    {
        int error = 0; // errno when the file could not be read
        std::string text;
    };

    // An attribute's text, at most 4 KiB as sysfs gives, trailing newline dropped.
    Text read (const std::string& path);
    // The bytes of an attribute into a buffer of the caller's, without allocating (the polled
    // fallback reads on the sensor thread): the count read, or a negative errno.
    virtual long readInto (const std::string& path, char* into, std::size_t capacity) noexcept = 0;
    // 0, or the errno of the open or the write.
    virtual int write (const std::string& path, const std::string& text) = 0;
    virtual bool exists (const std::string& path) = 0;
    // The names in a folder, sorted; none when it cannot be listed.
    virtual std::vector<std::string> list (const std::string& folder) = 0;
    // The folder a device folder really sits in (sysfs links each device to its parent's folder),
    // so that sensors of one chip can be told apart from others; empty when unknown.
    virtual std::string parentOf (const std::string& folder) = 0;
    // 0 when the file may be opened with the access (R_OK, W_OK), else the errno.
    virtual int access (const std::string& path, int mode) = 0;

    struct Opened
    {
        int error = 0;
        std::unique_ptr<ScanReader> reader;
    };
    virtual Opened openScans (const std::string& path) = 0;
};

// The real file system under a root folder ("/" for the machine's own devices).
class RootedFiles final : public IioFiles
{
public:
    explicit RootedFiles (std::string rootFolder = "/");

    long readInto (const std::string& path, char* into, std::size_t capacity) noexcept override;
    int write (const std::string& path, const std::string& text) override;
    bool exists (const std::string& path) override;
    std::vector<std::string> list (const std::string& folder) override;
    std::string parentOf (const std::string& folder) override;
    int access (const std::string& path, int mode) override;
    Opened openScans (const std::string& path) override;

private:
    std::string full (const std::string& path) const;

    std::string root;
};

} // namespace bopwell::iio

#pragma once

#include "packs/PackFixtures.h"
#include "sensor/iio/FakeAccelerometer.h"
#include "sensor/iio/IioFiles.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bopwell::testing
{

// The real file system under a scratch root, with faults a real device may give injected by path:
// a write refused, the character device refused or gone mid-stream. Remembers the writes in order.
class FaultyFiles final : public iio::IioFiles
{
public:
    explicit FaultyFiles (const juce::File& root) : files (root.getFullPathName().toStdString()) {}

    // The write of any path ending so fails with the errno.
    void refuseWrite (const std::string& pathEnd, int error) { refusedWrites[pathEnd] = error; }
    void refuseOpen (int error) { openError = error; }
    // access() of any path ending so answers the errno, as for a file this user may not read.
    void refuseAccess (const std::string& pathEnd, int error) { refusedAccess[pathEnd] = error; }
    // Reads of the character device fail with the errno after that many bytes came through.
    void failReadsAfter (long bytes, int error)
    {
        const std::lock_guard lock (guard);
        readBudget = bytes;
        readError = error;
    }

    // "attribute=value" per write, the attribute named from its device folder down.
    std::vector<std::string> writes() const
    {
        const std::lock_guard lock (guard);
        return written;
    }

    long readInto (const std::string& path, char* into, std::size_t capacity) noexcept override
    {
        return files.readInto (path, into, capacity);
    }

    int write (const std::string& path, const std::string& text) override
    {
        for (const auto& [end, error] : refusedWrites)
            if (path.ends_with (end))
                return error;
        {
            const std::lock_guard lock (guard);
            const auto device = path.find ("iio:device");
            const auto below = path.find ('/', device);
            written.push_back ((below == std::string::npos ? path : path.substr (below + 1)) + "=" + text);
        }
        return files.write (path, text);
    }

    bool exists (const std::string& path) override { return files.exists (path); }
    std::vector<std::string> list (const std::string& folder) override { return files.list (folder); }
    std::string parentOf (const std::string& folder) override { return files.parentOf (folder); }
    int access (const std::string& path, int mode) override
    {
        for (const auto& [end, error] : refusedAccess)
            if (path.ends_with (end))
                return error;
        return files.access (path, mode);
    }

    Opened openScans (const std::string& path) override
    {
        if (openError != 0)
            return { openError, nullptr };
        auto opened = files.openScans (path);
        if (opened.reader != nullptr)
            opened.reader = std::make_unique<Reader> (*this, std::move (opened.reader));
        return opened;
    }

private:
    class Reader final : public iio::ScanReader
    {
    public:
        Reader (FaultyFiles& owner, std::unique_ptr<iio::ScanReader> real) : files (owner), inner (std::move (real)) {}
        Wait wait (int timeoutMs) noexcept override { return inner->wait (timeoutMs); }
        void wake() noexcept override { inner->wake(); }
        long read (std::uint8_t* into, std::size_t capacity) noexcept override
        {
            const std::lock_guard lock (files.guard);
            if (files.readBudget == 0)
                return -files.readError;
            if (files.readBudget > 0)
                capacity = std::min (capacity, static_cast<std::size_t> (files.readBudget));
            const auto got = inner->read (into, capacity);
            if (got > 0 && files.readBudget > 0)
                files.readBudget -= got;
            return got;
        }

    private:
        FaultyFiles& files;
        std::unique_ptr<iio::ScanReader> inner;
    };

    iio::RootedFiles files;
    std::map<std::string, int> refusedWrites;
    std::map<std::string, int> refusedAccess;
    int openError = 0;
    mutable std::mutex guard;
    long readBudget = -1; // no limit
    int readError = 0;
    std::vector<std::string> written;
};

// A file of the fake tree, for setting up what a driver would show.
inline void putAttribute (const juce::File& root, const std::string& relativePath, const std::string& text)
{
    const auto file = root.getChildFile (juce::String (relativePath));
    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::String (text) + "\n", false, false, "\n");
}

inline std::string attribute (const juce::File& root, const std::string& relativePath)
{
    return root.getChildFile (juce::String (relativePath)).loadFileAsString().trimEnd().toStdString();
}

} // namespace bopwell::testing

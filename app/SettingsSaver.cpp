#include "app/SettingsSaver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bopwell
{

namespace
{
    juce::String systemReason (int error) { return std::strerror (error); }

    // Writes the bytes (zeros: only their room matters) into a new file beside the settings and
    // through to the disk, then removes it: errno's reason, or "" when all of it landed.
    juce::String whyAWriteBesideFails (const juce::File& folder, std::size_t bytes)
    {
        auto pattern = folder.getChildFile (".Bopwell.settings.XXXXXX").getFullPathName().toStdString();
        const int fd = ::mkstemp (pattern.data());
        if (fd < 0)
            return systemReason (errno);

        int error = 0;
        const char zeros[4096] = {};
        for (auto left = bytes; left > 0 && error == 0;)
        {
            const auto written = ::write (fd, zeros, std::min (left, sizeof (zeros)));
            if (written < 0 && errno != EINTR)
                error = errno;
            else if (written > 0)
                left -= static_cast<std::size_t> (written);
        }
        if (error == 0 && ::fsync (fd) != 0)
            error = errno;
        if (::close (fd) != 0 && error == 0)
            error = errno;
        ::unlink (pattern.c_str());
        return error != 0 ? systemReason (error) : juce::String();
    }

    // A file where a folder on the way should be: making the folders would only say that
    // something exists there.
    bool aFileBlocksTheWay (juce::File folder)
    {
        while (! folder.exists() && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();
        return folder.exists() && ! folder.isDirectory();
    }
} // namespace

juce::String whySettingsCannotBeSaved (const juce::File& settingsFile, std::size_t bytes)
{
    if (settingsFile.isDirectory())
        return systemReason (EISDIR);
    const auto folder = settingsFile.getParentDirectory();
    if (aFileBlocksTheWay (folder))
        return systemReason (ENOTDIR);
    if (const auto made = folder.createDirectory(); made.failed())
        return made.getErrorMessage();
    return whyAWriteBesideFails (folder, bytes);
}

juce::String settingsNotSavedMessage (const juce::File& settingsFile, const juce::String& reason)
{
    return "Bopwell could not save its settings to " + settingsFile.getFullPathName() + ": " + reason;
}

SettingsSaver::SettingsSaver (juce::PropertiesFile& settingsToSave, Report reportFailure) :
    settings (settingsToSave), report (std::move (reportFailure))
{
    settings.addChangeListener (this);
}

SettingsSaver::~SettingsSaver() { settings.removeChangeListener (this); }

void SettingsSaver::checkPlace()
{
    if (const auto reason = whySettingsCannotBeSaved (settings.getFile(), 0); reason.isNotEmpty())
        failed (reason);
}

bool SettingsSaver::saveIfNeeded()
{
    stopTimer();
    if (settings.saveIfNeeded())
    {
        lastFailure.clear();
        return true;
    }
    // JUCE does not say why; a write of the same size beside the file does.
    const auto size = settings.createXml ("PROPERTIES")->toString().getNumBytesAsUTF8();
    const auto reason = whySettingsCannotBeSaved (settings.getFile(), size);
    failed (reason.isNotEmpty() ? reason : juce::String ("the file could not be replaced"));
    return false;
}

void SettingsSaver::changeListenerCallback (juce::ChangeBroadcaster*) { startTimer (settingsSaveDelayMs); }

void SettingsSaver::timerCallback() { saveIfNeeded(); }

void SettingsSaver::failed (const juce::String& reason)
{
    const auto alreadyReported = lastFailure.isNotEmpty();
    lastFailure = settingsNotSavedMessage (settings.getFile(), reason);
    if (! alreadyReported)
        report (lastFailure);
}

} // namespace bopwell

/*
 * These are the checks and file work shared by export and import. Each step returns an alert on
 * failure, or nullopt to go on. The processor is checked for readiness before its state is taken
 * or restored. An import reads the file with a size cap and matches its contents to its extension
 * before the processor sees any of it. A file that was written or imported becomes the starting
 * point for the next chooser.
 */
#include "app/SetupFiles.h"

#include "core/FileReplacement.h"
#include "core/RegularFile.h"
#include "processor/SensorMidiProcessor.h"
#include "state/SetupContainer.h"

namespace bopwell
{

namespace
{
    // The container format's own byte limit, so nothing larger than a container may hold is
    // exported or imported.
    constexpr auto setupFileLimit = static_cast<juce::int64> (setupcontainer::maxContainerBytes);

    SetupAlert unavailable (const char* message) { return { "Setup unavailable", message }; }
    SetupAlert exportFailed (const juce::String& message) { return { "Setup export failed", message }; }
    SetupAlert importFailed (const juce::String& message) { return { "Setup import failed", message }; }

    // A name already ending in .bopwellsetup is kept; otherwise the extension is replaced, so
    // "a.json" becomes "a.bopwellsetup".
    juce::File withSetupExtension (const juce::File& file)
    {
        return file.hasFileExtension (SetupFiles::extension) ? file : file.withFileExtension (SetupFiles::extension);
    }
} // namespace

juce::File SetupFiles::initialFile() const
{
    const auto last = settings.getValue (lastFileKey);
    // A stored value that is not an absolute path, including nothing stored, falls back to the
    // desktop file.
    const auto file = juce::File::isAbsolutePath (last)
                          ? juce::File (last)
                          : juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Bopwell Setup.bopwellsetup");
    return withSetupExtension (file);
}

std::optional<SetupAlert> SetupFiles::checkAvailable (const SensorMidiProcessor* processor)
{
    if (processor == nullptr)
        return unavailable ("Bopwell is not ready.");
    const auto status = processor->readStatus();
    if (status.sessionRunning)
        return unavailable ("Finish the current recording session before importing or exporting a setup.");
    if (status.packLoadBusy)
        return unavailable ("Finish or cancel the current sample-pack load before importing or exporting a setup.");
    return std::nullopt;
}

std::optional<SetupAlert> SetupFiles::takeExportBytes (SensorMidiProcessor& processor, juce::MemoryBlock& bytes)
{
    processor.getStateInformation (bytes);
    // An empty or oversized state is refused before any chooser opens, so an export never writes a
    // file that the import would refuse for its size.
    if (bytes.getSize() == 0 || static_cast<juce::int64> (bytes.getSize()) > setupFileLimit)
        return exportFailed ("Bopwell could not encode the current setup.");
    return std::nullopt;
}

std::optional<SetupAlert> SetupFiles::writeExport (const juce::File& chosen, const juce::MemoryBlock& bytes)
{
    const auto target = withSetupExtension (chosen);
    if (! replaceFileWith (target, bytes.getData(), bytes.getSize()))
        return exportFailed ("Bopwell could not safely write:\n" + target.getFullPathName() + "\n\nThe existing file was left unchanged.");
    settings.setValue (lastFileKey, target.getFullPathName());
    return std::nullopt;
}

bool SetupFiles::readSetupBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    // A FIFO, device or folder is refused unread, and never waited on.
    RegularFile source (file.getFullPathName().toStdString());
    if (! source.isOpen())
        return false;
    // One byte past the limit is enough to tell an oversized file.
    bytes.setSize (static_cast<size_t> (setupFileLimit + 1));
    size_t filled = 0;
    // The loop reads until the buffer is full or the file ends; short reads go on, a negative
    // return fails the whole read, and the buffer is then shrunk to what arrived.
    while (filled < bytes.getSize())
    {
        const auto got = source.read (static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += static_cast<size_t> (got);
    }
    bytes.setSize (filled);
    return true;
}

std::optional<SetupAlert> SetupFiles::readImport (const juce::File& file, juce::MemoryBlock& bytes)
{
    if (! file.existsAsFile())
        return importFailed ("The selected setup file no longer exists:\n" + file.getFullPathName());
    // The extension decides which contents are expected: a container for .bopwellsetup, anything
    // else for .json.
    const bool binaryName = file.hasFileExtension (extension);
    if (! binaryName && ! file.hasFileExtension (".json"))
        return importFailed ("Choose a .bopwellsetup file or a legacy .json setup.");

    if (! readSetupBytes (file, bytes))
        return importFailed ("Bopwell could not read the selected setup file:\n" + file.getFullPathName());

    if (bytes.getSize() == 0)
        return importFailed ("The selected setup file is empty.");
    if (static_cast<juce::int64> (bytes.getSize()) > setupFileLimit)
        return importFailed ("Bopwell setup files must be 1 MiB or smaller.");
    // This fails both ways: container bytes in a .json file, and other bytes in a .bopwellsetup
    // file.
    if (looksLikeSetupContainer (bytes.getData(), bytes.getSize()) != binaryName)
        return importFailed ("The setup contents do not match the file extension. Use .bopwellsetup for binary setups and .json only for "
                             "legacy JSON setups.");
    return std::nullopt;
}

std::optional<SetupAlert> SetupFiles::importFile (SensorMidiProcessor* processor, const juce::File& chosen)
{
    if (auto refusal = checkAvailable (processor))
        return refusal;

    juce::MemoryBlock bytes;
    if (auto failure = readImport (chosen, bytes))
        return failure;

    // setStateInformation takes an int size; the cap checked in readImport keeps this cast in
    // range.
    processor->setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    // This is reached only after every check passed, so a rejected file is not remembered; the
    // chosen name is stored as it is, with no extension added.
    settings.setValue (lastFileKey, chosen.getFullPathName());
    // A restore message is a warning after the state was applied, not a refusal.
    if (const auto message = processor->readTexts().restoreMessage; message.isNotEmpty())
        return SetupAlert { "Setup import warning", message };
    return std::nullopt;
}

} // namespace bopwell

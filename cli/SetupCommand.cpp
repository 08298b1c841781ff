/*
 * Runs the setup command, which decodes, exports or imports a setup file using an offline
 * ReplayRig's processor. It prints the outcome as a single-line JSON object with an ok field.
 * Decode turns the file's bytes into a StateRecord. Export applies any --volume, --cooldown,
 * --sensitivity, --choke and --pack options to a fresh processor and saves its state. Import loads
 * the file through SetupFiles, applies the pending restore and prints the state the processor then
 * holds. Usage and read errors go to err, other failures are printed as JSON on out, and
 * exportSetupFile and applySetupFile are also available to other commands.
 */
#include "cli/Commands.h"
#include "cli/PackChoice.h"
#include "processor/ReplayRig.h"

#include "app/SetupFiles.h"
#include "state/StateJson.h"

#include <ostream>

namespace bopwell::cli
{

namespace
{
    // Relative paths resolve against the current working directory; absolute ones are used as
    // given.
    juce::File fileArgument (const std::string& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
    }

    // The var takes reference-counted ownership of the object, so the callers' new objects are
    // freed with it; true asks JUCE for the JSON on one line.
    void printJson (std::ostream& out, juce::DynamicObject* object) { out << juce::JSON::toString (juce::var (object), true) << "\n"; }

    // Prints ok false, the title only when one is given, and the message, and returns exitFailure
    // so callers can return its result directly.
    int printFailure (std::ostream& out, const juce::String& message, const juce::String& title = {})
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("ok", false);
        if (title.isNotEmpty())
            object->setProperty ("title", title);
        object->setProperty ("message", message);
        printJson (out, object);
        return exitFailure;
    }

    // A read failure names the full path on err and leaves the caller to return failure.
    bool readSetupFile (const juce::File& file, juce::MemoryBlock& bytes, std::ostream& err)
    {
        if (SetupFiles::readSetupBytes (file, bytes))
            return true;
        err << "Could not read \"" << file.getFullPathName() << "\".\n";
        return false;
    }

    int runDecode (const std::string& path, std::ostream& out, std::ostream& err)
    {
        juce::MemoryBlock bytes;
        if (! readSetupFile (fileArgument (path), bytes, err))
            return exitFailure;

        ReplayRig offline;
        StateRecord record;
        // decodeState reports success with an empty string; any text is the error and goes out as
        // failure JSON.
        if (const auto error = offline.processor.decodeState (bytes.getData(), bytes.getSize(), record); error.isNotEmpty())
            return printFailure (out, error);

        auto* object = new juce::DynamicObject();
        object->setProperty ("ok", true);
        object->setProperty ("state", stateToJson (record));
        // The import notice is printed beside the decoded state, whether or not it is empty.
        object->setProperty ("importNotice", record.importNotice);
        printJson (out, object);
        return exitSuccess;
    }

    // The controls an export may set before the state is taken; unset ones keep a fresh setup's.
    struct ExportControls
    {
        std::optional<double> volume;
        std::optional<double> cooldown;
        std::optional<double> sensitivity;
        std::optional<bool> choke;
        std::optional<PackChoice> pack;
    };

    std::optional<UsageError> readOptionalNumber (const CliArgs& args, const char* name, double minimum, double maximum,
                                                  std::optional<double>& value)
    {
        double number = 0.0;
        auto problem = args.number (name, minimum, maximum, number);
        if (! problem && args.has (name))
            value = number;
        return problem;
    }

    std::optional<UsageError> readExportControls (const CliArgs& args, ExportControls& controls)
    {
        // All three numbers are read before any is checked, and the first problem in this order is
        // the one reported: volume 0 to 100, cooldown 0 to 150, sensitivity 0 to 100.
        for (auto problem : { readOptionalNumber (args, "volume", 0.0, 100.0, controls.volume),
                              readOptionalNumber (args, "cooldown", 0.0, 150.0, controls.cooldown),
                              readOptionalNumber (args, "sensitivity", 0.0, 100.0, controls.sensitivity) })
            if (problem)
                return problem;

        if (const auto choke = args.text ("choke"))
        {
            // Only the exact words on and off are accepted.
            if (*choke != "on" && *choke != "off")
                return UsageError { "--choke takes on or off, not \"" + *choke + "\"" };
            controls.choke = *choke == "on";
        }
        if (const auto pack = args.text ("pack"))
        {
            // The pack is made first so the parser can fill it; as the last control, its parse
            // result is returned as it stands.
            controls.pack.emplace();
            return parsePackChoice (*pack, *controls.pack);
        }
        return std::nullopt;
    }

    bool applyExportControls (const ExportControls& controls, SensorMidiProcessor& processor, std::ostream& err)
    {
        if (controls.volume)
            processor.setVolumePercent (*controls.volume);
        if (controls.cooldown)
            processor.setCooldownMs (*controls.cooldown);
        if (controls.sensitivity)
            processor.setSensitivityPercent (*controls.sensitivity);
        if (controls.choke)
            processor.setChoke (*controls.choke);
        // The pack is installed last, after the plain controls; the result is true when no pack
        // was asked for, and otherwise whether installPackChoice succeeded, which is given err for
        // its report.
        return ! controls.pack || installPackChoice (*controls.pack, processor, err);
    }

    int runExport (const std::string& path, const CliArgs& args, std::ostream& out, std::ostream& err)
    {
        ExportControls controls;
        // Options are checked before any rig is built.
        if (auto problem = readExportControls (args, controls))
            return reportUsageError ("setup", *problem, err);

        ReplayRig offline;
        if (! applyExportControls (controls, offline.processor, err))
            return exitFailure;

        const auto saved = exportSetupFile (offline.processor, path);
        // The alert may come from taking the state bytes or from writing the file; either is
        // printed with its title.
        if (saved.alert)
            return printFailure (out, saved.alert->message, saved.alert->title);

        auto* object = new juce::DynamicObject();
        object->setProperty ("ok", true);
        object->setProperty ("path", saved.path);
        object->setProperty ("bytes", static_cast<juce::int64> (saved.bytes));
        printJson (out, object);
        return exitSuccess;
    }

    int runImport (const std::string& path, std::ostream& out)
    {
        ReplayRig offline;
        auto& processor = offline.processor;
        juce::PropertySet settings;
        // A throwaway PropertySet keeps the import from reaching any stored settings.
        if (const auto alert = SetupFiles (settings).importFile (&processor, fileArgument (path)))
            return printFailure (out, alert->message, alert->title);

        // Applies the restore the import left pending, so captureState below reports the imported
        // setup.
        processor.applyPendingRestore();
        auto* object = new juce::DynamicObject();
        object->setProperty ("ok", true);
        object->setProperty ("state", stateToJson (processor.captureState()));
        const auto texts = processor.readTexts();
        object->setProperty ("packLabel", texts.packLabel);
        object->setProperty ("restoreMessage", texts.restoreMessage);
        printJson (out, object);
        return exitSuccess;
    }
} // namespace

int runSetup (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    const auto& words = args.positionals();
    // Exactly two positionals: the mode, then the one file.
    if (words.size() != 2 || (words[0] != "decode" && words[0] != "export" && words[0] != "import"))
        return reportUsageError ("setup", { "expects decode, export or import, and one file" }, err);
    const bool takesControls = words[0] == "export";
    // Control options belong to export only and are refused elsewhere rather than ignored.
    if (! takesControls)
        for (const char* option : { "volume", "cooldown", "sensitivity", "choke", "pack" })
            if (args.has (option))
                return reportUsageError ("setup", { "--" + std::string (option) + " belongs to setup export" }, err);

    if (words[0] == "decode")
        return runDecode (words[1], out, err);
    if (words[0] == "export")
        return runExport (words[1], args, out, err);
    return runImport (words[1], out);
}

// Stops at the first alert: taking the bytes, then writing them; only a success fills in the path
// and size.
SavedSetup exportSetupFile (SensorMidiProcessor& processor, const std::string& path)
{
    juce::PropertySet settings;
    SetupFiles files (settings);
    juce::MemoryBlock bytes;
    SavedSetup saved;
    saved.alert = SetupFiles::takeExportBytes (processor, bytes);
    if (! saved.alert)
        saved.alert = files.writeExport (fileArgument (path), bytes);
    if (! saved.alert)
    {
        // The path written is read back from the throwaway settings under lastFileKey.
        saved.path = settings.getValue (SetupFiles::lastFileKey);
        saved.bytes = bytes.getSize();
    }
    return saved;
}

bool applySetupFile (const std::string& path, SensorMidiProcessor& processor, std::ostream& err)
{
    juce::MemoryBlock bytes;
    if (! readSetupFile (fileArgument (path), bytes, err))
        return false;

    // A restore message present right after setting the state counts as a refusal, and the state
    // is not applied.
    processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    if (const auto refusal = processor.readTexts().restoreMessage; refusal.isNotEmpty())
    {
        err << refusal << "\n";
        return false;
    }
    processor.applyPendingRestore();
    // A message after applying is only a note, printed while the file still counts as applied.
    if (const auto note = processor.readTexts().restoreMessage; note.isNotEmpty())
        err << note << "\n";
    return true;
}

} // namespace bopwell::cli

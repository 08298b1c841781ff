/*
 * Tests SetupFiles directly, without a chooser. writeExport writes given bytes under the setup
 * extension and remembers the path, and initialFile derives where both choosers start. importFile
 * refuses bad files before handing good ones to the processor, and checkAvailable says whether the
 * processor can take part at all. The writing, importing and checking calls return an empty
 * optional on success and a SetupAlert otherwise, which the tests compare in full. A remembered
 * path in settings shows that a file was written or reached the processor.
 */
#include "app/SetupFiles.h"
#include "packs/PackFixtures.h"
#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bopwell;
using bopwell::testing::readBytes;
using bopwell::testing::writeBytes;

namespace
{

struct SetupRig
{
    juce::MemoryBlock exportBytes()
    {
        juce::MemoryBlock bytes;
        // An alert here would mean the processor refused the export, so any test built on these
        // bytes fails at this point first.
        EXPECT_FALSE (SetupFiles::takeExportBytes (processor, bytes).has_value());
        return bytes;
    }

    bopwell::testing::ScratchFolder scratch;
    juce::PropertySet settings;
    SetupFiles files { settings };
    test::ProcessorHarness harness;
    // Declared after harness, so the reference binds to a processor that already exists.
    SensorMidiProcessor& processor = harness.processor;
};

// Copies the characters without the terminating zero, so the block's size is the strlen of the
// text.
juce::MemoryBlock textBytes (const char* text) { return { text, std::strlen (text) }; }

} // namespace

TEST (SetupFiles, ExportWritesTheStateOfTheMomentUnderTheSetupExtension)
{
    SetupRig rig;
    rig.processor.setCooldownMs (70.0);
    const auto bytes = rig.exportBytes();
    rig.processor.setCooldownMs (10.0); // a change while the chooser is open is not exported

    EXPECT_FALSE (rig.files.writeExport (rig.scratch.file ("My Kit"), bytes).has_value());
    const auto written = rig.scratch.file ("My Kit.bopwellsetup");
    EXPECT_EQ (readBytes (written), bytes);
    EXPECT_EQ (rig.settings.getValue (SetupFiles::lastFileKey), written.getFullPathName());
    EXPECT_EQ (rig.files.initialFile(), written);

    // The import only queues the state; the cooldown reads 70 after applyPendingRestore, not
    // straight after the import.
    EXPECT_FALSE (rig.files.importFile (&rig.processor, written).has_value());
    rig.processor.applyPendingRestore();
    EXPECT_EQ (rig.processor.readStatus().cooldownMs, 70);
}

TEST (SetupFiles, AFailedExportLeavesTheExistingFileAlone)
{
    SetupRig rig;
    // A folder where the file should go: the temporary file is written, but cannot replace it.
    const auto target = rig.scratch.folder ("taken.bopwellsetup");
    writeBytes (target.getChildFile ("inside.txt"), textBytes ("keep me"));

    const auto alert = rig.files.writeExport (target, rig.exportBytes());
    ASSERT_TRUE (alert.has_value());
    EXPECT_EQ (*alert, (SetupAlert { "Setup export failed", "Bopwell could not safely write:\n" + target.getFullPathName()
                                                                + "\n\nThe existing file was left unchanged." }));
    EXPECT_EQ (readBytes (target.getChildFile ("inside.txt")), textBytes ("keep me"));
    // Only the folder remains in the scratch root, so the temporary file did not outlive the
    // failed replacement.
    EXPECT_EQ (rig.scratch.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (rig.settings.getValue (SetupFiles::lastFileKey), "");
}

TEST (SetupFiles, BothChoosersStartFromTheLastFileAsASetup)
{
    SetupRig rig;
    EXPECT_EQ (rig.files.initialFile(),
               juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Bopwell Setup.bopwellsetup"));
    rig.settings.setValue (SetupFiles::lastFileKey, "/home/someone/old setup.json");
    // The remembered .json path keeps its folder and name but takes the setup extension.
    EXPECT_EQ (rig.files.initialFile(), juce::File ("/home/someone/old setup.bopwellsetup"));
}

TEST (SetupFiles, ImportChecksTheFileBeforeTheProcessorSeesIt)
{
    SetupRig rig;
    const auto valid = rig.exportBytes();
    auto damaged = valid;
    static_cast<char*> (damaged.getData())[damaged.getSize() - 1] ^= 1;
    // Zero-filled to exactly the size limit behind the same eight leading bytes the command tests
    // use.
    juce::MemoryBlock exactlyOneMiB ("BWSETUP", 8);
    exactlyOneMiB.setSize (1'048'576, true);
    juce::MemoryBlock oneByteMore;
    oneByteMore.setSize (1'048'577, true);

    struct Case
    {
        const char* name;
        std::optional<juce::MemoryBlock> contents; // none: the file does not exist
        std::optional<SetupAlert> alert;
    };
    const auto mismatch = SetupAlert { "Setup import failed", "The setup contents do not match the file extension. Use .bopwellsetup for "
                                                              "binary setups and .json only for legacy JSON setups." };
    // The cases show the order of the checks. Existence comes first, then the extension: setup.txt
    // holds valid bytes yet is refused for its name. Emptiness and size come next: huge.json is
    // all zeros yet gets the size message, not a mismatch. Then come whether the contents fit the
    // extension, and last the container's own checks, which are reported as warnings.
    const std::vector<Case> cases {
        { "valid.bopwellsetup", valid, std::nullopt },
        { "VALID.BOPWELLSETUP", valid, std::nullopt },
        { "legacy.json", textBytes (R"({"thresholdK":3,"inputMax":0.1,"choke":true,"curve":[2,0,0,1,1,0.5]})"), std::nullopt },
        { "gone.bopwellsetup", std::nullopt, SetupAlert { "Setup import failed", "The selected setup file no longer exists:\n" } },
        { "setup.txt", valid, SetupAlert { "Setup import failed", "Choose a .bopwellsetup file or a legacy .json setup." } },
        { "empty.json", juce::MemoryBlock(), SetupAlert { "Setup import failed", "The selected setup file is empty." } },
        { "huge.json", oneByteMore, SetupAlert { "Setup import failed", "Bopwell setup files must be 1 MiB or smaller." } },
        { "binary.json", valid, mismatch },
        { "text.bopwellsetup", textBytes ("{}"), mismatch },
        { "damaged.bopwellsetup", damaged, SetupAlert { "Setup import warning", "Bopwell setup integrity check failed." } },
        // The size checks pass; the container's own checks then refuse it.
        { "large.bopwellsetup", exactlyOneMiB, SetupAlert { "Setup import warning", "Unsupported Bopwell setup container version." } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = rig.scratch.file (c.name);
        if (c.contents)
            writeBytes (file, *c.contents);
        // Cleared for each case, so the remembered-path check below sees only this import.
        rig.settings.clear();

        auto expected = c.alert;
        // Messages ending in a newline are completed with the file's path, as importFile reports
        // it.
        if (expected && expected->message.endsWith ("\n"))
            expected->message << file.getFullPathName();
        EXPECT_EQ (rig.files.importFile (&rig.processor, file), expected);
        // A warning comes from the processor's own checks, so the file reached it and its path is
        // remembered just as on success. Failures remember nothing.
        const bool reachedProcessor = ! c.alert || c.alert->title == "Setup import warning";
        EXPECT_EQ (rig.settings.getValue (SetupFiles::lastFileKey), reachedProcessor ? file.getFullPathName() : juce::String());
    }
}

TEST (SetupFiles, ImportRefusesWhatIsNotARegularFileWithoutWaitingOnIt)
{
    SetupRig rig;
    const auto fifo = rig.scratch.file ("fifo.bopwellsetup");
    // Opening a FIFO with no writer for reading blocks, and a link to /dev/zero has no end. Both
    // are refused as unreadable rather than waited on.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = rig.scratch.file ("zero.json");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, false));

    for (const auto& file : { fifo, device })
        EXPECT_EQ (rig.files.importFile (&rig.processor, file),
                   (SetupAlert { "Setup import failed", "Bopwell could not read the selected setup file:\n" + file.getFullPathName() }));
    EXPECT_EQ (rig.settings.getValue (SetupFiles::lastFileKey), juce::String());
}

TEST (SetupFiles, NothingMovesWhileTheProcessorIsBusy)
{
    SetupRig rig;
    const auto notReady = SetupAlert { "Setup unavailable", "Bopwell is not ready." };
    // A null processor is not ready, both for checkAvailable and for importFile.
    EXPECT_EQ (SetupFiles::checkAvailable (nullptr), notReady);
    EXPECT_EQ (rig.files.importFile (nullptr, rig.scratch.file ("any.bopwellsetup")), notReady);
    EXPECT_FALSE (SetupFiles::checkAvailable (&rig.processor).has_value());

    SensorMidiProcessorTestAccess::packLoadBusy (rig.processor).store (true);
    const auto file = writeBytes (rig.scratch.file ("setup.bopwellsetup"), rig.exportBytes());
    EXPECT_EQ (
        rig.files.importFile (&rig.processor, file),
        (SetupAlert { "Setup unavailable", "Finish or cancel the current sample-pack load before importing or exporting a setup." }));
    SensorMidiProcessorTestAccess::packLoadBusy (rig.processor).store (false);

    DeskModel desk;
    rig.harness.feed (desk, 1);
    ASSERT_TRUE (rig.processor.startFreeRunSession (rig.scratch.file ("session.csv"), "quiet"));
    // While a recording session runs, checkAvailable refuses with its own message, and the session
    // is stopped afterwards.
    EXPECT_EQ (SetupFiles::checkAvailable (&rig.processor),
               (SetupAlert { "Setup unavailable", "Finish the current recording session before importing or exporting a setup." }));
    rig.processor.stopSession();
}

/*
 * Drives the window's setup commands through a rig that stands in for the file chooser and the
 * alert box. beginExport and beginImport first check that a processor is there and free, then open
 * a chooser request, which the test answers later through choose. Export writes the state from the
 * moment the command began and remembers the file. Import checks the processor again when its
 * chooser returns. Alerts are recorded so that the tests can compare exact titles and messages.
 */
#include "app/SetupCommands.h"

#include "packs/PackFixtures.h"
#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace bopwell;
using bopwell::testing::readBytes;
using bopwell::testing::writeBytes;

namespace
{
// The window's setup commands with a chooser the test answers and the alerts recorded.
struct CommandsRig
{
    CommandsRig()
    {
        // The processor getter returns null while attached is false, which the commands report as
        // not ready.
        commands = std::make_unique<SetupCommands> (
            settings, [this] { return attached ? &harness.processor : nullptr; },
            [this] (const SetupChooserRequest& request, std::function<void (const juce::File&)> onChosen)
            {
                requests.push_back (request);
                // A new request replaces any callback that has not been answered.
                pendingChoice = std::move (onChosen);
            },
            [this] (const SetupAlert& alert) { alerts.push_back (alert); });
    }

    void choose (const juce::File& file)
    {
        ASSERT_TRUE (pendingChoice != nullptr) << "no chooser is open";
        // std::exchange clears pendingChoice before the callback runs, so each callback runs once
        // and a second choose without a new request fails the assertion.
        std::exchange (pendingChoice, nullptr) (file);
    }

    juce::MemoryBlock exportedBytes()
    {
        juce::MemoryBlock bytes;
        SetupFiles::takeExportBytes (harness.processor, bytes);
        return bytes;
    }

    bopwell::testing::ScratchFolder scratch;
    juce::PropertySet settings;
    test::ProcessorHarness harness;
    bool attached = true;
    std::vector<SetupChooserRequest> requests;
    std::function<void (const juce::File&)> pendingChoice;
    std::vector<SetupAlert> alerts;
    // Declared last so it is destroyed first, before the settings, harness and vectors its
    // callbacks refer to.
    std::unique_ptr<SetupCommands> commands;
};

const SetupAlert packLoading { "Setup unavailable",
                               "Finish or cancel the current sample-pack load before importing or exporting a setup." };
} // namespace

TEST (SetupCommands, ExportOpensItsChooserAndGivesATypedNameTheSetupExtension)
{
    CommandsRig rig;
    rig.harness.processor.setCooldownMs (70.0);
    rig.commands->beginExport();
    ASSERT_EQ (rig.requests.size(), 1u);
    EXPECT_EQ (rig.requests[0].title, "Export Bopwell setup");
    EXPECT_EQ (rig.requests[0].patterns, "*.bopwellsetup");
    EXPECT_TRUE (rig.requests[0].saving);
    EXPECT_EQ (rig.requests[0].initialFile,
               juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Bopwell Setup.bopwellsetup"));

    // Taken after beginExport but before the cooldown changes to 10, so the written file must hold
    // the state at the moment the export began.
    const auto expected = rig.exportedBytes();
    rig.harness.processor.setCooldownMs (10.0); // while the chooser is open
    // The typed name has no extension; .bopwellsetup is appended, giving My Kit.bopwellsetup.
    rig.choose (rig.scratch.file ("My Kit"));
    const auto written = rig.scratch.file ("My Kit.bopwellsetup");
    EXPECT_EQ (readBytes (written), expected);
    EXPECT_EQ (rig.settings.getValue ("lastBopwellSetupFile"), written.getFullPathName());
    EXPECT_TRUE (rig.alerts.empty());

    rig.commands->beginImport();
    ASSERT_EQ (rig.requests.size(), 2u);
    EXPECT_EQ (rig.requests[1].title, "Import Bopwell setup");
    EXPECT_EQ (rig.requests[1].patterns, "*.bopwellsetup;*.json");
    EXPECT_FALSE (rig.requests[1].saving);
    // The import chooser starts at the file just exported, which was remembered under
    // lastBopwellSetupFile.
    EXPECT_EQ (rig.requests[1].initialFile, written);
}

TEST (SetupCommands, NoChooserOpensWhileSetupsAreUnavailable)
{
    CommandsRig rig;
    rig.attached = false;
    rig.commands->beginExport();
    rig.commands->beginImport();
    // With no processor, both commands show the same not-ready alert and open no chooser.
    EXPECT_EQ (rig.alerts, (std::vector<SetupAlert> (2, { "Setup unavailable", "Bopwell is not ready." })));

    rig.attached = true;
    rig.alerts.clear();
    // A pack load in progress blocks both commands with the packLoading alert, and again no
    // chooser opens.
    SensorMidiProcessorTestAccess::packLoadBusy (rig.harness.processor).store (true);
    rig.commands->beginExport();
    rig.commands->beginImport();
    EXPECT_EQ (rig.alerts, (std::vector<SetupAlert> (2, packLoading)));
    EXPECT_TRUE (rig.requests.empty());
    SensorMidiProcessorTestAccess::packLoadBusy (rig.harness.processor).store (false);
}

TEST (SetupCommands, AnImportChecksAgainWhenItsChooserReturns)
{
    CommandsRig rig;
    const auto file = writeBytes (rig.scratch.file ("kit.bopwellsetup"), rig.exportedBytes());
    rig.commands->beginImport();
    // The pack load begins after beginImport passed its check, so only the check on return can
    // catch it. Nothing is imported and no file is remembered.
    SensorMidiProcessorTestAccess::packLoadBusy (rig.harness.processor).store (true); // started while choosing
    rig.choose (file);
    EXPECT_EQ (rig.alerts, std::vector<SetupAlert> { packLoading });
    EXPECT_EQ (rig.settings.getValue ("lastBopwellSetupFile"), "");
    SensorMidiProcessorTestAccess::packLoadBusy (rig.harness.processor).store (false);
}

TEST (SetupCommands, EveryImportThatStopsShowsOneAlert)
{
    CommandsRig rig;
    auto damaged = rig.exportedBytes();
    // Flips the lowest bit of the last byte, so the size and extension checks still pass and only
    // the integrity check fails.
    static_cast<char*> (damaged.getData())[damaged.getSize() - 1] ^= 1;
    // Eight bytes: the seven letters and the string's terminating zero. setSize with true
    // zero-fills the rest up to exactly 1 048 576 bytes.
    juce::MemoryBlock oneMiB ("BWSETUP", 8);
    oneMiB.setSize (1'048'576, true);
    juce::MemoryBlock oneByteMore;
    oneByteMore.setSize (1'048'577, true);
    const auto mismatch = SetupAlert { "Setup import failed", "The setup contents do not match the file extension. Use .bopwellsetup for "
                                                              "binary setups and .json only for legacy JSON setups." };
    struct Case
    {
        const char* name;
        juce::MemoryBlock contents;
        SetupAlert alert;
    };
    // Exactly 1 048 576 bytes passes the size limit and reaches the container, which refuses its
    // version. One byte more is refused for its size, before its all-zero contents are compared
    // with the extension.
    const Case cases[] {
        { "binary.json", rig.exportedBytes(), mismatch },
        { "text.bopwellsetup", juce::MemoryBlock ("{}", 2), mismatch },
        { "exactly.bopwellsetup", oneMiB, { "Setup import warning", "Unsupported Bopwell setup container version." } },
        { "over.bopwellsetup", oneByteMore, { "Setup import failed", "Bopwell setup files must be 1 MiB or smaller." } },
        { "damaged.bopwellsetup", damaged, { "Setup import warning", "Bopwell setup integrity check failed." } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.alerts.clear();
        rig.commands->beginImport();
        rig.choose (writeBytes (rig.scratch.file (c.name), c.contents));
        EXPECT_EQ (rig.alerts, std::vector<SetupAlert> { c.alert });
    }
}

TEST (SetupCommands, AChooserClosedWithoutAFileOrAfterTheWindowWentDoesNothing)
{
    CommandsRig rig;
    rig.commands->beginImport();
    // An empty File means the chooser was closed without a choice: no alert and no import.
    rig.choose (juce::File());
    rig.commands->beginExport();
    auto lateChoice = std::exchange (rig.pendingChoice, nullptr);
    // Destroying the commands while the export chooser is open stands for the window closing. The
    // late callback must then neither write the file nor raise an alert.
    rig.commands = nullptr;
    lateChoice (rig.scratch.file ("late.bopwellsetup"));
    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_FALSE (rig.scratch.file ("late.bopwellsetup").exists());
}

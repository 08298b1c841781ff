/*
 * Tests the editor's sample-pack drop box: choosing a built-in pack from its menu, loading a
 * custom pack from a single dropped file, and refusing a load or choice while one cannot be taken.
 * The fixture builds the editor without a virtual desk. It sets the processor's pack-load busy
 * flag directly to hold the box in its loading state. Tests wait with eventually until the busy
 * flag clears, then tick once so the editor shows the outcome.
 */
#include "ui/SensorMidiEditor.h"

#include "packs/BuiltInPacks.h"
#include "packs/PackFixtures.h"
#include "support/Eventually.h"
#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"
#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bopwell;
namespace fixtures = bopwell::testing;

namespace
{
// Full path names in the form the drop callback receives.
juce::StringArray pathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}

// The editor fixture without a virtual desk, its drop box at hand.
struct PackEditor : EditorFixture
{
    PackEditor()
    {
        // No desk is needed; the box works without sensor data.
        makeEditor (nullptr);
        tick();
    }

    bopwellui::SampleDropBox& box() { return control<bopwellui::SampleDropBox> ("samplePackControl"); }

    // Runs the status loop until the custom load under way has ended.
    void tickUntilLoaded()
    {
        // Polls until the load ends, then ticks once so the box and the status text show the
        // result.
        ASSERT_TRUE (test::eventually ([this] { return ! h.processor.readStatus().packLoadBusy; }));
        tick();
    }

    std::atomic<bool>& loadBusy() { return SensorMidiProcessorTestAccess::packLoadBusy (h.processor); }

    fixtures::ScratchFolder scratch;
};
} // namespace

TEST_F (PackEditor, ABuiltInPackChosenFromTheMenuIsNamedAtOnceAndOutdatesOldMessages)
{
    // Two dropped files leave a refusal message, and the malformed state leaves a restore message;
    // choosing a pack must clear both.
    box().filesDropped (pathsOf ({ juce::File ("/a.wav"), juce::File ("/b.wav") }), 5, 5);
    h.processor.setStateInformation ("[1]", 3);
    h.processor.applyPendingRestore();
    ASSERT_EQ (h.processor.readTexts().restoreMessage, "State is not a JSON object");
    const auto revisionBefore = h.processor.readStatus().stateRevision;

    box().onPackChosen (7);
    EXPECT_EQ (box().getTitle(), "Sample Pack: Whiplash");
    EXPECT_EQ (box().packName(), "Whiplash");
    EXPECT_EQ (box().currentBuiltInPack(), 7);
    EXPECT_EQ (h.processor.readTexts().builtInPack, 7);
    EXPECT_TRUE (editor->transientStatusText().isEmpty());
    EXPECT_TRUE (h.processor.readTexts().restoreMessage.isEmpty());
    // A changed revision marks a new state to be saved.
    EXPECT_NE (h.processor.readStatus().stateRevision, revisionBefore) << "a new state, for the app to save";
}

TEST_F (PackEditor, NoBuiltInPackIsTakenWhileACustomLoadRunsOrASessionRecords)
{
    loadBusy().store (true);
    // With a custom load busy, the choice is ignored and the default pack stays.
    box().onPackChosen (1);
    EXPECT_EQ (box().packName(), "Chocolate");
    loadBusy().store (false);

    // A running session also blocks the choice, and the stored built-in pack stays 0.
    ASSERT_TRUE (h.processor.startFreeRunSession (scratch.file ("session.csv"), "single"));
    box().onPackChosen (1);
    EXPECT_EQ (box().packName(), "Chocolate");
    EXPECT_EQ (h.processor.readTexts().builtInPack, 0);
    h.processor.stopSession();
}

TEST_F (PackEditor, SeveralFilesAtOnceAreRefusedAndStartNothing)
{
    const auto wav = fixtures::writeAudioFile (scratch.file ("kick.wav"), fixtures::testClip (1, 480), 48000.0);
    const auto folder = scratch.folder ("kit");
    // Two entries are refused whether they are a file and a folder or two samples, and no load
    // starts.
    for (const auto& files : { pathsOf ({ wav, folder }), pathsOf ({ wav, wav.getSiblingFile ("snare.wav") }) })
    {
        box().filesDropped (files, 5, 5);
        EXPECT_EQ (editor->transientStatusText(), "Choose exactly one audio sample, sample folder, or .bopwellpack file.");
        EXPECT_FALSE (h.processor.readStatus().packLoadBusy);
    }
    tick();
    EXPECT_EQ (box().packName(), "Chocolate");
}

TEST_F (PackEditor, OneDroppedSampleLoadsAndBecomesTheCustomPack)
{
    const auto wav = fixtures::writeAudioFile (scratch.file ("kick.wav"), fixtures::testClip (1, 480), 48000.0);
    box().filesDropped (pathsOf ({ wav }), 5, 5);
    // The load runs in the background, so a loading message shows first.
    EXPECT_EQ (editor->transientStatusText(), "Loading sample pack...");
    tickUntilLoaded();
    // A custom pack takes the file's name without its extension, and -1 marks that no built-in
    // pack is in use.
    EXPECT_EQ (box().packName(), "kick");
    EXPECT_EQ (box().getTitle(), "Sample Pack: kick");
    EXPECT_EQ (box().currentBuiltInPack(), -1);
    EXPECT_TRUE (editor->transientStatusText().isEmpty());

    box().onPackChosen (1); // and back to a built-in pack
    EXPECT_EQ (box().packName(), "Wax");
}

TEST_F (PackEditor, AFileThatCannotLoadLeavesTheLoadersMessage)
{
    const struct
    {
        const char* what;
        bool anotherLoadRuns;
        const char* message;
    } cases[] = {
        { "a text file", false, "Choose one supported audio sample, folder, or .bopwellpack file." },
        { "another load runs", true, "Another sample pack is already loading." },
    };
    const auto text = fixtures::writeBytes (scratch.file ("notes.txt"), juce::MemoryBlock ("hello", 5));
    for (const auto& c : cases)
    {
        // With the busy flag set, the drop is refused with the another-load message instead of
        // being read.
        if (c.anotherLoadRuns)
            loadBusy().store (true);
        box().filesDropped (pathsOf ({ text }), 5, 5);
        if (c.anotherLoadRuns)
            loadBusy().store (false); // the stand-in ends; a real load ends by itself
        tickUntilLoaded();
        EXPECT_EQ (editor->transientStatusText(), c.message) << c.what;
        // A failed or refused load keeps the earlier pack in the title.
        EXPECT_EQ (box().getTitle(), "Sample Pack: Chocolate") << c.what;
    }
}

TEST_F (PackEditor, PressingTheBoxDuringALoadCancelsIt)
{
    loadBusy().store (true);
    tick();
    // Pressing the box while a load runs asks for a cancel instead of opening the menu.
    box().press();
    EXPECT_TRUE (SensorMidiProcessorTestAccess::packLoadCancelRequested (h.processor));
    EXPECT_EQ (editor->transientStatusText(), "Cancelling sample pack load...");
    EXPECT_EQ (box().openMenu(), nullptr);
    loadBusy().store (false);
}

TEST_F (PackEditor, ShiftSpaceDoesNotOpenTheMenu)
{
    // Shift+Space is not taken as a press, so it returns false and opens nothing.
    EXPECT_FALSE (box().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (box().openMenu(), nullptr);
}

TEST_F (PackEditor, OnScreenEachBuiltInPackCanBeChosenFromTheMenu)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    editor->addToDesktop (0);
    const auto names = samplepack::getBuiltInPackDisplayNames();
    // The packs are tried from last to first, reopening the menu each time.
    for (int i = names.size(); --i >= 0;)
    {
        box().press();
        auto* menu = box().openMenu();
        ASSERT_NE (menu, nullptr);
        menu->getRow (static_cast<size_t> (i) + 3)->triggerClick(); // below the load row, the line and "Factory"
        // The choice lands after the click's posted message runs, so the test waits on the message
        // thread.
        ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return box().currentBuiltInPack() == i; })) << names[i];
        EXPECT_EQ (box().getTitle(), "Sample Pack: " + names[i]);
    }
    editor->removeFromDesktop();
}

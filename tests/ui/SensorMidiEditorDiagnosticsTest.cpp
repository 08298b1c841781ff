/*
 * Tests the editor's diagnostics panel: the Ctrl+Shift+D shortcut and the advanced key that show
 * and hide it, and the hit and residual readout formats. It also covers session recording to a
 * chosen CSV file and export of the last strike capture. The fixture replaces the save-file
 * chooser with one that records each request and its callback. A test can then check the offered
 * title, file name and pattern, and answer with a scratch file, or with an empty File to cancel.
 * Strikes come from a virtual desk with one tap half a second in, fed far enough for the capture
 * to complete.
 */
#include "ui/SensorMidiEditor.h"

#include "diagnostics/SessionScript.h"
#include "packs/PackFixtures.h"
#include "ui/DiagnosticsRules.h"
#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace bopwell;

namespace
{
// Ctrl and Shift exactly; an uppercase 'D' and a lowercase 'd' both toggle.
const juce::KeyPress diagnosticsKey { 'D', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 };

// Controls that exist only while the panel is shown.
const char* const panelIds[] { "exportCsvButton", "recordSessionButton", "scenarioBox", "residualReadout" };

// A tap the strike capture triggers on, half a second into the desk's stream.
DeskModel tappedDesk (double strengthG = DeskTap::ordinaryStrengthG)
{
    DeskModel desk;
    desk.addTap ({ 0.5, strengthG });
    return desk;
}

constexpr int samplesThroughTheCapture = 1200; // 1.5 s at 800 Hz

// The editor with its save choosers answered by the test.
struct DiagnosticsEditor : EditorFixture
{
    // One chooser request and the callback that answers it.
    struct Asked
    {
        bopwellui::SaveFileRequest request;
        std::function<void (const juce::File&)> answer;
    };

    DiagnosticsEditor()
    {
        editor->setSaveFileChooser (
            [this] (const bopwellui::SaveFileRequest& request, std::function<void (const juce::File&)> answer) {
                asked.push_back ({ request, std::move (answer) });
            });
    }

    juce::String text (const char* id) { return control<juce::Label> (id).getText(); }
    juce::String buttonText (const char* id) { return control<juce::Button> (id).getButtonText(); }

    // The one chooser opened so far, answered with the file.
    void answer (const juce::File& file)
    {
        ASSERT_EQ (asked.size(), 1u);
        asked.front().answer (file);
    }

    std::vector<Asked> asked;
    // Files for answers are made here, so a test can count what a run left behind.
    bopwell::testing::ScratchFolder scratch;
};
} // namespace

TEST (DiagnosticsShortcut, OnlyCtrlShiftDToggles)
{
    struct Case
    {
        juce::KeyPress key;
        bool toggles;
    };
    // An extra Alt, a missing modifier or another key each leave the panel alone.
    const Case cases[] {
        { diagnosticsKey, true },
        { juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), true },
        { juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress ('d', juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress ('d', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, 0),
          false },
        { juce::KeyPress ('7'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bopwellui::isDiagnosticsShortcut (c.key), c.toggles) << c.key.getTextDescription();
}

TEST (DiagnosticsReadouts, HitAndResidualLines)
{
    ProcessorStatus status;
    status.hitsAccepted = 12;
    status.lastHitStrength = 0.020004;
    status.lastHitInput = 0.25005;
    status.lastHitLevel = 0.5;
    status.residualLevel = 0.000123456;
    status.detectionThreshold = 0.0051;
    // Strength shows four decimals with a g, and input and output show three. So 0.020004 reads
    // 0.0200, and 0.25005 and 0.5 read 0.250 and 0.500.
    EXPECT_EQ (bopwellui::diagnosticHitsReadout (status), "hits 12      last 0.0200 g  ->  in 0.250  ->  out 0.500");
    // Residual and threshold both show five decimals: 0.000123456 reads 0.00012 and 0.0051 reads
    // 0.00510.
    EXPECT_EQ (bopwellui::residualReadout (status), "residual 0.00012   thr 0.00510");
    status.hitsDropped = 2;
    // With the default dropped count no field shows; at 2 a dropped field is appended.
    EXPECT_EQ (bopwellui::residualReadout (status), "residual 0.00012   thr 0.00510   dropped 2");
}

TEST_F (DiagnosticsEditor, TheShortcutShowsThePanelAndTheAdvancedKeyAndHidesBoth)
{
    tick();
    // With the panel hidden, the hits readout holds only the short count.
    EXPECT_EQ (text ("hitsReadout"), "Hits: 0");

    EXPECT_TRUE (editor->keyPressed (diagnosticsKey));
    tick();
    EXPECT_TRUE (editor->isDiagnosticsVisible());
    for (const auto* id : panelIds)
        EXPECT_TRUE (control (id).isVisible()) << id;
    EXPECT_TRUE (control ("advancedButton").isVisible());
    // Shown, the same readout switches to the long form with the last hit's strength, input and
    // output.
    EXPECT_EQ (text ("hitsReadout"), "hits 0      last 0.0000 g  ->  in 0.000  ->  out 0.000");
    EXPECT_TRUE (text ("residualReadout").startsWith ("residual "));
    EXPECT_TRUE (text ("statusReadout").contains ("   res ")) << text ("statusReadout");
    for (const auto* readout : { "statusReadout", "hitsReadout", "residualReadout" })
    {
        EXPECT_TRUE (control (readout).isVisible()) << readout;
        // Non-empty bounds show that each readout was laid out as well as made visible.
        EXPECT_FALSE (control (readout).getBounds().isEmpty()) << readout;
    }

    EXPECT_TRUE (editor->keyPressed (diagnosticsKey));
    tick();
    for (const auto* id : panelIds)
        EXPECT_FALSE (control (id).isVisible()) << id;
    EXPECT_FALSE (control ("advancedButton").isVisible());
    EXPECT_EQ (text ("hitsReadout"), "Hits: 0");
    EXPECT_FALSE (text ("statusReadout").contains ("res"));
    // Hiding the panel returns the short text and hides the hits readout itself.
    EXPECT_FALSE (control ("hitsReadout").isVisible());
}

TEST_F (DiagnosticsEditor, TheAdvancedKeyTogglesThePanelAndStaysToBringItBack)
{
    editor->keyPressed (diagnosticsKey);
    auto& advanced = control<juce::Button> ("advancedButton");
    // Opening the panel by shortcut also turns the advanced key on.
    EXPECT_TRUE (advanced.getToggleState());

    advanced.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_FALSE (editor->isDiagnosticsVisible());
    EXPECT_FALSE (control ("exportCsvButton").isVisible());
    // The key stays visible after hiding the panel, so the panel can be brought back without the
    // shortcut.
    EXPECT_TRUE (advanced.isVisible());
    EXPECT_FALSE (advanced.getToggleState());

    advanced.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (editor->isDiagnosticsVisible());
    EXPECT_TRUE (control ("exportCsvButton").isVisible());
}

TEST_F (DiagnosticsEditor, TheSessionChooserOffersAFileNamedForTheScriptOrTheScenario)
{
    struct Case
    {
        int itemId;
        const char* fileName;
    };
    // Item 1 offers plain session.csv; each scenario item adds its name after an underscore.
    const Case cases[] { { 1, "session.csv" }, { 2, "session_single.csv" }, { 9, "session_typing.csv" }, { 14, "session_long-run.csv" } };
    for (const auto& c : cases)
    {
        asked.clear();
        // dontSendNotification changes the selection without running the box's change callback.
        control<juce::ComboBox> ("scenarioBox").setSelectedId (c.itemId, juce::dontSendNotification);
        // With no session running, this opens the chooser.
        editor->startSession();
        ASSERT_EQ (asked.size(), 1u) << c.fileName;
        EXPECT_EQ (asked.front().request.title, "Save session recording");
        EXPECT_EQ (asked.front().request.initialFile,
                   juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (c.fileName));
        EXPECT_EQ (asked.front().request.patterns, "*.csv");
    }
}

TEST_F (DiagnosticsEditor, AChosenFileRecordsTheSessionUntilTheKeyStopsIt)
{
    struct Case
    {
        int itemId;
        const char* scenarioLine; // nullptr: the script's header has none
        const char* footerEnd;
        int statusAfterStop;
    };
    const Case cases[] {
        { 1, nullptr, ",completed,0,lastPhase,-1,", SessionStatus::stoppedByUser },
        { 9, "# scenario,typing", ",completed,1,lastPhase,0,", SessionStatus::finished },
    };
    editor->keyPressed (diagnosticsKey);
    for (const auto& c : cases)
    {
        asked.clear();
        tick();
        EXPECT_EQ (buttonText ("recordSessionButton"), "Session");
        // Leaves a transient message, so the later check shows that a successful start clears it.
        editor->exportCapture(); // leaves a message the start replaces
        control<juce::ComboBox> ("scenarioBox").setSelectedId (c.itemId, juce::dontSendNotification);
        control<juce::Button> ("recordSessionButton").triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const auto file = scratch.file ("session" + juce::String (c.itemId) + ".csv");
        answer (file);
        EXPECT_TRUE (h.processor.readStatus().sessionRunning) << c.itemId;
        EXPECT_TRUE (editor->transientStatusText().isEmpty()) << c.itemId;
        tick();
        EXPECT_EQ (buttonText ("recordSessionButton"), "Stop");
        // While recording, the status readout starts with the recording marker and a dropped
        // count.
        EXPECT_TRUE (text ("statusReadout").startsWith ("REC  dropped ")) << text ("statusReadout");

        // With a session running, the same call stops it and opens no chooser.
        editor->startSession();
        EXPECT_EQ (asked.size(), 1u) << "stopping asks for no file";
        EXPECT_FALSE (h.processor.readStatus().sessionRunning);
        EXPECT_EQ (h.processor.readStatus().sessionStatus, c.statusAfterStop) << c.itemId;
        juce::StringArray lines;
        file.readLines (lines);
        lines.removeEmptyStrings();
        // The free-mode line and the scenario line appear only in a scenario's header, not in the
        // script's.
        EXPECT_EQ (lines.contains ("# mode,free"), c.scenarioLine != nullptr) << c.itemId;
        if (c.scenarioLine != nullptr)
        {
            EXPECT_TRUE (lines.contains (c.scenarioLine)) << c.itemId;
        }
        // The footer is the last non-empty line and carries the row count and the ending state.
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("# END,rows,")) << lines[lines.size() - 1];
        EXPECT_TRUE (lines[lines.size() - 1].contains (c.footerEnd)) << lines[lines.size() - 1];
    }
}

TEST_F (DiagnosticsEditor, TheChosenFileIsReplacedOnlyOnceTheSessionHasEnded)
{
    struct Case
    {
        const char* what;
        std::function<void (DiagnosticsEditor&)> end;
    };
    // The screen going ends the run of cases.
    const Case cases[] {
        { "the Stop key", [] (DiagnosticsEditor& t) { t.editor->startSession(); } },
        { "the screen going, as at quit", [] (DiagnosticsEditor& t) { t.closeEditor(); } },
    };
    editor->keyPressed (diagnosticsKey);
    for (const auto& c : cases)
    {
        asked.clear();
        tick();
        const auto file = scratch.file ("kept.csv");
        // Earlier content that must survive until the new session ends.
        ASSERT_TRUE (file.replaceWithText ("an earlier session\n", false, false, "\n"));
        control<juce::ComboBox> ("scenarioBox").setSelectedId (1, juce::dontSendNotification);
        editor->startSession();
        answer (file);
        ASSERT_TRUE (h.processor.readStatus().sessionRunning) << c.what;
        tick();
        // While the session runs, the chosen file still holds its old text.
        EXPECT_EQ (file.loadFileAsString(), "an earlier session\n") << c.what;

        c.end (*this);
        EXPECT_FALSE (h.processor.readStatus().sessionRunning) << c.what;
        // Stopping the session, or closing the editor, writes the finished recording into the
        // chosen file.
        EXPECT_TRUE (file.loadFileAsString().contains ("\n# END,rows,")) << c.what;
        // Exactly one file in the folder shows that nothing else, such as a temporary file, is
        // left beside the recording.
        EXPECT_EQ (scratch.root().findChildFiles (juce::File::findFiles, false).size(), 1) << c.what << ": a temporary file was left";
    }
}

TEST_F (DiagnosticsEditor, ASessionThatCannotStartSaysSoAndWritesNothing)
{
    struct Case
    {
        const char* what;
        std::function<juce::File (DiagnosticsEditor&)> prepare;
    };
    const Case cases[] {
        { "a folder that does not exist", [] (DiagnosticsEditor& t) { return t.scratch.file ("missing/session.csv"); } },
        { "a calibration running",
          [] (DiagnosticsEditor& t)
          {
              // Begins a calibration so that the session start is refused.
              EXPECT_EQ (t.h.processor.beginCalibration(), "");
              return t.scratch.file ("calibrating.csv");
          } },
    };
    tick();
    for (const auto& c : cases)
    {
        asked.clear();
        const auto target = c.prepare (*this);
        editor->startSession();
        answer (target);
        EXPECT_EQ (editor->transientStatusText(), "Session cannot start; check sensor/calibration/output") << c.what;
        EXPECT_FALSE (h.processor.readStatus().sessionRunning) << c.what;
        // A refused start writes no file, not even an empty one.
        EXPECT_FALSE (target.exists()) << c.what;
    }
}

TEST_F (DiagnosticsEditor, ACancelledSessionChooserChangesNothing)
{
    editor->startSession();
    // An empty File is how the chooser reports a cancel.
    answer (juce::File());
    EXPECT_FALSE (h.processor.readStatus().sessionRunning);
    EXPECT_TRUE (editor->transientStatusText().isEmpty());
}

TEST_F (DiagnosticsEditor, WithThePanelHiddenThereIsNothingToExport)
{
    auto tapped = tappedDesk();
    h.feed (tapped, samplesThroughTheCapture);
    // With the panel hidden, the capture produced here is not kept for export.
    tick (false);

    editor->exportCapture();
    EXPECT_EQ (editor->transientStatusText(), "Nothing to export - capture a strike first");
    EXPECT_TRUE (asked.empty());
}

TEST_F (DiagnosticsEditor, ExportWritesTheCaptureAsTheCommandLineToolDoes)
{
    editor->setDiagnosticsVisible (true);
    auto tapped = tappedDesk();
    h.feed (tapped, samplesThroughTheCapture);
    tick (false);
    ASSERT_TRUE (editor->hasCaptureToExport());

    // A second harness fed the same desk yields the capture the export should match.
    test::ProcessorHarness sameStream;
    auto sameDesk = tappedDesk();
    sameStream.feed (sameDesk, samplesThroughTheCapture);
    StrikeCaptureSnapshot expected;
    ASSERT_TRUE (sameStream.processor.takeStrikeCapture (expected));

    control<juce::Button> ("exportCsvButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked.front().request.title, "Export waveform capture");
    EXPECT_EQ (asked.front().request.initialFile.getFileName(), "capture.csv");
    EXPECT_EQ (asked.front().request.patterns, "*.csv");

    // A strike while the chooser is open does not change what is written.
    auto laterDesk = tappedDesk (4.0 * DeskTap::ordinaryStrengthG);
    h.feed (laterDesk, samplesThroughTheCapture);
    tick (false);

    const auto target = scratch.file ("capture.csv");
    answer (target);
    // The file must equal the text captureCsvText makes from the same capture.
    EXPECT_EQ (target.loadFileAsString().toStdString(), captureCsvText (expected));
    EXPECT_TRUE (editor->transientStatusText().isEmpty());
}

TEST_F (DiagnosticsEditor, AnExportThatCannotBeWrittenNamesTheFile)
{
    editor->setDiagnosticsVisible (true);
    auto tapped = tappedDesk();
    h.feed (tapped, samplesThroughTheCapture);
    tick (false);

    editor->exportCapture();
    const auto target = scratch.file ("missing/capture.csv");
    answer (target);
    // A failed write reports the target's full path and creates no file.
    EXPECT_EQ (editor->transientStatusText(), "Capture export failed: " + target.getFullPathName());
    EXPECT_FALSE (target.exists());
}

TEST_F (DiagnosticsEditor, TheAdvancedKeysHelpLineNamesTheShortcut)
{
    editor->keyPressed (diagnosticsKey);
    auto& advanced = control ("advancedButton");
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource();
    // Entering the advanced key with the pointer sets the editor's help line for that key.
    editor->mouseEnter (juce::MouseEvent (pointer, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &advanced, &advanced, {}, {}, {}, 1, false));
    // fromUTF8 is needed because the separator between name and help is not ASCII.
    EXPECT_EQ (editor->helpLine(), juce::String::fromUTF8 ("Advanced \xc2\xb7 Diagnostics panel; Ctrl+Shift+D shows or hides it"));
}

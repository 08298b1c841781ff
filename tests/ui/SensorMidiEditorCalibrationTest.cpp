/*
 * Drives the editor's calibration screens over a fixture whose virtual desk streams samples, with
 * every confirmation captured instead of shown. The captured record holds the dialog's title,
 * message, buttons and result callback, plus the processor status read at the moment the editor
 * asked for it. Tests answer a dialog by calling that callback with 1 (first button or Return) or
 * 0 (Escape). They then tick the status loop until the processor reaches the phase they need. Taps
 * are scheduled on the desk just after the last sample produced, at the strength the current
 * prompt asks for.
 */
#include "ui/CalibrationDialogTexts.h"
#include "ui/SensorMidiEditor.h"

#include "support/PlatformWords.h"
#include "support/ProcessorAccess.h"
#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bopwell;
using Mode = bopwellui::CalibrationStatusLabel::Mode;

namespace
{
// One dialog the editor asked to show, kept in the order asked.
struct ShownDialog
{
    juce::String title;
    juce::String message;
    std::vector<bopwellui::DialogButton> buttons;
    std::function<void (int)> answer;
    // Read inside the presenter, so it shows what the processor had already done before the dialog
    // opened, such as a tap under review being dropped.
    ProcessorStatus statusWhenShown;
};

// Both platforms' words are checked where they are made; the screen shows this build's.
const juce::String guidance = bopwellui::calibrationGuidanceText();

// Light, medium and firm, as the prompts ask for them.
const std::array<double, 3> promptedStrengthsG = DeskModel::calibrationTapStrengthsG;

// The editor over a streaming desk, its confirmations answered by the test.
struct CalibrationScreens : EditorFixture
{
    // The presenter is replaced before the first tick, so no dialog can reach the real screen.
    CalibrationScreens()
    {
        editor->setDialogPresenter (
            [this] (juce::Component*, const juce::String& title, const juce::String& message,
                    const std::vector<bopwellui::DialogButton>& buttons, std::function<void (int)> onResult) {
                dialogs.push_back ({ title, message, buttons, std::move (onResult), h.processor.readStatus() });
            });
        tick(); // the sensor has delivered: a calibration may start
    }

    // triggerClick posts the click asynchronously, so the message loop runs for 20 ms to let the
    // click and anything it posts finish before the test reads state.
    void press (const juce::String& id)
    {
        control<juce::Button> (id).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Answers the dialog shown last as its button (1) or Escape (0) would.
    void answer (int result) { dialogs.back().answer (result); }

    // ASSERT failures in this void helper only return from the helper, so a caller that must not
    // go on after a failed start should check status itself.
    void startCalibration()
    {
        press ("calibrateButton");
        ASSERT_EQ (dialogs.back().title, "Calibrate surface?");
        answer (1);
        ASSERT_TRUE (status().calibrationRequestedOrRunning);
    }

    ProcessorStatus status() { return h.processor.readStatus(); }
    bopwellui::CalibrationStatusLabel& label() { return control<bopwellui::CalibrationStatusLabel> ("calibrationStatus"); }
    bopwellui::CalibrationUndoButton& undoKey() { return control<bopwellui::CalibrationUndoButton> ("calibrationUndoButton"); }

    // The condition is checked before each tick, so one that already holds costs no tick. If 400
    // ticks are not enough, the final ASSERT reports `what`.
    template <typename Condition>
    void tickUntil (Condition condition, const char* what)
    {
        for (int i = 0; i < 400 && ! condition(); ++i)
            tick();
        ASSERT_TRUE (condition()) << "never " << what;
    }

    // A tap is due only when the label is in taps mode and its last line is a prompt ending in
    // "Tap", such as "Light Tap". A spinner in taps mode does not count.
    void untilTapDue()
    {
        tickUntil ([this] { return label().getMode() == Mode::taps && label().getText().endsWith ("Tap"); }, "asked for a tap");
    }

    // Strikes the desk a moment from now.
    void tapDesk (double strengthG)
    {
        // The tap lands 5 ms after the last produced sample, so the next ticks deliver it. With
        // 8000 samples produced at 800 Hz it lands at 10.005 s.
        quietDesk.addTap ({ static_cast<double> (quietDesk.samplesProduced()) / quietDesk.rateHz() + 0.005, strengthG });
    }

    // Makes the taps the prompts ask for until `count` are saved.
    void tapUntil (int count)
    {
        while (status().calibrationTapCount < count)
        {
            untilTapDue();
            const auto saved = status().calibrationTapCount;
            // The strength follows the saved count modulo 3, as the prompts do. Saved 0 gives
            // light, 4 gives medium (4 % 3 = 1), and 5 gives firm.
            tapDesk (promptedStrengthsG[static_cast<size_t> (saved % 3)]);
            // The wait also ends when the phase leaves taps, as after the last tap or a failure,
            // so it does not spend all 400 ticks on a count that cannot rise.
            tickUntil ([&] { return status().calibrationTapCount > saved || status().calibrationPhase != CalibrationPhase::taps; },
                       "saved the tap");
        }
    }

    // back() is always the dialog asked for most recently.
    std::vector<ShownDialog> dialogs;
};
} // namespace

TEST_F (CalibrationScreens, ACalibrationCountsDownAsksForEachTapAndEndsCalibrated)
{
    // Before any calibration, the label shows the setup invitation.
    EXPECT_EQ (calibrationLabelText(), "Set up for your surface.");
    startCalibration();
    EXPECT_EQ (dialogs.back().message, guidance);
    EXPECT_EQ (dialogs.back().buttons[0].text, "Start calibration");
    EXPECT_EQ (dialogs.back().buttons[1].text, "Cancel");

    std::vector<int> countdown;
    // Each countdown number lasts several ticks, so only a change of number is recorded; three
    // distinct values give {3, 2, 1}.
    for (int i = 0; i < 400 && status().calibrationPhase != CalibrationPhase::taps; ++i)
    {
        tick();
        if (label().getMode() != Mode::countdown)
            continue;
        // The countdown number sits before the first newline; the do-not-touch line after it
        // differs by platform.
        EXPECT_EQ (calibrationLabelText().fromFirstOccurrenceOf ("\n", false, false),
                   test::onThisBuild ("Do not touch your MacBook or the surface around it.",
                                      "Do not touch your laptop or the surface around it."));
        if (countdown.empty() || countdown.back() != label().getNumber())
            countdown.push_back (label().getNumber());
    }
    EXPECT_EQ (countdown, (std::vector<int> { 3, 2, 1 }));

    const char* const prompts[] { "Light Tap", "Medium Tap", "Firm Tap" };
    for (int tap = 0; tap < 15; ++tap)
    {
        untilTapDue();
        // The label's number is the count of taps saved so far. The prompt for tap 4 therefore
        // shows 4 with "Medium Tap" (4 % 3 = 1).
        EXPECT_EQ (label().getNumber(), tap);
        EXPECT_TRUE (calibrationLabelText().endsWith (juce::String ("\n") + prompts[tap % 3])) << calibrationLabelText();
        tapUntil (tap + 1);
    }
    EXPECT_EQ (label().getNumber(), 15);
    tickUntil ([this] { return ! status().calibrationRequestedOrRunning; }, "finished");
    // One more tick lets the editor's refresh see that the run ended before the key text is read.
    tick();

    EXPECT_EQ (control<juce::Button> ("calibrateButton").getButtonText(), "Calibrated!");
    EXPECT_EQ (label().getMode(), Mode::plain);
    EXPECT_EQ (calibrationLabelText(), "");
    EXPECT_FALSE (status().profileIsFactory);
    EXPECT_TRUE (status().powerOn) << "a new calibration comes into force at once";

    // Once calibrated, the same key asks to recalibrate and warns that the current calibration
    // will be replaced.
    press ("calibrateButton");
    EXPECT_EQ (dialogs.back().title, "Recalibrate?");
    EXPECT_EQ (dialogs.back().message, guidance + "\n\nThis will replace your current calibration.");
    EXPECT_EQ (dialogs.back().buttons[0].text, "Recalibrate");
}

TEST_F (CalibrationScreens, CalibrateDuringATapUnderReviewDropsItAndKeepCalibratingGoesOnAtTheSameTap)
{
    startCalibration();
    tapUntil (1);
    untilTapDue();
    // An ordinary-strength tap instead of the prompted one is put under review rather than saved
    // at once.
    tapDesk (DeskTap::ordinaryStrengthG);
    tickUntil ([this] { return status().calibrationTapInReview; }, "reviewed the tap");

    press ("calibrateButton");
    ASSERT_EQ (dialogs.back().title, "Stop calibration?");
    EXPECT_EQ (dialogs.back().message, "Your current progress will be lost.\nYour previous calibration will stay available.");
    // statusWhenShown was read inside the presenter, so it proves the review was dropped before
    // the dialog appeared, with the one saved tap kept.
    EXPECT_FALSE (dialogs.back().statusWhenShown.calibrationTapInReview) << "dropped before the dialog opened";
    EXPECT_EQ (dialogs.back().statusWhenShown.calibrationTapCount, 1);
    tick();
    EXPECT_TRUE (label().isSpinning()) << "no prompt while the dialog is open";

    // Answering 0 resumes the same run at the next step.
    answer (0); // Keep calibrating
    untilTapDue();
    // Steps are shown as a rounded percentage: 1 of 15 is 6.67 percent, which shows as 7. The next
    // prompt is medium because one tap is saved.
    EXPECT_EQ (calibrationLabelText(), "1 of 15 steps, 7 percent\nMedium Tap");
    tapUntil (2);
    EXPECT_EQ (status().calibrationTapCount, 2);
}

TEST_F (CalibrationScreens, StopShowsCalibrationStoppedForOneAndAHalfSecondsAndKeepsTheOldCalibration)
{
    startCalibration();
    tapUntil (2);
    press ("calibrateButton");
    // The stop message is timed from the moment of the answer, so nowMs is taken before answering.
    const auto stoppedAt = nowMs;
    answer (1);
    EXPECT_FALSE (status().calibrationRequestedOrRunning);
    // No calibration finished during this run, so the profile in force is still the factory one.
    EXPECT_TRUE (status().profileIsFactory);

    // The message stays for the half-open window from 0 to 1500 ms. At 1499 ms it still shows; at
    // 1500 ms the label returns to the setup text.
    const std::pair<double, juce::String> cases[] {
        { 33.0, "Calibration stopped" },
        { 1499.0, "Calibration stopped" },
        { 1500.0, "Set up for your surface." },
    };
    for (const auto& [after, text] : cases)
    {
        editor->refreshStatus (stoppedAt + after);
        EXPECT_EQ (calibrationLabelText(), text) << after << " ms after";
    }
    EXPECT_EQ (control<juce::Button> ("calibrateButton").getButtonText(), "Default Calibration");
}

TEST_F (CalibrationScreens, UndoTakesBackTheLastTapAndWaitsUntilTheNextIsDue)
{
    startCalibration();
    untilTapDue();
    // With no tap saved, undo does nothing: no announcement, the count stays 0, the tap stays due
    // and the key stays hidden.
    press ("calibrationUndoButton");
    EXPECT_TRUE (announcements.empty()) << "nothing to undo";
    EXPECT_EQ (status().calibrationTapCount, 0);
    EXPECT_TRUE (status().calibrationReadyForTap);
    EXPECT_FALSE (undoKey().isVisible());

    tapUntil (1);
    // The tick lets the key's visibility follow the count of 1.
    tick();
    EXPECT_TRUE (undoKey().isVisible());
    press ("calibrationUndoButton");
    EXPECT_EQ (announcements, (std::vector<Announcement> {
                                  { "Last step undone. Wait until Bopwell says ready.", bopwellui::AnnouncementPriority::high } }));
    tick();
    EXPECT_EQ (status().calibrationTapCount, 0);
    // After an undo, the key stays pending and disabled, and the label spins, until the processor
    // is ready for the next tap.
    EXPECT_TRUE (undoKey().isPending());
    EXPECT_FALSE (undoKey().isEnabled());
    EXPECT_TRUE (label().isSpinning());

    untilTapDue();
    EXPECT_FALSE (undoKey().isPending());
    EXPECT_TRUE (undoKey().isEnabled());
    // Back at step 0 of 15 the percentage is 0, and the prompt is light again.
    EXPECT_EQ (calibrationLabelText(), "0 of 15 steps, 0 percent\nLight Tap");
}

TEST_F (CalibrationScreens, MovementDuringTheQuietCheckFailsUntilPowerIsPressed)
{
    startCalibration();
    tickUntil ([this] { return status().calibrationPhase == CalibrationPhase::quietCheck; }, "checked the quiet");
    // Any movement during the quiet check fails the run.
    tapDesk (DeskTap::ordinaryStrengthG);
    tickUntil ([this] { return status().calibrationFailureShown; }, "failed");
    tick();

    EXPECT_EQ (status().calibrationResultCode, 11);
    EXPECT_EQ (calibrationLabelText(), test::onThisBuild ("Keep the MacBook still and try again.", "Keep the laptop still and try again.")
                                           + "\nPress Power to use your previous calibration.");
    EXPECT_EQ (control<juce::Button> ("calibrateButton").getButtonText(), "Try again");
    EXPECT_EQ (control ("calibrateButton").getDescription(), "Starts calibration again");
    EXPECT_EQ (announcements.back().text, "Calibration failed");
    EXPECT_TRUE (status().profileIsFactory);

    // After a failure the key starts a fresh calibration, with the first-time confirmation, rather
    // than resuming the failed run.
    press ("calibrateButton");
    EXPECT_EQ (dialogs.back().title, "Calibrate surface?") << "after a failure the key starts afresh";
    answer (0);
    // Declining the new start and pressing Power clears the failure text back to the setup
    // invitation.
    press ("powerButton");
    tick();
    EXPECT_EQ (calibrationLabelText(), "Set up for your surface.");
}

TEST_F (CalibrationScreens, ACaptureShortOfItsFifteenTapsEndsAsCaptureIncomplete)
{
    startCalibration();
    tapUntil (14);
    // Ends the tap phase with only 14 of the 15 taps saved.
    CalibrationProcedureTestAccess::endTapsEarly (SensorMidiProcessorTestAccess::calibration (h.processor));
    tickUntil ([this] { return status().calibrationFailureShown; }, "failed");
    tick();

    EXPECT_EQ (h.processor.getCalibrationResult().detail, "Capture incomplete");
    EXPECT_EQ (calibrationLabelText(), "Calibration was interrupted. Try again.\nPress Power to use your previous calibration.");
    EXPECT_TRUE (status().profileIsFactory);
}

TEST_F (CalibrationScreens, AStalledSensorRefusesAStartWithoutTurningPowerOff)
{
    // Power is turned on first so the test can show that the refused start leaves it on.
    ASSERT_TRUE (h.processor.setPower (true));
    // Sets the stall flag directly in the processor state, with no real sensor involved.
    SensorMidiProcessorTestAccess::state (h.processor).sensorStalled.store (true);
    press ("calibrateButton");
    answer (1);

    EXPECT_FALSE (status().calibrationRequestedOrRunning);
    EXPECT_TRUE (status().powerOn);
    // A refresh 33 ms later makes the label show the stall message, which names this platform's
    // remedy.
    editor->refreshStatus (nowMs + 33.0);
    EXPECT_EQ (calibrationLabelText(),
               test::onThisBuild ("Motion sensor is not sending data. Allow Bopwell in macOS Privacy & Security, then press Retry sensor.",
                                  "Motion sensor is not sending data. Install Bopwell's udev rule and reload it (sudo udevadm "
                                  "control --reload-rules && sudo udevadm trigger), make sure no other program holds the "
                                  "accelerometer, then press Retry sensor."));
}

TEST_F (CalibrationScreens, EveryConfirmationAnswersOneToItsFirstButtonOrReturnAndZeroToEscape)
{
    // This first confirmation is left unanswered. startCalibration raises a second one and accepts
    // it, and the press during the run raises the stop dialog, so three dialogs are checked.
    press ("calibrateButton");
    startCalibration();
    press ("calibrateButton");
    for (const auto& dialog : dialogs)
    {
        ASSERT_EQ (dialog.buttons.size(), 2u) << dialog.title;
        EXPECT_EQ (dialog.buttons[0].result, 1) << dialog.title;
        EXPECT_EQ (dialog.buttons[0].key, juce::KeyPress (juce::KeyPress::returnKey)) << dialog.title;
        EXPECT_EQ (dialog.buttons[1].result, 0) << dialog.title;
        EXPECT_EQ (dialog.buttons[1].key, juce::KeyPress (juce::KeyPress::escapeKey)) << dialog.title;
    }
    // Only the stop dialog names its Escape button "Keep calibrating".
    EXPECT_EQ (dialogs.back().buttons[1].text, "Keep calibrating");
}

TEST_F (CalibrationScreens, AnAnswerAfterTheEditorIsGoneDoesNothing)
{
    press ("calibrateButton");
    closeEditor();
    // The stored callback outlives the editor, and calling it then must start nothing.
    dialogs.back().answer (1);
    EXPECT_FALSE (status().calibrationRequestedOrRunning);
}

TEST_F (CalibrationScreens, ApplyInstallsAResultUnderReviewAndRetryDiscardsItForAFreshStart)
{
    // A valid result with its model values set, to be placed under review.
    CalibrationResult reviewed;
    reviewed.modelValid = true;
    reviewed.background = 0.0002;
    reviewed.liveReference = 0.0002;
    reviewed.thresholdMultiplier = 5.5;

    // Puts the result under review so that the apply and retry keys act on it.
    SensorMidiProcessorTestAccess::finishCalibration (h.processor, reviewed);
    press ("applyButton");
    EXPECT_FALSE (status().profileIsFactory);
    // The sensitivity knob is expected to read 50 as soon as this result is applied.
    EXPECT_EQ (control<juce::Slider> ("sensitivityControl").getValue(), 50.0) << "the knob follows at once";

    SensorMidiProcessorTestAccess::finishCalibration (h.processor, reviewed);
    // Retry throws away the reviewed result and asks for a new run at once.
    press ("retryButton");
    EXPECT_FALSE (status().calibrationResultReady);
    EXPECT_TRUE (status().calibrationRequestedOrRunning);
}

TEST_F (CalibrationScreens, OnScreenRestoringTheFactoryCalibrationDuringACalibrationSaysItIsUnavailable)
{
    // The options menu opens as its own desktop window, so the test needs a real display.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    editor->addToDesktop (0);
    startCalibration();

    press ("optionsButton");
    ASSERT_TRUE (editor->isOptionsMenuOpen());
    // The menu just opened is the last component on the desktop.
    auto* menu =
        dynamic_cast<BopwellPopupMenu*> (juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1));
    ASSERT_NE (menu, nullptr);
    menu->getRow (4)->triggerClick(); // Restore Factory Calibration
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ASSERT_EQ (dialogs.back().title, "Restore factory calibration?");
    EXPECT_EQ (dialogs.back().message, bopwellui::factoryCalibrationWarning());
    // Accepting the restore while a calibration runs is refused with a one-button notice whose
    // Close key is Escape.
    answer (1);
    ASSERT_EQ (dialogs.back().title, "Factory calibration unavailable");
    EXPECT_EQ (dialogs.back().message, "Bopwell could not restore its built-in calibration right now.");
    ASSERT_EQ (dialogs.back().buttons.size(), 1u);
    EXPECT_EQ (dialogs.back().buttons[0].text, "Close");
    EXPECT_EQ (dialogs.back().buttons[0].key, juce::KeyPress (juce::KeyPress::escapeKey));
    // Removed so the editor does not stay on the desktop after the test.
    editor->removeFromDesktop();
}

/*
 * Tests the sensor MIDI editor through `EditorFixture`. `control()` finds a child by its component
 * ID, and the tests drive it with slider values, clicks, key presses and mouse events. They then
 * check either `readStatus()` on the processor or what the editor shows. `tick()` gives the editor
 * a status update, and `tick(false)` one with no sensor sample, as the stall test shows. Tests set
 * processor state directly through `SensorMidiProcessorTestAccess`. They run the message loop for
 * 20 ms after a click so effects posted by the click take place before checking. One test checks
 * how `DesignCanvas` scales and centres the 540x474 design.
 */
#include "ui/SensorMidiEditor.h"

#include "packs/PackFixtures.h"
#include "support/ProcessorAccess.h"
#include "ui/DesignCanvas.h"
#include "ui/EditorFixture.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace bopwell;

namespace
{
// Controls that both a running session and a pack load must disable. The sample pack drop box is
// left out because the two cases treat it differently.
const juce::String settingsIds[] {
    "sensitivityControl", "cooldownControl", "calibrateButton", "chokeButton", "overlapButton", "scenarioBox"
};
} // namespace

// `hasEditor()` follows whether a factory was set, and `createEditor()` returns nullptr until one
// is.
TEST (SensorMidiEditorFactory, OnlyAProcessorGivenAFactoryHasAnEditor)
{
    bopwell::ReplayRig rig;
    EXPECT_FALSE (rig.processor.hasEditor());
    EXPECT_EQ (rig.processor.createEditor(), nullptr);

    // The factory is only stored here; `createEditor()` is not called again, so no editor is built
    // in this test.
    rig.processor.setEditorFactory ([] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, nullptr); });
    EXPECT_TRUE (rig.processor.hasEditor());
}

// The expected bounds are in design pixels, and they match editor pixels because the editor is
// exactly the 540x474 design size. An empty title means that control is expected to have no title.
TEST_F (EditorFixture, EveryControlSitsOnTheDesignCanvasWithItsAccessibleNames)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
        const char* title;
    };
    const Case cases[] {
        { "samplePackControl", { 172, 349, 196, 37 }, "Sample Pack: Chocolate" },
        { "cooldownControl", { 416, 111, 64, 57 }, "Cooldown" },
        { "powerButton", { 152, 19, 34, 37 }, "Power" },
        { "guardWarning", { 172, 68, 180, 15 }, "Output guard warning" },
        { "stopPlaybackButton", { 354, 21, 30, 33 }, "" },
        { "optionsButton", { 388, 21, 30, 33 }, "" },
        { "sensitivityControl", { 383, 168, 136, 188 }, "Hit Sensitivity" },
        { "volumeControl", { 22, 174, 136, 188 }, "Master volume" },
        { "chokeButton", { 172, 312, 98, 37 }, "" },
        { "overlapButton", { 270, 312, 98, 37 }, "" },
        { "scenarioBox", { 282, 638, 242, 22 }, "Session mode" },
        { "calibrateButton", { 190, 20, 160, 35 }, "" },
        { "calibrationUndoButton", { 324, 78, 14, 14 }, "" },
        { "retrySensorButton", { 390, 137, 116, 33 }, "" },
        { "calibrationStatus", { 110, 78, 320, 33 }, "" },
        { "character", { 189, 127, 168, 198 }, "" },
    };
    // One status refresh at the fixture's clock runs first, so bounds and titles are checked after
    // a status update rather than straight after construction.
    editor->refreshStatus (nowMs);
    for (const auto& c : cases)
    {
        EXPECT_EQ (control (c.id).getBounds(), c.bounds) << c.id;
        EXPECT_EQ (control (c.id).getTitle(), c.title) << c.id;
    }
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 540, 474));
    // The character is drawing only and is kept out of the accessibility tree.
    EXPECT_FALSE (control ("character").isAccessible());
}

TEST_F (EditorFixture, WhatIsShownAtFirstAndWhatIsHidden)
{
    // These controls are visible at start. Those in the next list stay hidden until a status calls
    // for them: guard trip, stall, calibration undo, session.
    for (const auto* shown : { "powerButton", "stopPlaybackButton", "optionsButton", "calibrateButton", "chokeButton", "overlapButton",
                               "samplePackControl", "sensitivityControl", "volumeControl", "cooldownControl" })
        EXPECT_TRUE (control (shown).isVisible()) << shown;
    for (const auto* hidden : { "guardWarning", "applyButton", "retryButton", "calibrationUndoButton", "retrySensorButton",
                                "advancedButton", "scenarioBox", "exportCsvButton", "recordSessionButton" })
        EXPECT_FALSE (control (hidden).isVisible()) << hidden;

    EXPECT_EQ (control<juce::Button> ("powerButton").getButtonText(), "Power Off");
    EXPECT_EQ (control<juce::Button> ("calibrateButton").getButtonText(), "Default Calibration");
    // Choke and overlap start as a pair with choke on; the pair test below shows that switching
    // one turns the other off.
    EXPECT_TRUE (control<juce::Button> ("chokeButton").getToggleState());
    EXPECT_FALSE (control<juce::Button> ("overlapButton").getToggleState());

    auto& scenarios = control<juce::ComboBox> ("scenarioBox");
    // `getItemText()` counts from zero, so item 1 is the second entry and item 14 the last of the
    // 15. The box already shows a scenario while it is hidden.
    EXPECT_EQ (scenarios.getNumItems(), 15);
    EXPECT_EQ (scenarios.getText(), "scripted 3/10/flam");
    EXPECT_EQ (scenarios.getItemText (1), "free: single");
    EXPECT_EQ (scenarios.getItemText (12), "free: self-feedback (armed)");
    EXPECT_EQ (scenarios.getItemText (13), "free: long-run (armed)");
    EXPECT_EQ (scenarios.getItemText (14), "free: other");
}

TEST_F (EditorFixture, TheKnobsAndDialSetTheProcessor)
{
    struct Case
    {
        const char* id;
        double value;
        std::function<double (const ProcessorStatus&)> read;
        double expected;
    };
    // Sensitivity maps its 0..100 range linearly and inversely onto thresholdK 10..1. For example
    // 50 gives 10 - 50 * 0.09 = 5.5. The cooldown dial rounds to the nearest multiple of 5 ms: 7
    // gives 5, 8 gives 10 and 149 gives 150. Volume maps percent to gain, 100 giving 1.0.
    const auto k = [] (const ProcessorStatus& s) { return s.thresholdK; };
    const auto cooldown = [] (const ProcessorStatus& s) { return static_cast<double> (s.cooldownMs); };
    const auto gain = [] (const ProcessorStatus& s) { return static_cast<double> (s.masterGain); };
    const Case cases[] {
        { "sensitivityControl", 0, k, 10.0 },  { "sensitivityControl", 100, k, 1.0 },  { "sensitivityControl", 50, k, 5.5 },
        { "cooldownControl", 7, cooldown, 5 }, { "cooldownControl", 8, cooldown, 10 }, { "cooldownControl", 149, cooldown, 150 },
        { "volumeControl", 100, gain, 1.0 },   { "volumeControl", 0, gain, 0.0 },
    };
    for (const auto& c : cases)
    {
        // Synchronous notification makes the slider listener update the processor before
        // `readStatus()` reads it.
        control<juce::Slider> (c.id).setValue (c.value, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (c.read (h.processor.readStatus()), c.expected) << c.id << " at " << c.value;
    }
}

// 102 rounds to the 100 ms already stored, so nothing changes and the written onset survives.
// Moving to 110 is a real change and resets the last hit time to 0.
TEST_F (EditorFixture, TheSameCooldownTwiceKeepsTheLastHitTime)
{
    auto& dial = control<juce::Slider> ("cooldownControl");
    dial.setValue (100, juce::sendNotificationSync);
    // The last hit time is written straight into the processor state, so the test can tell whether
    // a cooldown change clears it.
    SensorMidiProcessorTestAccess::state (h.processor).lastHitOnsetNs.store (123);
    dial.setValue (102, juce::sendNotificationSync); // steps back to 100
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, 123u);
    dial.setValue (110, juce::sendNotificationSync);
    EXPECT_EQ (h.processor.readStatus().lastHitOnsetNs, 0u);
}

// A click on overlap turns choke off in the processor. It also unsets the choke key and switches
// the sample shell background out of its choke look.
TEST_F (EditorFixture, ChokeAndOverlapSwitchAsAPair)
{
    control<juce::Button> ("overlapButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (h.processor.readStatus().choke);
    EXPECT_FALSE (control<juce::Button> ("chokeButton").getToggleState());
    EXPECT_TRUE (control<juce::Button> ("overlapButton").getToggleState());
    EXPECT_FALSE (control<bopwellui::SampleShellBackground> ("sampleShell").isChoke());
}

TEST_F (EditorFixture, DuringASessionSensitivityAndChokeChangeNothingStored)
{
    bopwell::testing::ScratchFolder scratch;
    // A tick with a sensor sample comes before the session starts; the ASSERT requires the start
    // to succeed.
    tick();
    ASSERT_TRUE (h.processor.startFreeRunSession (scratch.file ("session.csv"), "single"));
    const auto before = h.processor.readStatus();

    // With a session running, neither the sensitivity move nor the overlap click changes
    // thresholdK or choke. The overlap key still toggles visually.
    control<juce::Slider> ("sensitivityControl").setValue (100, juce::sendNotificationSync);
    control<juce::Button> ("overlapButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (h.processor.readStatus().thresholdK, before.thresholdK);
    EXPECT_TRUE (h.processor.readStatus().choke);
    EXPECT_TRUE (control<juce::Button> ("overlapButton").getToggleState()) << "the keys still switch";

    // This tick is what makes the editor apply the session's enabling: settings and drop box
    // locked, power and volume still usable.
    tick();
    for (const auto& id : settingsIds)
        EXPECT_FALSE (control (id).isEnabled()) << id;
    EXPECT_FALSE (control ("samplePackControl").isEnabled());
    EXPECT_TRUE (control ("powerButton").isEnabled());
    EXPECT_TRUE (control ("volumeControl").isEnabled());
    EXPECT_EQ (calibrationLabelText(), "Set up for your surface.") << "a session leaves the line to the calibration";
    // The session is stopped here, before the scratch folder holding its CSV goes out of scope.
    h.processor.stopSession();
}

TEST_F (EditorFixture, DuringAPackLoadOnlyTheDropBoxStaysToCancelIt)
{
    // The busy flag is set directly instead of starting a real load; the next `tick()` shows it.
    SensorMidiProcessorTestAccess::packLoadBusy (h.processor).store (true);
    tick();
    for (const auto& id : settingsIds)
        EXPECT_FALSE (control (id).isEnabled()) << id;
    // During a load the drop box stays enabled, and its description tells how to cancel. Clearing
    // the flag and ticking again unlocks the settings.
    EXPECT_TRUE (control ("samplePackControl").isEnabled());
    EXPECT_EQ (control ("samplePackControl").getDescription(), "Sample pack loading; press Return or Space to cancel");
    SensorMidiProcessorTestAccess::packLoadBusy (h.processor).store (false);
    tick();
    EXPECT_TRUE (control ("sensitivityControl").isEnabled());
}

TEST_F (EditorFixture, PowerFollowsWhatTheProcessorAllows)
{
    auto& power = control<juce::Button> ("powerButton");
    // Before any `tick()` there is no sensor sample, so the processor refuses power. The key stays
    // off with its off text.
    power.triggerClick(); // no sensor sample yet: refused
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (power.getToggleState());
    EXPECT_EQ (power.getButtonText(), "Power Off");

    tick();
    power.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (h.processor.readStatus().powerOn);
    EXPECT_EQ (power.getButtonText(), "Power On");
}

TEST_F (EditorFixture, PowerClearsAFailedCalibrationAndKeepsThePreviousOne)
{
    tick();
    const auto before = h.processor.readStatus();
    // The failure is forced through test access; only the flag `calibrationFailureShown` is then
    // relied on.
    SensorMidiProcessorTestAccess::failCalibration (h.processor, 11);
    ASSERT_TRUE (h.processor.readStatus().calibrationFailureShown);

    // Power clears the shown failure without touching the kept calibration: revision and
    // thresholdK stay as before, and power comes on.
    control<juce::Button> ("powerButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto after = h.processor.readStatus();
    EXPECT_FALSE (after.calibrationFailureShown);
    EXPECT_EQ (after.calibrationRevision, before.calibrationRevision);
    EXPECT_EQ (after.thresholdK, before.thresholdK);
    EXPECT_TRUE (after.powerOn);
}

TEST_F (EditorFixture, StopEndsPlaybackAndSaysSo)
{
    const auto generation = h.processor.readStatus().playbackGeneration;
    control<juce::Button> ("stopPlaybackButton").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Stop bumps `playbackGeneration` by exactly one. The whole announcement list is compared, so
    // exactly one medium-priority message is expected.
    EXPECT_EQ (h.processor.readStatus().playbackGeneration, generation + 1);
    EXPECT_EQ (announcements,
               (std::vector<Announcement> { { "Current sample playback stopped", bopwellui::AnnouncementPriority::medium } }));
}

TEST_F (EditorFixture, AStallShowsRetrySensorUntilSamplesReturn)
{
    // One good tick, then 20 ticks with no sample, is enough for the editor to report a stall. Two
    // good ticks afterwards clear the Retry key and the label. Recovery adds no announcement of
    // its own; only the high-priority stall message is in the list.
    tick();
    for (int i = 0; i < 20; ++i)
        tick (false);
    EXPECT_TRUE (control ("retrySensorButton").isVisible());
    EXPECT_EQ (calibrationLabelText(), "Sensor stalled - no samples arriving; press Retry sensor");

    tick();
    tick();
    EXPECT_FALSE (control ("retrySensorButton").isVisible());
    EXPECT_EQ (calibrationLabelText(), "Set up for your surface.");
    EXPECT_EQ (announcements,
               (std::vector<Announcement> { { "Sensor stalled, no samples arriving", bopwellui::AnnouncementPriority::high } }));
}

TEST_F (EditorFixture, ATrippedGuardShowsTheBadgeAndIsAnnouncedOnce)
{
    // Five ticks with the guard still tripped must give exactly one announcement, not one per
    // tick.
    SensorMidiProcessorTestAccess::state (h.processor).guardTripped.store (true);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE (control ("guardWarning").isVisible());
    EXPECT_EQ (announcements,
               (std::vector<Announcement> { { "Output guard tripped, Power turned off", bopwellui::AnnouncementPriority::high } }));
}

// Values written directly into the state are not read back into the controls until `stateRevision`
// moves.
TEST_F (EditorFixture, AChangedStateIsReadBackIntoTheControls)
{
    tick();
    const auto shownVolume = control<juce::Slider> ("volumeControl").getValue();
    auto& state = SensorMidiProcessorTestAccess::state (h.processor);
    state.masterGain.store (0.25f);
    state.cooldownMs.store (40);
    state.thresholdK.store (1.0);
    state.choke.store (false);
    tick();
    EXPECT_EQ (control<juce::Slider> ("volumeControl").getValue(), shownVolume) << "not before the counter moves";

    // Loading built-in pack 2 and then bumping the counter makes the next tick reload every
    // control. Gain 0.25 shows as 25 and thresholdK 1.0 as sensitivity 100. Choke false shows as
    // overlap on.
    ASSERT_TRUE (h.processor.loadBuiltInPack (2));
    state.stateRevision.fetch_add (1);
    tick();
    EXPECT_EQ (control<juce::Slider> ("volumeControl").getValue(), 25.0);
    EXPECT_EQ (control<juce::Slider> ("cooldownControl").getValue(), 40.0);
    EXPECT_EQ (control<juce::Slider> ("sensitivityControl").getValue(), 100.0);
    EXPECT_TRUE (control<juce::Button> ("overlapButton").getToggleState());
    EXPECT_EQ (control ("samplePackControl").getTitle(), "Sample Pack: Sticky Keyboard");
    EXPECT_EQ (control<bopwellui::SampleDropBox> ("samplePackControl").currentBuiltInPack(), 2);
}

TEST_F (EditorFixture, AFailedPackLoadShowsItsMessageUntilTheNextPackEvent)
{
    tick();
    // The start call succeeds even for a path that does not exist; the failure comes later. The
    // loop waits up to about one second (100 x 10 ms) for the busy flag to clear.
    ASSERT_TRUE (h.processor.startCustomPackLoad ("/nonexistent/pack.bopwellpack"));
    for (int i = 0; i < 100 && h.processor.readStatus().packLoadBusy; ++i)
        juce::Thread::sleep (10);
    tick();
    const auto message = h.processor.readTexts().packResult.message;
    ASSERT_TRUE (message.isNotEmpty());
    // The pack result message takes the calibration label and is the latest announcement. A
    // further tick with no new pack event leaves it in place.
    EXPECT_EQ (calibrationLabelText(), message);
    EXPECT_EQ (announcements.back().text, message);
    tick();
    EXPECT_EQ (calibrationLabelText(), message) << "it stays";
}

TEST_F (EditorFixture, HoverHelpWalksUpToTheControlAndLeavesWithThePointer)
{
    // The editor is rebuilt with nullptr, the same second argument the factory test passes. With
    // it the help line falls back to hover text rather than the play hint of the next test.
    makeEditor (nullptr);
    auto& knob = control ("volumeControl");
    // The knob's first child is an inner label. Entering it must show the knob's own help, so the
    // lookup climbs from the entered component to its control.
    auto* innerLabel = knob.getChildComponent (0);
    ASSERT_NE (innerLabel, nullptr);

    const auto pointer = juce::Desktop::getInstance().getMainMouseSource();
    const auto enter = [&] (juce::Component& c)
    { editor->mouseEnter (juce::MouseEvent (pointer, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, {}, {}, {}, 1, false)); };
    enter (*innerLabel);
    EXPECT_EQ (editor->helpLine(), juce::String::fromUTF8 ("Volume \xc2\xb7 Main sample output level"));
    enter (control ("sensitivityControl"));
    EXPECT_EQ (editor->helpLine(), juce::String::fromUTF8 ("Sensitivity \xc2\xb7 Higher values move the hit threshold left"));

    // (600, 10) lies right of the 540-wide editor. Leaving there resets the help line to its idle
    // text.
    const juce::MouseEvent outside (pointer, { 600.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), {}, {}, {}, 1,
                                    false);
    editor->mouseExit (outside);
    EXPECT_EQ (editor->helpLine(), "Move over a control to see what it does");
}

// The fixture's default editor has a virtual desk, and the idle help line then tells how to play
// it.
TEST_F (EditorFixture, WithAVirtualDeskTheHelpLineSaysHowToPlay)
{
    EXPECT_EQ (editor->helpLine(), "Play: press 1 to 9 (soft to firm) or click here");
}

TEST_F (EditorFixture, DigitKeysTapTheDeskAndOtherKeysPassOn)
{
    // `keyPressed()` returns true for digits it passes to the desk. A letter, or a digit held with
    // the command key, is left to other handlers and is not tapped. Only 1 and 5 reach the desk,
    // as strengths 0.25 and 1.0.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('1', {}, '1')));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('5', {}, '5')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('q', {}, 'q')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('5', juce::ModifierKeys::commandModifier, '5')));
    EXPECT_EQ (desk.taps, (std::vector<double> { 0.25, 1.0 }));
}

TEST_F (EditorFixture, EmptySpaceAndTheArtBelongToTheDeskButControlsDoNot)
{
    // Hit testing returns the editor itself for empty space and for the character, so those clicks
    // reach the desk. (168, 36) lies inside the power key's bounds 152..186 by 19..56.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (60, 60)), editor.get());
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (270, 200)), editor.get()) << "the character lets clicks through";
    auto* power = editor->getComponentAt (juce::Point<int> (168, 36));
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (power->getComponentID(), "powerButton");
}

TEST (DesignCanvas, ALargerAreaKeepsTheProportionsAndCentresTheCanvas)
{
    // Scale is the smaller fit: min(1080/540, 1148/474) = min(2, 2.42) = 2. The 540x474 design
    // becomes 1080x948, and the 200 spare rows are split evenly, giving y offset 100. So power
    // (152,19) lands at (304, 38+100). For 1000x237 the scale is min(1.85, 0.5) = 0.5, giving
    // 270x237 centred at x = (1000-270)/2 = 365.
    const bopwellui::DesignCanvas canvas ({ 0, 0, 1080, 1148 });
    EXPECT_EQ (canvas.scale(), 2.0f);
    EXPECT_EQ (canvas.place (0, 0, 540, 474), juce::Rectangle<int> (0, 100, 1080, 948));
    EXPECT_EQ (canvas.place (152, 19, 34, 37), juce::Rectangle<int> (304, 138, 68, 74));

    const bopwellui::DesignCanvas wide ({ 0, 0, 1000, 237 });
    EXPECT_EQ (wide.scale(), 0.5f);
    EXPECT_EQ (wide.place (0, 0, 540, 474), juce::Rectangle<int> (365, 0, 270, 237));
}

TEST_F (EditorFixture, OnScreenTheOptionsKeyTogglesItsMenuAndHandsChoicesToTheWindow)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    // The editor is put on the desktop so its options popup can open. The test skips where no
    // display exists.
    editor->addToDesktop (0);
    std::vector<BopwellOptionAction> handed;
    editor->onOptionAction = [&handed] (BopwellOptionAction action) { handed.push_back (action); };

    auto& options = control<bopwellui::PressableKey> ("optionsButton");
    // The first click opens the menu and the key stays drawn pressed; a second click closes the
    // menu and releases the key.
    options.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (editor->isOptionsMenuOpen());
    EXPECT_TRUE (options.looksPressed()) << "held while its menu is open";
    options.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (editor->isOptionsMenuOpen());
    EXPECT_FALSE (options.looksPressed());

    const bool steadyBefore = h.processor.readStatus().steadyDetection;
    // Each pass opens the menu again and clicks one row by index. Only About is passed to
    // `onOptionAction`. Steady detection is applied by the editor itself and shows as a flipped
    // `steadyDetection` flag.
    for (const auto row : { 6, 1, 4 }) // About, Steady detection, then Restore Factory Calibration
    {
        options.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        ASSERT_TRUE (editor->isOptionsMenuOpen());
        // The open menu is taken to be the most recently added desktop component.
        auto* openMenu = dynamic_cast<BopwellPopupMenu*> (
            juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1));
        ASSERT_NE (openMenu, nullptr);
        openMenu->getRow (static_cast<size_t> (row))->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    EXPECT_EQ (handed, (std::vector<BopwellOptionAction> { BopwellOptionAction::about }))
        << "the factory calibration and steady detection stay with the editor";
    EXPECT_NE (h.processor.readStatus().steadyDetection, steadyBefore);
    // Any modal component the last row left open is cancelled before the editor leaves the
    // desktop.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor->removeFromDesktop();
}

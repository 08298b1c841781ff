/*
 * Tests the first-start safety notice. The editor shows an opaque, modal overlay until Return,
 * Space or the Continue key dismisses it, and dismissing writes a marker file whose presence keeps
 * the notice away on later starts. The FirstStart fixture builds every editor through the
 * processor's factory, with the marker in a scratch folder, so reopening runs the first-start
 * check again. Other tests cover the marker's write through a temporary file, the overlay's layout
 * arithmetic, the notice wording per platform, scrolling, painting and keyboard focus.
 */
#include "ui/OnboardingMarker.h"
#include "ui/OnboardingOverlay.h"
#include "ui/SafetyNoticeBody.h"
#include "ui/SensorMidiEditor.h"

#include "packs/PackFixtures.h"
#include "support/MessageLoop.h"
#include "support/PlatformWords.h"
#include "support/ProcessorHarness.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bopwell;
using bopwellui::OnboardingOverlay;

namespace
{
// The exact contents a written marker holds, CRLF ending included; tests compare whole files
// against it.
const juce::String markerContents = "seen v1\r\n";

// An editor of the app at its first start: its onboarding marker is in a scratch folder that
// does not exist yet.
struct FirstStart : ::testing::Test
{
    FirstStart() { openEditor(); }
    ~FirstStart() override { closeEditor(); }

    void openEditor()
    {
        // Closing first means the processor is told about the old editor before a new one is
        // created.
        closeEditor();
        // No virtual desk is given; the marker path is handed in, so the editor checks this
        // scratch file.
        h.processor.setEditorFactory ([this] (SensorMidiProcessor& shown) { return new SensorMidiEditor (shown, nullptr, marker); });
        editor.reset (dynamic_cast<SensorMidiEditor*> (h.processor.createEditorIfNeeded()));
        editor->setVisible (true);
    }

    void closeEditor()
    {
        // The processor is told before the unique_ptr deletes the editor, so it keeps no pointer
        // to a destroyed one.
        if (editor != nullptr)
            h.processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OnboardingOverlay& overlay()
    {
        // Throwing turns a missing overlay into a failed test instead of a null dereference.
        auto* shown = editor->onboardingOverlay();
        if (shown == nullptr)
            throw std::runtime_error ("no notice");
        return *shown;
    }

    bopwell::testing::ScratchFolder scratch;
    // Members initialise in declaration order, so scratch exists before this path is built from
    // it, and both come before the harness and the editor that reads the marker.
    const juce::File marker = scratch.file ("config/Bopwell/onboarding_v3_seen");
    test::ProcessorHarness h;
    std::unique_ptr<SensorMidiEditor> editor;
};

// Zero width or height passes; only a negative size fails.
bool noNegativeSize (juce::Rectangle<int> area) { return area.getWidth() >= 0 && area.getHeight() >= 0; }
} // namespace

TEST_F (FirstStart, TheNoticeCoversTheWholeEditorModallyUntilContinued)
{
    ASSERT_TRUE (editor->isOnboardingShowing());
    EXPECT_EQ (overlay().getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (overlay().isCurrentlyModal (false));
    EXPECT_TRUE (overlay().isOpaque());
    EXPECT_TRUE (overlay().getWantsKeyboardFocus());
    EXPECT_EQ (overlay().getTitle(), "Bopwell safety and use notice");
    EXPECT_EQ (overlay().continueKey().getButtonText(), "Continue");
    // Showing the notice alone writes nothing.
    EXPECT_FALSE (marker.exists());

    overlay().continueKey().triggerClick();
    // The click is delivered through the message loop, so the loop is run until the notice is
    // gone.
    EXPECT_TRUE (test::messagesEventually ([this] { return ! editor->isOnboardingShowing(); }));
    // The overlay still exists after continuing; it is only no longer modal.
    EXPECT_FALSE (overlay().isCurrentlyModal (false));
    EXPECT_EQ (marker.loadFileAsString(), markerContents);

    openEditor();
    // With the marker present the editor creates no overlay at all, not merely a hidden one.
    EXPECT_EQ (editor->onboardingOverlay(), nullptr) << "a later start finds the marker";
}

TEST_F (FirstStart, OnlyReturnAndSpaceWithoutModifiersContinue)
{
    struct Case
    {
        juce::KeyPress key;
        bool continues;
    };
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey), false },
        { juce::KeyPress ('1', {}, '1'), false }, // handed on to the editor
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        // Each case starts again from no marker and a shown notice, so an earlier case's Continue
        // cannot decide this one.
        marker.deleteFile();
        editor->showOnboarding();
        // The return value says whether the overlay took the key: taken exactly when it continues,
        // so Escape and '1' are passed on.
        EXPECT_EQ (overlay().keyPressed (c.key), c.continues);
        EXPECT_EQ (editor->isOnboardingShowing(), ! c.continues);
        EXPECT_EQ (marker.existsAsFile(), c.continues);
    }
}

TEST_F (FirstStart, SafetyAndUseShowsTheSameNoticeAgainAndRewritesTheMarker)
{
    // Kept to check that showing the notice again reuses this overlay rather than building a new
    // one.
    auto* first = &overlay();
    overlay().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Continuing again must replace this text with the exact marker contents.
    marker.replaceWithText ("left by hand");

    editor->showOnboarding();
    EXPECT_EQ (editor->onboardingOverlay(), first);
    EXPECT_TRUE (overlay().isCurrentlyModal (false));
    overlay().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (marker.loadFileAsString(), markerContents);
}

TEST_F (FirstStart, AFolderWhereTheMarkerShouldBeDoesNotCount)
{
    overlay().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    marker.deleteFile();
    ASSERT_TRUE (marker.getChildFile ("inside").create()); // a folder that is not empty cannot be replaced

    openEditor();
    // A directory at the marker path does not count as seen, so the notice shows.
    EXPECT_TRUE (editor->isOnboardingShowing());
    overlay().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (editor->isOnboardingShowing()) << "a marker that cannot be written still lets the user in";
    EXPECT_TRUE (marker.isDirectory());
}

TEST (OnboardingMarker, IsWrittenThroughATemporaryFileThatDoesNotStay)
{
    bopwell::testing::ScratchFolder scratch;
    const bopwellui::OnboardingMarker marker { scratch.file ("Bopwell/onboarding_v3_seen") };
    EXPECT_FALSE (marker.seen());

    marker.markSeen();
    EXPECT_TRUE (marker.seen());
    EXPECT_EQ (marker.file.loadFileAsString(), markerContents);
    // After writing, the folder holds only the marker, so the temporary file did not stay.
    EXPECT_EQ (marker.file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false),
               juce::Array<juce::File> { marker.file });

    // A folder in the way is not replaced, and the temporary file beside it is gone all the same.
    marker.file.deleteFile();
    marker.file.getChildFile ("inside").create();
    marker.markSeen();
    EXPECT_FALSE (marker.seen());
    // The one child left is the folder in the way, so the temporary file was removed after the
    // failed replace.
    EXPECT_EQ (marker.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (OnboardingOverlayLayout, FitsTheCardTextAndKeyToTheOverlay)
{
    // At the editor's 540 x 474 the card is inset 22 each side: 540 - 44 = 496 and 474 - 44 = 430.
    // The button row is the card's bottom 39 (452 - 39 = 413), and the 220-wide key sits centred
    // in it at 22 + (496 - 220) / 2 = 160. The text area is the card inset 16, down to 16 above
    // the row (397). The title takes 25, and the viewport starts 4 below it at 67, running 397 -
    // 67 = 330.
    const auto layout = OnboardingOverlay::layoutFor ({ 0, 0, 540, 474 });
    EXPECT_EQ (layout.card, juce::Rectangle<int> (22, 22, 496, 430));
    EXPECT_EQ (layout.buttonRow, juce::Rectangle<int> (22, 413, 496, 39));
    EXPECT_EQ (layout.continueKey, juce::Rectangle<int> (160, 415, 220, 35));
    EXPECT_EQ (layout.textArea, juce::Rectangle<int> (38, 38, 464, 359));
    EXPECT_EQ (layout.title, juce::Rectangle<int> (38, 38, 464, 25));
    EXPECT_EQ (layout.viewport, juce::Rectangle<int> (38, 67, 464, 330));

    EXPECT_EQ (OnboardingOverlay::layoutFor ({ 0, 0, 100, 300 }).card.getX(), 8) << "the margin never falls below 8";
    // 184 is 200 less two 8-pixel margins, so the key spans the whole card instead of its usual
    // 220.
    EXPECT_EQ (OnboardingOverlay::layoutFor ({ 0, 0, 200, 300 }).continueKey.getWidth(), 184) << "the key narrows with the card";
}

TEST (OnboardingOverlayLayout, AShortOverlayShrinksItsPartsToNothing)
{
    for (const auto height : { 133, 100, 60, 40, 16, 0 })
    {
        SCOPED_TRACE (height);
        const auto layout = OnboardingOverlay::layoutFor ({ 0, 0, 540, height });
        for (const auto& part : { layout.card, layout.buttonRow, layout.textArea, layout.title, layout.viewport })
            EXPECT_TRUE (noNegativeSize (part)) << part.toString();
        EXPECT_LE (layout.title.getHeight(), 25);
        // The key keeps its 35-pixel height even when the card is shorter; only the card and text
        // parts shrink.
        EXPECT_EQ (layout.continueKey.getHeight(), 35);
    }
    // At 60 pixels the title has vanished; at 133 it is squeezed to 18 of its usual 25.
    EXPECT_EQ (OnboardingOverlay::layoutFor ({ 0, 0, 540, 60 }).title.getHeight(), 0);
    EXPECT_EQ (OnboardingOverlay::layoutFor ({ 0, 0, 540, 133 }).title.getHeight(), 18);
}

TEST (SafetyNotice, NamesTheComputerAndWhatBopwellNeedsInEachPlatformsWords)
{
    using bopwell::DesktopPlatform;
    using bopwellui::SafetyNoticeBody;
    // The full macOS text is written out, so any change of wording fails the test.
    const juce::String macOSNotice =
        "Bopwell reacts to physical vibration. Use it with care.\n\n"
        "Before tapping, place the MacBook open in its normal operating position on a stable, flat, dry work surface away from liquids "
        "and edges.\n\n"
        "Normal typing, keyboard use, trackpad use, and nearby movement can trigger Bopwell.\n"
        "During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" means the upper end of "
        "that normal range, not excessive force.\n"
        "Bopwell responds to direct fingertip taps and vibrations transmitted through the supporting surface. Use controlled taps "
        "similar to the normal playing range you used during calibration. When tapping the MacBook directly, use only light, controlled "
        "taps with a bare fingertip. Never use a fist, knuckle, tool, hard object, or thrown or dropped object. Avoid prolonged repeated "
        "or high-energy impacts.\n"
        "Stop immediately if the MacBook moves, slides, flexes, overheats, makes an abnormal sound, or behaves unexpectedly.\n\n"
        "Start at low volume. Sudden loud samples may damage your hearing.\n\n"
        "Speaker output and nearby movement may trigger sounds.\n"
        "Lower Sensitivity or turn Power off when Bopwell is not in use.\n\n"
        "Use only samples you own or have permission to use.\n\n"
        "Motion-sensor data is processed locally and is not uploaded.\n\n"
        "Bopwell requires a compatible MacBook built-in motion sensor.";
    // Linux changes the computer's name and the last sentence, and nothing else.
    const auto linuxNotice =
        macOSNotice.replace ("the MacBook", "the laptop")
            .replace ("Bopwell requires a compatible MacBook built-in motion sensor.",
                      "Bopwell requires a laptop's built-in accelerometer; on a computer without one, play the virtual desk keys.");

    EXPECT_EQ (SafetyNoticeBody::noticeText (DesktopPlatform::macOS), macOSNotice);
    EXPECT_EQ (SafetyNoticeBody::noticeText (DesktopPlatform::linuxDesktop), linuxNotice);
    // Guards against a MacBook or macOS mention that the case-sensitive replacements above would
    // miss.
    EXPECT_FALSE (linuxNotice.containsIgnoreCase ("macbook") || linuxNotice.containsIgnoreCase ("macos"));
    // Called with no platform, the text follows the build, and onThisBuild picks the matching
    // expectation.
    EXPECT_EQ (SafetyNoticeBody::noticeText(), bopwell::test::onThisBuild (macOSNotice.toRawUTF8(), linuxNotice.toRawUTF8()));
}

TEST (OnboardingOverlay, TheTextScrollsOnlyWhenItIsTallerThanTheViewport)
{
    OnboardingOverlay overlay;
    // Three sizes: the editor's own, one tall enough for the whole text, and one far too small.
    for (const auto& [width, height] : { std::pair { 540, 474 }, std::pair { 540, 1600 }, std::pair { 20, 60 } })
    {
        SCOPED_TRACE (juce::String (width) + "x" + juce::String (height));
        overlay.setSize (width, height);
        auto& viewport = overlay.noticeViewport();
        const auto* body = viewport.getViewedComponent();
        ASSERT_NE (body, nullptr);
        // The body is 14 narrower than the viewport, but never under 1, which the 20-wide case
        // reaches.
        EXPECT_EQ (body->getWidth(), juce::jmax (1, viewport.getWidth() - 14));
        // A short text's body is stretched to fill the viewport.
        EXPECT_GE (body->getHeight(), viewport.getHeight());
        EXPECT_EQ (body->getHeight() > viewport.getHeight(), viewport.canScrollVertically());
    }
}

TEST (OnboardingOverlay, PaintsTheCardOnTheWindowWithAnInkOutline)
{
    OnboardingOverlay overlay;
    overlay.setSize (540, 474);
    const auto image = test::paintedImage (overlay);
    // (5, 5) lies in the 22-pixel margin, so it shows the window colour.
    EXPECT_TRUE (test::pixelIs (image, 5, 5, bopwellui::palette::window));
    // x 23 is the card's first column inside its edge at 22, where the outline is drawn.
    EXPECT_TRUE (test::pixelIs (image, 23, 200, bopwellui::palette::ink));
    EXPECT_TRUE (test::pixelIs (image, 30, 200, bopwellui::palette::blush));
    // y 405 lies between the text area's bottom at 397 and the button row at 413.
    EXPECT_TRUE (test::pixelIs (image, 270, 405, bopwellui::palette::blush)) << "between the text and the key";
}

TEST_F (FirstStart, OnScreenTheNoticeTakesTheKeyboardFocus)
{
    // addToDesktop needs a real window system, so the test is skipped without a display.
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    editor->addToDesktop (0);
    editor->grabKeyboardFocus(); // as the window does when it comes to the front
    // The overlay takes the focus from the editor that grabbed it.
    EXPECT_TRUE (overlay().hasKeyboardFocus (false));
    overlay().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the desk keys work again";
    editor->removeFromDesktop();
}

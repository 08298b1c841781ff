/*
 * Checks SampleDropBox: presses while loading, which keys it takes, enabled state, the focus ring,
 * file drags and drops, the file chooser hook and its lifetime, painting, and the pack menu on
 * screen. BoxFixture writes each callback down as a string in events, so a case compares the whole
 * sequence. OnScreenBox puts the parent on the desktop, because the menu opens in its own window,
 * and finds menu rows by their text.
 */
#include "ui/views/SampleDropBox.h"

#include "support/MessageLoop.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bopwellui;

namespace
{
const juce::KeyPress space (juce::KeyPress::spaceKey);
const juce::KeyPress shiftSpace (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0);

// A box at its design size inside a parent, its callbacks written down.
struct BoxFixture : ::testing::Test
{
    // The box gets its design size of 196 × 37 inside a 400 × 200 parent, with three packs and Wax
    // (index 1) current.
    BoxFixture()
    {
        parent.setSize (400, 200);
        parent.addAndMakeVisible (box);
        box.setBounds (100, 50, 196, 37);
        box.setPackNames ({ "Chocolate", "Wax", "Sticky Keyboard" });
        box.setPack ("Wax", 1);
        box.onCancelLoad = [this] { events.push_back ("cancel"); };
        box.onPackChosen = [this] (int index) { events.push_back ("pack " + std::to_string (index)); };
        // Names are joined in the order received, as "files kick.wav kit".
        box.onFilesChosen = [this] (const SampleDropBox::Files& files)
        {
            std::string text = "files";
            for (const auto& file : files)
                text += " " + file.getFileName().toStdString();
            events.push_back (text);
        };
    }

    juce::Component parent;
    SampleDropBox box;
    std::vector<std::string> events;
};
} // namespace

TEST_F (BoxFixture, DuringALoadEveryKindOfPressCancelsIt)
{
    // During a load at 40 %, a mouse down, Return, Space or an accessibility press must each give
    // exactly one "cancel" and open no menu.
    box.setLoading (true, 0.4);
    const struct
    {
        const char* what;
        std::function<void()> press;
    } presses[] = {
        { "mouse",
          [this] {
              box.mouseDown (widgetfixtures::mouseAt (box, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
          } },
        { "Return", [this] { EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); } },
        { "Space", [this] { EXPECT_TRUE (box.keyPressed (space)); } },
        { "accessibility", [this] { box.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press); } },
    };
    for (const auto& p : presses)
    {
        // Cleared before each press, so each kind is checked on its own.
        events.clear();
        p.press();
        EXPECT_EQ (events, std::vector<std::string> { "cancel" }) << p.what;
        EXPECT_EQ (box.openMenu(), nullptr) << p.what;
    }
}

TEST_F (BoxFixture, KeysWithModifiersAndOtherKeysAreLeftToOthers)
{
    // keyPressed returns false for these, leaving them to other components. If any were handled,
    // the loading state would show it as a "cancel".
    box.setLoading (true, 0.4); // a press would show as a cancel
    const struct
    {
        const char* what;
        juce::KeyPress key;
    } keys[] = {
        { "Shift+Space", shiftSpace },
        { "Ctrl+Return", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0) },
        { "Alt+Space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0) },
        { "a letter", juce::KeyPress ('a', {}, 'a') },
    };
    for (const auto& k : keys)
        EXPECT_FALSE (box.keyPressed (k.key)) << k.what;
    EXPECT_TRUE (events.empty());
}

TEST_F (BoxFixture, ADisabledBoxOrParentIgnoresPresses)
{
    box.setLoading (true, 0.4);
    // The parent is disabled first, then re-enabled before the box itself is disabled, so each
    // case is checked alone.
    parent.setEnabled (false);
    box.press();
    parent.setEnabled (true);
    box.setEnabled (false);
    box.press();
    EXPECT_TRUE (events.empty());
}

TEST_F (BoxFixture, OnlyFocusByTheTabKeyWearsTheRing)
{
    // Focus is given through the juce::Component overloads. A mouse click or a direct focus change
    // leaves the ring off, and losing focus clears it again.
    for (const auto cause : { juce::Component::focusChangedByMouseClick, juce::Component::focusChangedDirectly })
    {
        static_cast<juce::Component&> (box).focusGained (cause);
        EXPECT_FALSE (box.hasKeyboardFocusRing()) << cause;
    }
    static_cast<juce::Component&> (box).focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (box.hasKeyboardFocusRing());
    static_cast<juce::Component&> (box).focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (box.hasKeyboardFocusRing());
}

TEST_F (BoxFixture, DroppedFilesGoToTheEditorAsTheyCame)
{
    // An empty list is refused. Any non-empty list is accepted, including the folder path
    // "/tmp/kit".
    EXPECT_FALSE (box.isInterestedInFileDrag ({}));
    const juce::StringArray dragged { "/tmp/kick.wav", "/tmp/kit" };
    EXPECT_TRUE (box.isInterestedInFileDrag (dragged));

    box.fileDragEnter (dragged, 10, 10);
    EXPECT_TRUE (box.isDragHovering());
    box.fileDragExit (dragged);
    EXPECT_FALSE (box.isDragHovering());

    box.fileDragEnter (dragged, 10, 10);
    // A drop clears the hover state and passes the paths on in the order dragged.
    box.filesDropped (dragged, 10, 10);
    EXPECT_FALSE (box.isDragHovering());
    EXPECT_EQ (events, std::vector<std::string> { "files kick.wav kit" });
}

TEST_F (BoxFixture, TheChooserAsksForOnePackSourceAndHandsOnWhatWasChosen)
{
    juce::String askedTitle, askedPatterns;
    std::function<void (const SampleDropBox::Files&)> answer;
    // The launcher stores the title, the patterns and the answer callback, so the case can answer
    // later as a real dialog would. An empty answer counts as a cancel and reports nothing.
    box.setFileChooserLauncher (
        [&] (const juce::String& title, const juce::String& patterns, std::function<void (const SampleDropBox::Files&)> answerWith)
        {
            askedTitle = title;
            askedPatterns = patterns;
            answer = std::move (answerWith);
        });

    box.openChooser();
    EXPECT_EQ (askedTitle, "Choose one audio sample, sample folder, or Bopwell pack");
    EXPECT_EQ (askedPatterns, "*.bopwellpack;*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a");
    answer ({});
    EXPECT_TRUE (events.empty()) << "cancelled";
    answer ({ juce::File ("/tmp/kit.bopwellpack") });
    EXPECT_EQ (events, std::vector<std::string> { "files kit.bopwellpack" });
}

TEST (SampleDropBoxChooser, AnAnswerAfterTheBoxIsGoneIsDropped)
{
    // answer outlives the box that made it. Calling it after the box is destroyed must not reach
    // onFilesChosen.
    std::function<void (const SampleDropBox::Files&)> answer;
    auto chosen = false;
    {
        SampleDropBox box;
        box.onFilesChosen = [&chosen] (const SampleDropBox::Files&) { chosen = true; };
        box.setFileChooserLauncher ([&answer] (const juce::String&, const juce::String&, auto answerWith) { answer = answerWith; });
        box.openChooser();
    }
    answer ({ juce::File ("/tmp/kick.wav") });
    EXPECT_FALSE (chosen);
}

// Drawn at twice the design size, so that the 1.8-unit icon stroke covers whole pixels.
TEST (SampleDropBoxPaint, TheLoadingBarFillsUpToTheProgress)
{
    // 392 × 74 is twice the 196 × 37 design size.
    SampleDropBox box;
    box.setSize (392, 74);
    box.setLoading (true, 0.5);
    const auto background = palette::paper;
    const auto image = widgetfixtures::paintOver (box, background);
    // The bar is blue at alpha 0x5c over paper. At progress 0.5, columns 100 and 190 lie in the
    // left half of 392 and are filled, while column 300 is not.
    const auto bar = background.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0x5c)));
    EXPECT_TRUE (bopwell::test::pixelIs (image, 100, 4, bar));
    EXPECT_TRUE (bopwell::test::pixelIs (image, 190, 70, bar));
    EXPECT_TRUE (bopwell::test::pixelIs (image, 300, 4, background));
}

TEST (SampleDropBoxPaint, AMissingPacksFolderIsRed)
{
    const struct
    {
        const char* name;
        juce::Colour icon;
    } cases[] = {
        { "Missing/unreadable pack", juce::Colour (0xffd05749) },
        { "Wax", palette::ink },
        { "My Missing Kit", palette::ink },
    };
    for (const auto& c : cases)
    {
        SampleDropBox box;
        box.setSize (392, 74);
        // Index −1 marks each pack as not built in. Only a name beginning with "Missing" turns the
        // folder red, matching isMissingPack.
        box.setPack (c.name, -1);
        const auto image = widgetfixtures::paintOver (box, palette::paper);
        EXPECT_TRUE (bopwell::test::pixelIs (image, 40, 52, c.icon)) << c.name;         // the folder's floor
        EXPECT_TRUE (bopwell::test::pixelIs (image, 40, 40, palette::paper)) << c.name; // inside it
    }
}

TEST (SampleDropBoxPaint, FilesDraggedOverTheBoxOutlineItInBlue)
{
    SampleDropBox box;
    box.setSize (392, 74);
    // Samples the middle of the top edge, which is plain paper until a file drag enters and blue
    // after.
    const auto top = [&box] { return widgetfixtures::paintOver (box, palette::paper).getPixelAt (196, 4); };
    EXPECT_EQ (top(), palette::paper);
    box.fileDragEnter ({ "/tmp/kick.wav" }, 5, 5);
    EXPECT_EQ (top(), palette::blue);
}

//==============================================================================
// The pack menu opens in a window of its own, so these need a display.
namespace
{
struct OnScreenBox : BoxFixture
{
    // The parent must be on the desktop and visible so the menu can place itself against the box's
    // screen bounds.
    void SetUp() override
    {
        BOPWELL_SKIP_WITHOUT_DISPLAY();
        parent.addToDesktop (0);
        parent.setVisible (true);
    }

    void TearDown() override
    {
        // Any open menu is dismissed before the parent leaves the desktop.
        if (auto* menu = box.openMenu())
            menu->dismiss();
        parent.removeFromDesktop();
    }

    // The row showing `text`, or null.
    BopwellPopupMenu::Row* row (const juce::String& text) const
    {
        // Walks rows by index until getRow returns null, checking openMenu again on each step, and
        // returns the first row whose button text matches.
        for (size_t i = 0; box.openMenu() != nullptr && box.openMenu()->getRow (i) != nullptr; ++i)
            if (box.openMenu()->getRow (i)->getButtonText() == text)
                return box.openMenu()->getRow (i);
        return nullptr;
    }
};
} // namespace

TEST_F (OnScreenBox, SpaceOpensTheMenuAndASecondPressClosesItButShiftSpaceDoesNot)
{
    EXPECT_FALSE (box.keyPressed (shiftSpace));
    EXPECT_EQ (box.openMenu(), nullptr);
    EXPECT_TRUE (box.keyPressed (space));
    ASSERT_NE (box.openMenu(), nullptr);
    // The menu is at least 200 wide, which here is more than the 196-wide box, and opens 8 below
    // the box's bottom edge on screen.
    EXPECT_EQ (box.openMenu()->getWidth(), 200) << "at least 200 wide at the design scale";
    EXPECT_EQ (box.openMenu()->getY(), box.getScreenBounds().getBottom() + 8);
    box.press();
    EXPECT_EQ (box.openMenu(), nullptr);
}

TEST_F (OnScreenBox, TogglingFactoryHidesAndShowsItsPacksWithTheMenuOpen)
{
    box.press();
    ASSERT_NE (row ("Wax"), nullptr);
    // Factory starts open, with Wax shown. Each header click flips it while the menu stays open
    // and reports nothing. The rows change asynchronously, hence the wait on messages.
    for (const auto packsShown : { false, true })
    {
        row ("Factory")->triggerClick();
        ASSERT_TRUE (bopwell::test::messagesEventually ([&] { return (row ("Wax") != nullptr) == packsShown; })) << packsShown;
        EXPECT_NE (box.openMenu(), nullptr);
    }
    EXPECT_TRUE (events.empty());
}

TEST_F (OnScreenBox, APackRowReportsItsIndexAndTheLoadRowOpensTheChooserOrCancels)
{
    juce::String askedTitle;
    box.setFileChooserLauncher ([&askedTitle] (const juce::String& title, const juce::String&, auto) { askedTitle = title; });
    const juce::String loadRow = juce::String::fromUTF8 ("Load Sample Pack\xe2\x80\xa6");

    box.press();
    // Sticky Keyboard is factory index 2, and choosing it closes the menu.
    row ("Sticky Keyboard")->triggerClick();
    ASSERT_TRUE (bopwell::test::messagesEventually ([this] { return ! events.empty(); }));
    EXPECT_EQ (events, std::vector<std::string> { "pack 2" });
    EXPECT_EQ (box.openMenu(), nullptr);

    box.press();
    row (loadRow)->triggerClick();
    // The load row opens the chooser, seen through the title passed to the launcher.
    ASSERT_TRUE (bopwell::test::messagesEventually ([&] { return askedTitle.isNotEmpty(); }));

    box.press();
    // The row is found before the load starts. Once loading, clicking it gives a second event,
    // "cancel", instead of opening the chooser.
    auto* load = row (loadRow);
    box.setLoading (true, 0.1); // a load started while the menu was open
    load->triggerClick();
    ASSERT_TRUE (bopwell::test::messagesEventually ([this] { return events.size() == 2; }));
    EXPECT_EQ (events.back(), "cancel");
}

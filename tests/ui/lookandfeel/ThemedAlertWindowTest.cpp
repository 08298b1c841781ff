/*
 * Drives the themed alert windows through JUCE's modal stack. showThemedMessage and
 * showThemedDialog put a ThemedAlertWindow up as the front modal component, where the tests find
 * it and close it by key or click. They then run the message loop until a SafePointer sees the
 * window deleted and the result callback has fired. The last test builds a window directly and
 * probes its painted pixels for palette colours.
 */
#include "ui/lookandfeel/ThemedAlertWindow.h"

#include "support/MessageLoop.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bopwellui;
using bopwell::test::messagesEventually;
using bopwell::test::paintedImage;
using bopwell::test::pixelIs;

namespace
{
// Index 0 is the topmost modal component; the cast yields null when that is not a themed alert.
ThemedAlertWindow* frontDialog()
{
    return dynamic_cast<ThemedAlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// Only TextButton children count, so the list holds just the window's buttons, in child order.
std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    return buttons;
}

juce::TextButton* buttonNamed (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* button : buttonsOf (window))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

// As the keyboard would: the window's own key handling is not public.
void press (juce::Component& window, int keyCode) { window.keyPressed (juce::KeyPress (keyCode)); }
} // namespace

// The dismissed window is deleted asynchronously, so the SafePointer turning null is awaited on
// the message loop rather than checked at once.
TEST (ThemedAlertWindow, AMessageHasOnlyACloseButtonThatEscapePresses)
{
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    showThemedMessage (nullptr, "Pack not loaded", "The file is not a Bopwell pack.");
    juce::Component::SafePointer<ThemedAlertWindow> dialog (frontDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::NoIcon);
    ASSERT_EQ (buttonsOf (*dialog).size(), 1u);
    EXPECT_EQ (buttonsOf (*dialog)[0]->getButtonText(), "Close");

    press (*dialog, juce::KeyPress::escapeKey);
    EXPECT_TRUE (messagesEventually ([&] { return dialog == nullptr; })) << "deleted once dismissed";
}

// Each case opens a fresh dialog with Keep bound to Return and Discard unbound. The callback must
// report 2 for a Discard click, 1 for Return and 0 when Escape dismisses the dialog.
TEST (ThemedAlertWindow, ADialogReportsTheButtonThatClosedIt)
{
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    const struct
    {
        const char* what;
        std::function<void (ThemedAlertWindow&)> close;
        int result;
    } cases[] = {
        { "Discard clicked", [] (ThemedAlertWindow& w) { buttonNamed (w, "Discard")->triggerClick(); }, 2 },
        { "Return presses Keep", [] (ThemedAlertWindow& w) { press (w, juce::KeyPress::returnKey); }, 1 },
        { "Escape cancels", [] (ThemedAlertWindow& w) { press (w, juce::KeyPress::escapeKey); }, 0 },
    };
    for (const auto& c : cases)
    {
        // No button uses -1, so it marks a callback that has not fired yet.
        auto result = -1;
        auto& shown = showThemedDialog (nullptr, "Unsaved changes", "Keep the changed curve?",
                                        { { "Keep", 1, juce::KeyPress (juce::KeyPress::returnKey) }, { "Discard", 2, {} } },
                                        [&result] (int r) { result = r; });
        juce::Component::SafePointer<ThemedAlertWindow> dialog (&shown);
        EXPECT_EQ (frontDialog(), &shown) << c.what;
        c.close (shown);
        EXPECT_TRUE (messagesEventually ([&] { return dialog == nullptr && result != -1; })) << c.what;
        EXPECT_EQ (result, c.result) << c.what;
    }
}

// Mid-height, the pixel 6 in from the left must be the blush fill and the pixel at the very edge
// the ink outline. The fully transparent top-left corner shows the outline's corner is rounded,
// and the single 32-high button shows sky 6 pixels below its top.
TEST (ThemedAlertWindow, IsBlushPaperOutlinedInInkWithKeyCapButtons)
{
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    ThemedAlertWindow window ("Pack not loaded", "The file is not a Bopwell pack.", juce::MessageBoxIconType::NoIcon);
    window.addButton ("Close", 0);
    EXPECT_NE (dynamic_cast<DialogLookAndFeel*> (&window.getLookAndFeel()), nullptr);

    const auto image = paintedImage (window);
    const auto middle = window.getHeight() / 2;
    EXPECT_TRUE (pixelIs (image, 6, middle, palette::blush));
    EXPECT_TRUE (pixelIs (image, 0, middle, palette::ink));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    ASSERT_EQ (buttonsOf (window).size(), 1u);
    const auto button = buttonsOf (window)[0]->getBounds();
    EXPECT_EQ (button.getHeight(), 32);
    EXPECT_TRUE (pixelIs (image, button.getCentreX(), button.getY() + 6, palette::sky)) << "button face above its text";
}

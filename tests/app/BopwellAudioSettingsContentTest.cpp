/*
 * Tests the audio settings content: how it stacks its title, subtitle and device selector, how its
 * height follows the selector, which MIDI rows it offers, the header and outline it paints, and
 * that each dialog launch opens a separate window.
 */
#include "app/BopwellAudioSettingsContent.h"

#include "support/MessageLoop.h"
#include "ui/lookandfeel/PaintProbe.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

using bopwell::test::pixelIs;

namespace
{
// The device manager is declared first, so it is built before the content that is given it and
// destroyed after it.
struct AudioSettingsRig
{
    juce::AudioDeviceManager devices;
    BopwellAudioSettingsContent content { devices, 0, 2 };
};

// Looks only at direct children and returns the first label whose text matches exactly, or nullptr
// when none does.
juce::Label* labelWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return label;
    return nullptr;
}
} // namespace

TEST (BopwellAudioSettingsContent, StacksTheTitleTheLineAndTheSelector)
{
    AudioSettingsRig rig;
    rig.content.setSize (500, 300);
    auto* title = labelWithText (rig.content, "Audio Settings");
    auto* subtitle = labelWithText (rig.content, "Choose the output device, sample rate and buffer size.");
    ASSERT_NE (title, nullptr);
    ASSERT_NE (subtitle, nullptr);
    // At 500 wide, margins of 16 leave 468; the title runs from 16 to 41 and the subtitle from 41
    // to 63, and the selector starts at 75.
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (16, 16, 468, 25));
    EXPECT_EQ (subtitle->getBounds(), juce::Rectangle<int> (16, 41, 468, 22));
    EXPECT_EQ (rig.content.deviceSelector().getPosition(), juce::Point<int> (16, 75));
    EXPECT_EQ (rig.content.deviceSelector().getWidth(), 468);

    // Traced: 60 minus 16 above and below leaves 28; the title keeps 25, the subtitle gets 3, and
    // the selector starts at 16 + 25 + 3 = 44.
    rig.content.setSize (500, 60); // 28 inside: the title takes 25, the line what is left
    EXPECT_EQ (title->getHeight(), 25);
    EXPECT_EQ (subtitle->getHeight(), 3);
    EXPECT_EQ (rig.content.deviceSelector().getY(), 44);
}

TEST (BopwellAudioSettingsContent, FollowsTheSelectorsOwnSizeButNotTheSizesItHandsIt)
{
    AudioSettingsRig rig;
    auto& selector = rig.content.deviceSelector();
    rig.content.setSize (500, 400);
    // Before sizeForDialog, the height set by the caller is left as it is.
    EXPECT_EQ (rig.content.getHeight(), 400) << "before the dialog sizes it, the selector's height is its own business";

    rig.content.sizeForDialog();
    EXPECT_EQ (rig.content.getWidth(), 500);
    // The content adds 91 around the selector; with the selector at 75, that leaves 16 below it.
    EXPECT_EQ (rig.content.getHeight(), selector.getHeight() + 91);

    // The selector fits its height to its rows whenever it is laid out; the content's own layout
    // must not chase that.
    rig.content.setSize (500, 900);
    EXPECT_EQ (rig.content.getHeight(), 900);

    // Resizing the selector itself pulls the content's height along after it.
    selector.setSize (468, 720); // as when it shows or hides rows: it settles on its own height
    EXPECT_EQ (rig.content.getHeight(), selector.getHeight() + 91);
}

TEST (BopwellAudioSettingsContent, OffersTheMidiOutputForTheHitsNotesButNoMidiInput)
{
    AudioSettingsRig rig;
    rig.content.sizeForDialog();
    // The MIDI labels are searched among the selector's children, not among the content's.
    EXPECT_NE (labelWithText (rig.content.deviceSelector(), "MIDI Output:"), nullptr);
    EXPECT_EQ (labelWithText (rig.content.deviceSelector(), "Active MIDI inputs:"), nullptr);
}

TEST (BopwellAudioSettingsContent, PaintsAHeaderBandInsideAnInkOutline)
{
    AudioSettingsRig rig;
    rig.content.setSize (500, 300);
    // Only the content's own drawing: the selector's widgets lie below the header.
    rig.content.deviceSelector().setVisible (false);
    const auto image = bopwell::test::paintedImage (rig.content);
    // Sampled points: the corner outside the rounding, the left outline at x 1, the header band at
    // y 10, its bottom line at y 65, and the body below it at y 70.
    EXPECT_TRUE (pixelIs (image, 0, 0, bopwellui::palette::blush)) << "outside the round corner";
    EXPECT_TRUE (pixelIs (image, 1, 150, bopwellui::palette::ink));
    EXPECT_TRUE (pixelIs (image, 250, 10, bopwellui::palette::paper));
    EXPECT_TRUE (pixelIs (image, 250, 65, bopwellui::palette::ink)) << "the header's bottom line";
    EXPECT_TRUE (pixelIs (image, 250, 70, bopwellui::palette::blush));
}

TEST (BopwellAudioSettingsContent, OnScreenEachLaunchOpensItsOwnDialog)
{
    // Real windows are opened, so the test is skipped when no display is available.
    BOPWELL_SKIP_WITHOUT_DISPLAY();
    juce::AudioDeviceManager devices;
    // SafePointers go null once their windows are deleted, which the waits below depend on.
    juce::Component::SafePointer<juce::DialogWindow> first (BopwellAudioSettingsContent::launchDialog (devices, 0, 2));
    juce::Component::SafePointer<juce::DialogWindow> second (BopwellAudioSettingsContent::launchDialog (devices, 0, 2));
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.getComponent(), second.getComponent());
    EXPECT_EQ (first->getName(), "Bopwell Audio Settings");
    EXPECT_TRUE (first->isShowing());
    EXPECT_TRUE (second->isShowing());
    EXPECT_FALSE (first->isResizable());

    // As the keyboard would: the window's own key handling is not public.
    static_cast<juce::Component&> (*second).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape closes the dialog through the message loop, so messages are pumped until the second
    // pointer clears.
    EXPECT_TRUE (bopwell::test::messagesEventually ([&] { return second == nullptr; }));
    EXPECT_TRUE (first->isShowing()) << "each closes on its own";
    // Ending the first dialog's modal state is expected to delete it too, and the test waits for
    // that in the same way.
    first->exitModalState (0);
    EXPECT_TRUE (bopwell::test::messagesEventually ([&] { return first == nullptr; }));
}

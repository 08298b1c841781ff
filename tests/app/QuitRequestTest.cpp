#include "app/QuitRequest.h"
#include "support/Eventually.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

// What happened, in order: the app's steps and the dialogs' endings.
struct QuitRig
{
    QuitRig()
    {
        steps.saveState = [this] { events.add ("save"); };
        steps.quit = [this] { events.add ("quit"); };
        steps.askAgain = [this] { answerQuitRequest (steps); };
    }

    // A dialog as the app opens one: modal, deleted once it is dismissed.
    juce::Component::SafePointer<juce::AlertWindow> openDialog (const juce::String& name)
    {
        auto* dialog = new juce::AlertWindow (name, "Discard the calibration?", juce::MessageBoxIconType::QuestionIcon);
        dialog->addButton ("Discard", 1);
        dialog->enterModalState (false,
                                 juce::ModalCallbackFunction::create ([this, name] (int result)
                                                                      { events.add (name + " closed with " + juce::String (result)); }),
                                 true);
        return dialog;
    }

    QuitSteps steps;
    juce::StringArray events;
};

} // namespace

TEST (QuitRequest, WithNoDialogOpenTheAppSavesThenQuitsAtOnce)
{
    QuitRig rig;
    answerQuitRequest (rig.steps);
    EXPECT_EQ (rig.events, juce::StringArray ({ "save", "quit" }));
}

TEST (QuitRequest, OpenDialogsAreCancelledTopmostFirstAndTheQuitComesOnceTheyAreGone)
{
    // An alert window places itself on a display; ctest runs this in a private X server as well.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    QuitRig rig;
    const auto below = rig.openDialog ("below");
    const auto above = rig.openDialog ("above");
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    answerQuitRequest (rig.steps);
    EXPECT_EQ (rig.events, juce::StringArray ("save"));

    ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return rig.events.contains ("quit"); }));
    EXPECT_EQ (rig.events, juce::StringArray ({ "save", "above closed with 0", "below closed with 0", "save", "quit" }));
    EXPECT_EQ (above.getComponent(), nullptr);
    EXPECT_EQ (below.getComponent(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

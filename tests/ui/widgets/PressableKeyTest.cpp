/*
 * Exercises the behaviour all five main-screen keys share through the PressableKey base. A flash
 * looks pressed until its own 90 ms timer fires, a hold outlasts any flash, and only Tab raises
 * the focus flag. The keys are built as their concrete types and held as PressableKey pointers, so
 * each check runs unchanged over every kind.
 */
#include "ui/widgets/KeycapButton.h"
#include "ui/widgets/TextKeyButton.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bopwellui;

namespace
{
// Every key of the main screen shares the flash, hold and focus behaviour.
std::vector<std::unique_ptr<PressableKey>> everyKey()
{
    std::vector<std::unique_ptr<PressableKey>> keys;
    keys.push_back (std::make_unique<KeycapButton> (KeycapButton::Kind::power));
    keys.push_back (std::make_unique<KeycapButton> (KeycapButton::Kind::stop));
    keys.push_back (std::make_unique<KeycapButton> (KeycapButton::Kind::options));
    keys.push_back (std::make_unique<TextKeyButton> (TextKeyButton::Kind::calibrate));
    keys.push_back (std::make_unique<TextKeyButton> (TextKeyButton::Kind::retrySensor));
    return keys;
}
} // namespace

TEST (PressableKey, AFlashLooksPressedUntilItsOwnTimerFires)
{
    for (const auto& key : everyKey())
    {
        // ASSERT stops the test at the first key that already looks pressed, since the flash
        // checks would prove nothing from that state.
        ASSERT_FALSE (key->looksPressed()) << key->getName();
        key->flash();
        EXPECT_TRUE (key->looksPressed()) << key->getName();
        EXPECT_TRUE (key->isTimerRunning()) << key->getName();
        EXPECT_EQ (key->getTimerInterval(), 90) << key->getName();

        // Firing the callback by hand ends the flash and stops the timer without waiting the 90
        // ms.
        static_cast<juce::Timer&> (*key).timerCallback();
        EXPECT_FALSE (key->looksPressed()) << key->getName();
        EXPECT_FALSE (key->isTimerRunning()) << key->getName();
    }
}

TEST (PressableKey, AHeldKeyLooksPressedUntilLetGoEvenAcrossAFlash)
{
    KeycapButton options (KeycapButton::Kind::options);
    options.setHeld (true);
    EXPECT_TRUE (options.looksPressed());

    options.flash();
    // The end of the flash must not clear a hold that was set before it.
    static_cast<juce::Timer&> (options).timerCallback();
    EXPECT_TRUE (options.looksPressed());

    options.setHeld (false);
    EXPECT_FALSE (options.looksPressed());
}

TEST (PressableKey, OnlyFocusByTheTabKeyRaisesTheFocusFlag)
{
    struct Case
    {
        juce::Component::FocusChangeType cause;
        bool ring;
    };
    const Case cases[] = {
        { juce::Component::focusChangedByTabKey, true },
        { juce::Component::focusChangedByMouseClick, false },
        { juce::Component::focusChangedDirectly, false },
    };
    for (const auto& key : everyKey())
        for (const auto& c : cases)
        {
            // One key goes through all three causes in turn, so the focusLost between them must
            // clear the flag before the next cause.
            auto& component = static_cast<juce::Component&> (*key);
            component.focusGained (c.cause);
            EXPECT_EQ (key->hasKeyboardFocusRing(), c.ring) << key->getName() << " " << c.cause;
            component.focusLost (juce::Component::focusChangedByTabKey);
            EXPECT_FALSE (key->hasKeyboardFocusRing()) << key->getName();
        }
}

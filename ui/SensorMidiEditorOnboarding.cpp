#include "ui/SensorMidiEditor.h"

// The safety and use notice: over the whole editor at the first start and whenever the user asks
// for it from the options menu.

void SensorMidiEditor::showOnboarding()
{
    if (onboarding == nullptr)
    {
        onboarding = std::make_unique<bopwellui::OnboardingOverlay>();
        onboarding->onDismiss = [this] { dismissOnboarding(); };
        addChildComponent (*onboarding);
    }
    onboarding->setVisible (true);
    onboarding->toFront (false);
    onboarding->setBounds (getLocalBounds());
    if (! onboarding->isCurrentlyModal (false))
        onboarding->enterModalState (false, nullptr, false);
    // Before the window is on screen there is no focus to take; the editor passes it on once the
    // window gives it the focus.
    if (isShowing())
        onboarding->grabKeyboardFocus();
}

void SensorMidiEditor::focusGained (FocusChangeType)
{
    if (isOnboardingShowing())
        onboarding->grabKeyboardFocus();
}

bool SensorMidiEditor::isOnboardingShowing() const noexcept { return onboarding != nullptr && onboarding->isVisible(); }

void SensorMidiEditor::dismissOnboarding()
{
    onboardingMarker.markSeen();
    if (onboarding->isCurrentlyModal (false))
        onboarding->exitModalState (0);
    onboarding->setVisible (false);
    // The desk keys go to the editor; without this the focus would be left with no one.
    if (isShowing())
        grabKeyboardFocus();
}

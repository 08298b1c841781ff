/*
 * Saves on every request, then either closes dialogs and retries after quitRetryMs or quits.
 */
#include "app/QuitRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwell
{

void answerQuitRequest (const QuitSteps& steps)
{
    steps.saveState();
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (quitRetryMs, steps.askAgain);
        return;
    }
    steps.quit();
}

} // namespace bopwell

#pragma once

#include <juce_events/juce_events.h>

namespace bopwell::test
{

// Runs the message loop, for at most five seconds, until a posted message has brought about a
// state: a click, a closed dialog.
template <typename Condition>
bool messagesEventually (Condition&& condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return condition();
}

} // namespace bopwell::test

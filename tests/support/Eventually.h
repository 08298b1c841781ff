#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace bopwell::test
{

// Waits, in real time and for at most five seconds, for another thread to reach a state.
template <typename Condition>
bool eventually (Condition&& condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

// Runs the message loop, for at most five seconds, until a state is reached: for what timers and
// other threads post to the message thread. Call it on the message thread.
template <typename Condition>
bool eventuallyOnMessageThread (Condition&& condition)
{
    for (int i = 0; i < 500; ++i)
    {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return condition();
}

} // namespace bopwell::test

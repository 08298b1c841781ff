/*
 * Checks QuitSignals, which, while it exists, turns each signal in its handled list into a call of
 * the given function through the message loop. When destroyed, it puts the earlier handlers back.
 */
#include "app/QuitSignals.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using bopwell::QuitSignals;

namespace
{

// Atomic because a signal handler writes it.
std::atomic<int> earlierHandlerCalls { 0 };
void earlierHandler (int) { earlierHandlerCalls.fetch_add (1); }

} // namespace

TEST (QuitSignals, EachQuitSignalAsksTheMessageThreadToQuitOnce)
{
    // Each signal gets a fresh QuitSignals and counter. Two raises must give exactly two calls, so
    // repeated signals are neither merged nor dropped.
    for (const int signal : QuitSignals::handled)
    {
        int asked = 0;
        const QuitSignals signals ([&asked] { ++asked; });
        ASSERT_EQ (::raise (signal), 0);
        EXPECT_TRUE (bopwell::test::messagesEventually ([&asked] { return asked > 0; })) << ::strsignal (signal);
        // Another signal after it asks again, as a second Ctrl+C would.
        ASSERT_EQ (::raise (signal), 0);
        EXPECT_TRUE (bopwell::test::messagesEventually ([&asked] { return asked > 1; })) << ::strsignal (signal);
        EXPECT_EQ (asked, 2) << ::strsignal (signal);
    }
}

TEST (QuitSignals, TheEarlierHandlersComeBackWhenItGoes)
{
    struct sigaction earlier
    {
    }, before {};
    earlier.sa_handler = earlierHandler;
    sigemptyset (&earlier.sa_mask);
    ::sigaction (SIGHUP, &earlier, &before);
    {
        const QuitSignals signals ([] {});
    }
    ASSERT_EQ (::raise (SIGHUP), 0);
    // Exactly one call shows that the destructor restored the earlier handler. The saved
    // disposition is then put back for the tests that follow.
    EXPECT_EQ (earlierHandlerCalls.load(), 1);
    ::sigaction (SIGHUP, &before, nullptr);
}

#pragma once

#include <functional>

namespace bopwell
{

// How long a quit waits for the dialogs it closed to finish closing before it is asked again.
inline constexpr int quitRetryMs = 100;

// What a quit request needs from the app.
struct QuitSteps
{
    std::function<void()> saveState; // every holder's processor state, into the settings
    std::function<void()> quit;      // ends the message loop
    std::function<void()> askAgain;  // the same request, made again
};

// Answers a request to quit. The state is saved first, so that nothing is lost whatever the open
// dialogs do as they go. An open dialog would be left behind by a quit, so each is closed as if
// cancelled, topmost first, and the request is made again a little later, once their own closing
// has run; with no dialog open, the app quits now. Message thread only.
void answerQuitRequest (const QuitSteps& steps);

} // namespace bopwell

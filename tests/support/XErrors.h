#pragma once

namespace bopwell::test
{

// Lets the X errors of the windows a test shows pass, as they pass in the app. JUCE asks every
// window it shows for atoms that only a window manager makes, and in an X server without one, such
// as the tests' own, the answer is an error. A JUCE application installs an X error handler that
// lets it pass; this program is no JUCE application, so without one Xlib's default ends it.
void letXErrorsPass();

} // namespace bopwell::test

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace
{
// A JUCE application shrugs off X errors (a window-manager atom that a bare X server never made,
// say); JUCE installs that handler for applications only. The tests that open windows get the same,
// instead of Xlib's default, which ends the process.
void ignoreXErrorsLikeAJuceApp()
{
#if JUCE_LINUX
    using ErrorHandler = int (*) (void* display, void* event);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        if (auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setErrorHandler ([] (void*, void*) { return 0; });
#endif
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ignoreXErrorsLikeAJuceApp();
    // The processor is a JUCE object; JUCE wants its message manager to exist first.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

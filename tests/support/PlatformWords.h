#pragma once

#include <juce_core/juce_core.h>

namespace bopwell::test
{

// Of a text whose macOS and Linux words differ, the words this build shows. JUCE's own platform
// test, not the app's, decides, so a build that picked the wrong words would fail here.
inline juce::String onThisBuild (const char* macOSWords, const char* linuxWords)
{
#if JUCE_MAC
    constexpr bool macOSBuild = true;
#else
    constexpr bool macOSBuild = false;
#endif
    return macOSBuild ? macOSWords : linuxWords;
}

} // namespace bopwell::test

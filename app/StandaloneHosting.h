#pragma once

// JUCE's standalone holder and window come as one header outside the modules we compile; it needs
// the audio utilities first, and the processor-creation hook the app defines in main.cpp.
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

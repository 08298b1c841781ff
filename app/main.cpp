#include "app/BopwellStandaloneApp.h"

// JUCE's holder asks this hook for its processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return BopwellStandaloneApp::createProcessor(); }

START_JUCE_APPLICATION (BopwellStandaloneApp)

#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bopwell
{

// The key under which JUCE's holder keeps the processor's state.
inline constexpr const char* storedStateKey = "filterState";

// Whether the settings JUCE's holder and the window are about to read can be read safely and used:
// the file was read as a whole, and the stored state decodes within its 1 MiB limit and as a state.
// The state is the only value whose text decides how much memory reading it takes; the rest are
// numbers, flags, paths and the audio setup's XML, which read within the text's own size. A path
// that is not a file at all is the saving side's to report: nothing was read from it.
bool settingsAreUsable (const juce::PropertiesFile& settings);

// Makes sure nothing unusable is read at start: unusable settings are moved to Bopwell.settings.bad
// beside the file (replacing one set aside before) and the app starts from its defaults. Returns
// what to tell the user once, or "" when the settings were fine.
juce::String setAsideUnusableSettings (juce::ApplicationProperties& properties);

} // namespace bopwell

#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace bopwell
{

// The command line's words: split at spaces, tabs, carriage returns and line feeds, except inside
// double quotes, which hold a path with spaces together and are dropped.
juce::StringArray commandLineTokens (const juce::String& commandLine);

// The sample pack to open from a command line: its only absolute path, when that is a .bopwellpack
// file. Several files at once, or anything else, open nothing, without a word to the user. This
// reads no disk: a missing file is ignored too, so the caller checks that it exists.
std::optional<juce::File> packFileToOpen (const juce::String& commandLine);

} // namespace bopwell

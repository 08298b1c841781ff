#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace bopwell
{

// Reads the text form in which JUCE's holder stores the processor's state in the settings file: the
// byte count in decimal, a dot, then six bits a character, lowest first, from the alphabet
// ".A-Za-z0-9+". JUCE's own reader sizes its block from the digits before it has seen a character
// after them, so a negative or huge count takes the app down before it has a window. This reader
// refuses such text before anything is allocated: a count that is not plain digits, over the
// limit, or not exactly what the characters after the dot carry, and any character outside the
// alphabet. Nothing when refused.
std::optional<juce::MemoryBlock> decodeFrameworkBase64 (const juce::String& text, std::size_t maxBytes);

} // namespace bopwell

/*
 * Checks and decodes the stored-state text in two passes. The first pass checks and counts the
 * digits before the first dot and every character after it. Only then is a zeroed block of the
 * stated size made and filled six bits at a time. Any failed check ends the decode with nothing.
 */
#include "app/FrameworkBase64.h"

#include <cstring>

namespace bopwell
{

namespace
{
    constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    constexpr int bitsPerCharacter = 6;

    // The count before the dot, when it is plain digits no larger than the limit.
    std::optional<std::size_t> byteCount (juce::String::CharPointerType digits, juce::String::CharPointerType dot, std::size_t maxBytes)
    {
        if (digits == dot)
            return std::nullopt;
        std::size_t count = 0;
        for (; digits != dot; ++digits)
        {
            const auto c = *digits;
            if (c < '0' || c > '9')
                return std::nullopt;
            // Checked after every digit, so a long run of digits is refused as soon as it passes
            // maxBytes.
            count = count * 10 + static_cast<std::size_t> (c - '0');
            if (count > maxBytes)
                return std::nullopt;
        }
        return count;
    }

    int sixBitsOf (juce::juce_wchar c)
    {
        // Only ASCII can be in the alphabet, and zero is excluded because strchr would otherwise
        // find the string's terminator and return an index.
        if (c <= 0 || c > 127)
            return -1;
        const auto* found = std::strchr (alphabet, static_cast<int> (c));
        return found != nullptr ? static_cast<int> (found - alphabet) : -1;
    }
} // namespace

std::optional<juce::MemoryBlock> decodeFrameworkBase64 (const juce::String& text, std::size_t maxBytes)
{
    const auto start = text.getCharPointer();
    const auto dot = start.indexOf (static_cast<juce::juce_wchar> ('.'));
    if (dot < 0)
        return std::nullopt;
    const auto afterDigits = start + dot;
    const auto count = byteCount (start, afterDigits, maxBytes);
    if (! count)
        return std::nullopt;

    // Every character is checked and counted before the block is made.
    const auto characters = afterDigits + 1;
    // Rounds the bit count up to whole characters: 4 bytes are 32 bits, so (32 + 5) / 6 gives 6
    // characters.
    const auto expectedCharacters = (*count * 8 + bitsPerCharacter - 1) / bitsPerCharacter;
    std::size_t seen = 0;
    for (auto c = characters; ! c.isEmpty(); ++c, ++seen)
        if (seen == expectedCharacters || sixBitsOf (*c) < 0)
            return std::nullopt;
    if (seen != expectedCharacters)
        return std::nullopt;

    juce::MemoryBlock bytes (*count, true);
    int bit = 0;
    for (auto c = characters; ! c.isEmpty(); ++c, bit += bitsPerCharacter)
        bytes.setBitRange (static_cast<std::size_t> (bit), bitsPerCharacter, sixBitsOf (*c));
    return bytes;
}

} // namespace bopwell

/*
 * Checks decodeFrameworkBase64 against the size, dot, text form that JUCE's
 * MemoryBlock::toBase64Encoding writes. Every size up to the given limit round-trips. A size that
 * is missing, signed, padded, beyond 32 bits, over the limit or unequal to what the text holds is
 * refused, as is any character outside the encoder's alphabet.
 */
#include "app/FrameworkBase64.h"

#include <gtest/gtest.h>

using bopwell::decodeFrameworkBase64;

namespace
{

juce::MemoryBlock patternedBytes (std::size_t size)
{
    juce::MemoryBlock bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> ((i * 37 + 11) & 0xff);
    return bytes;
}

} // namespace

TEST (FrameworkBase64, ReadsWhatJuceWritesAtEverySizeUpToTheLimit)
{
    constexpr std::size_t limit = 4096;
    // Sizes 0 to 4 cover every length of a final partial group. The last size equals the limit,
    // which must still be accepted.
    for (const std::size_t size :
         { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 2 }, std::size_t { 3 }, std::size_t { 4 }, std::size_t { 100 }, limit })
    {
        const auto bytes = patternedBytes (size);
        const auto decoded = decodeFrameworkBase64 (bytes.toBase64Encoding(), limit);
        ASSERT_TRUE (decoded.has_value()) << size;
        EXPECT_EQ (*decoded, bytes) << size;
    }
}

TEST (FrameworkBase64, RefusesWhatWouldMakeJuceAllocateWithoutBoundOrReadGarbage)
{
    // 1025 bytes against the limit of 1024 used below: a well-formed encoding refused on its size
    // alone.
    const auto overTheLimit = patternedBytes (1025).toBase64Encoding();
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "negative size", "-1.AAAAAAAA" },
        { "size past 32 bits", "3000000000.AAAA" },
        { "size over the limit", overTheLimit },
        { "size larger than its text", "10.AAAA" },
        { "more text than the size", "1.AAA" },
        { "sign before the size", "+1.AA" },
        { "space before the size", " 1.AA" },
        { "no size", ".AA" },
        { "no dot", "AAAA" },
        { "empty", "" },
        { "character outside the alphabet", "2.A=A" },
        { "character outside ASCII", juce::String::fromUTF8 ("2.A\xc3\xa9"
                                                             "A") },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decodeFrameworkBase64 (c.text, 1024).has_value()) << c.what;
}

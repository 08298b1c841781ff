/*
 * Checks the frame a later start sends its command line in: a four-byte length, most significant
 * byte first, then that many bytes of UTF-8. Encoding refuses text longer than
 * maxHandedCommandLineBytes of UTF-8. Decoding accepts only bytes that form exactly one frame
 * within that limit, holding valid UTF-8 with no zero byte. frameOf builds frames by hand with a
 * header that may disagree with its payload, so the decoder can be fed broken input.
 */
#include "app/CommandLineFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

using namespace bopwell;

namespace
{

// A frame whose header says `length`, followed by `payload`, whatever its real size.
juce::MemoryBlock frameOf (std::uint32_t length, const std::string& payload)
{
    // Each shift brings one byte of the length to the bottom, and the cast keeps only that byte.
    // So 5 becomes 00 00 00 05, and 0x01020304 becomes 01 02 03 04.
    const std::uint8_t header[] = { static_cast<std::uint8_t> (length >> 24), static_cast<std::uint8_t> (length >> 16),
                                    static_cast<std::uint8_t> (length >> 8), static_cast<std::uint8_t> (length) };
    juce::MemoryBlock frame (header, sizeof (header));
    frame.append (payload.data(), payload.size());
    return frame;
}

std::optional<juce::String> decode (const juce::MemoryBlock& bytes) { return decodeCommandLineFrame (bytes.getData(), bytes.getSize()); }

} // namespace

TEST (CommandLineFrame, TheLengthGoesFirstMostSignificantByteFirst)
{
    // The é takes two UTF-8 bytes, so the four characters of /k/é give a length of 5, not 4.
    const auto frame = encodeCommandLineFrame (juce::String::fromUTF8 ("/k/\xc3\xa9"));
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (*frame, frameOf (5, "/k/\xc3\xa9"));
}

TEST (CommandLineFrame, EveryCommandLineUpToTheLimitComesBackAsItWent)
{
    // The last case is exactly the limit in one-byte letters, so a command line of the limit's own
    // size must still encode.
    const juce::String cases[] = {
        "",
        "/home/ana/kit.bopwellpack",
        "--flag \t\"/home/ana/My Kits/Big Room.bopwellpack\"\r\n",
        juce::String::fromUTF8 ("/home/zo\xc3\xab/\xe6\xa5\xbd\xe5\x99\xa8/\xf0\x9f\xa5\x81.bopwellpack"),
        juce::String::repeatedString ("a", static_cast<int> (maxHandedCommandLineBytes)),
    };
    for (const auto& commandLine : cases)
    {
        const auto frame = encodeCommandLineFrame (commandLine);
        ASSERT_TRUE (frame.has_value()) << commandLine.substring (0, 40);
        // A frame has no padding or terminator: for /home/ana/kit.bopwellpack it is the header
        // plus 25 bytes.
        EXPECT_EQ (frame->getSize(), commandLineFrameHeaderBytes + commandLine.getNumBytesAsUTF8());
        EXPECT_EQ (decode (*frame), commandLine) << commandLine.substring (0, 40);
    }
}

TEST (CommandLineFrame, ACommandLineOverTheLimitHasNoFrame)
{
    // The limit counts UTF-8 bytes, not characters: 32768 two-byte letters fill it exactly.
    const auto twoByteLetters = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 32768);
    EXPECT_TRUE (encodeCommandLineFrame (twoByteLetters).has_value());
    EXPECT_FALSE (encodeCommandLineFrame (twoByteLetters + "a").has_value());
    EXPECT_FALSE (
        encodeCommandLineFrame (juce::String::repeatedString ("a", static_cast<int> (maxHandedCommandLineBytes) + 1)).has_value());
}

TEST (CommandLineFrame, AnythingButOneWholeFrameDecodesToNothing)
{
    // This payload really has the length its header gives, so only the limit can reject it, unlike
    // the disagreeing headers around it.
    const std::string overLimit (maxHandedCommandLineBytes + 1, 'a');
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // Each case fails on one count: too short to hold a header, a header that disagrees with the
    // bytes after it, a length past the limit, a byte that cannot occur in UTF-8, or a zero byte
    // inside otherwise valid text.
    const Case cases[] = {
        { "nothing at all", {} },
        { "a header cut short", juce::MemoryBlock ("\0\0\0", 3) },
        { "fewer bytes than the header says", frameOf (10, "/home/ana") },
        { "more bytes than the header says", frameOf (3, "/home/ana") },
        { "a header over the limit", frameOf (static_cast<std::uint32_t> (overLimit.size()), overLimit) },
        { "a header with every bit set", frameOf (0xffffffffu, "abc") },
        { "text that is not UTF-8", frameOf (4, "/k/\xff") },
        { "a zero byte inside the text", frameOf (4, std::string ("/k\0k", 4)) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decode (c.bytes).has_value()) << c.what;
}

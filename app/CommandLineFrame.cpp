/*
 * Builds and checks the frame a later start sends to the running app. Encoding puts the UTF-8
 * length before the text, most significant byte first. Decoding accepts only bytes that are
 * exactly one such frame within the limit, with no zero byte and valid UTF-8. Both sides share the
 * header constants, so the layout changes in both together.
 */
#include "app/CommandLineFrame.h"

#include <cstdint>
#include <cstring>

namespace bopwell
{

std::optional<juce::MemoryBlock> encodeCommandLineFrame (const juce::String& commandLine)
{
    const auto length = commandLine.getNumBytesAsUTF8();
    if (length > maxHandedCommandLineBytes)
        return std::nullopt;

    juce::MemoryBlock frame (commandLineFrameHeaderBytes + length);
    auto* bytes = static_cast<std::uint8_t*> (frame.getData());
    for (std::size_t i = 0; i < commandLineFrameHeaderBytes; ++i)
        bytes[i] = static_cast<std::uint8_t> (length >> (8 * (commandLineFrameHeaderBytes - 1 - i)));
    std::memcpy (bytes + commandLineFrameHeaderBytes, commandLine.toRawUTF8(), length);
    return frame;
}

std::optional<juce::String> decodeCommandLineFrame (const void* data, std::size_t size)
{
    if (size < commandLineFrameHeaderBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::size_t length = 0;
    for (std::size_t i = 0; i < commandLineFrameHeaderBytes; ++i)
        length = (length << 8) | bytes[i];
    // The size must match exactly: extra bytes after the text, or fewer than the header promised,
    // are refused.
    if (length > maxHandedCommandLineBytes || size != commandLineFrameHeaderBytes + length)
        return std::nullopt;

    const auto* text = reinterpret_cast<const char*> (bytes + commandLineFrameHeaderBytes);
    // A zero byte would cut the text short where the running app reads it.
    if (std::memchr (text, 0, length) != nullptr || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return std::nullopt;
    return juce::String::fromUTF8 (text, static_cast<int> (length));
}

} // namespace bopwell

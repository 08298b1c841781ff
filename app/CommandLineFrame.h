#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace bopwell
{

// How a later start hands its command line to the running Bopwell over the instance socket: one
// frame per connection, the command line's UTF-8 length as four bytes, most significant first,
// then the UTF-8 itself. The size is bounded so that whatever connects can make the running app
// hold no more than one frame.
inline constexpr std::size_t commandLineFrameHeaderBytes = 4;
inline constexpr std::size_t maxHandedCommandLineBytes = 64 * 1024;
inline constexpr std::size_t maxCommandLineFrameBytes = commandLineFrameHeaderBytes + maxHandedCommandLineBytes;

// The frame for a command line; nothing when its UTF-8 is longer than the limit.
std::optional<juce::MemoryBlock> encodeCommandLineFrame (const juce::String& commandLine);

// The command line in everything one connection sent before it closed. Nothing unless the bytes
// are exactly one frame within the limit and its text is valid UTF-8: a start that died
// mid-sentence, or anything else that found the socket, opens nothing.
std::optional<juce::String> decodeCommandLineFrame (const void* data, std::size_t size);

} // namespace bopwell

/*
 * Parses and writes key press lists: one time in milliseconds per line, with blank lines and '#'
 * lines skipped. readKeyPressFile reads a regular file in 64 KiB chunks and hands the text to
 * readKeyPressText. That function checks size, line length, value range, order and count against
 * KeyPressBounds, and stops at the first broken rule with a message naming the line. keyPressText
 * writes the same form back, opening with a '#' line that the reader skips.
 */
#include "sensor/KeyPressFile.h"

#include "core/RegularFile.h"
#include "core/TextFields.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace bopwell
{

namespace
{
    // Builds a failed result: ok is false, the message is set, and there are no times.
    KeyPressReadResult failure (std::string message) { return { false, std::move (message), {} }; }

    std::string lineLabel (size_t lineNumber) { return "Line " + std::to_string (lineNumber) + " of the key presses"; }
} // namespace

KeyPressReadResult readKeyPressText (const std::string& text, const KeyPressBounds& bounds)
{
    // The whole text is refused before any line is looked at. The message gives the bound in whole
    // MiB, so the default prints as 16 MiB and a bound that is not a whole MiB is rounded down in
    // the text.
    if (static_cast<std::int64_t> (text.size()) > bounds.largestFileBytes)
        return failure ("The key presses take more than the " + std::to_string (bounds.largestFileBytes / (1024 * 1024)) + " MiB they may.");

    KeyPressReadResult result;
    std::string_view rest (text);
    for (size_t lineNumber = 1; ! rest.empty(); ++lineNumber)
    {
        // For "5\n7" the first pass takes "5" and leaves "7". A last line with no newline is taken
        // whole, and a trailing newline empties rest, so it adds no extra line.
        const auto newline = rest.find ('\n');
        const auto raw = rest.substr (0, newline);
        rest.remove_prefix (newline == std::string_view::npos ? rest.size() : newline + 1);
        if (raw.size() > bounds.longestLineBytes)
            return failure (lineLabel (lineNumber) + " is longer than " + std::to_string (bounds.longestLineBytes) + " bytes.");

        const auto line = trimBlanks (raw);
        if (line.empty() || line.front() == '#')
            continue;
        const auto time = parseFiniteField (line);
        if (! time || std::abs (*time) > bounds.largestTimeMs)
            return failure (lineLabel (lineNumber) + " is not a time in milliseconds: \"" + std::string (line) + "\".");
        // Equal times pass, so the list is never decreasing rather than strictly increasing.
        if (! result.timesMs.empty() && *time < result.timesMs.back())
            return failure (lineLabel (lineNumber) + " goes back in time.");
        // Checked before the push, so exactly mostPresses times are accepted and the next one
        // fails.
        if (result.timesMs.size() == bounds.mostPresses)
            return failure (lineLabel (lineNumber) + ": at most " + std::to_string (bounds.mostPresses) + " key presses may be given.");
        result.timesMs.push_back (*time);
    }
    result.ok = true;
    return result;
}

KeyPressReadResult readKeyPressFile (const std::string& path, const KeyPressBounds& bounds)
{
    RegularFile file (path);
    if (file.status() == RegularFile::Status::notRegular)
        return failure ("Could not read the key press file \"" + path + "\": it is not a regular file.");
    if (! file.isOpen())
        return failure ("Could not open the key press file \"" + path + "\".");

    // Reading stops once past the bound: that much already tells the file is too large.
    std::string text;
    std::array<char, 64 * 1024> chunk {};
    for (;;)
    {
        const auto got = file.read (chunk.data(), chunk.size());
        if (got < 0)
            return failure ("Could not read the key press file \"" + path + "\".");
        if (got == 0)
            break;
        text.append (chunk.data(), static_cast<size_t> (got));
        // At this point text is at most one chunk past the bound, and readKeyPressText then
        // refuses it by size.
        if (static_cast<std::int64_t> (text.size()) > bounds.largestFileBytes)
            break;
    }
    return readKeyPressText (text, bounds);
}

std::string keyPressText (const std::vector<double>& timesMs)
{
    std::string text = "# key presses, ms on the stream's clock\n";
    for (const double t : timesMs)
    {
        std::array<char, 32> buffer {};
        // to_chars without a format gives the shortest digits that read back as the same double,
        // so writing and rereading keeps each time exactly.
        const auto end = std::to_chars (buffer.data(), buffer.data() + buffer.size(), t).ptr;
        text.append (buffer.data(), end);
        text.push_back ('\n');
    }
    return text;
}

} // namespace bopwell

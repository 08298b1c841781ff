#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bopwell
{

// When keys were pressed beside a recorded stream, one time in milliseconds a line on the
// stream's t_ms clock, so that a replay can tell typing from taps as the app does live. Lines
// starting with '#' and blank lines are skipped. An hour of fast typing (ten keys a second) fits
// the row bound many times over.
struct KeyPressBounds
{
    std::int64_t largestFileBytes = std::int64_t { 16 } * 1024 * 1024;
    std::size_t longestLineBytes = 64;
    std::size_t mostPresses = 1'000'000;
    double largestTimeMs = 1e13; // as a stream's t_ms
};

struct KeyPressReadResult
{
    bool ok = false;
    std::string message; // a complete sentence when !ok
    std::vector<double> timesMs; // never decreasing
};

KeyPressReadResult readKeyPressText (const std::string& text, const KeyPressBounds& bounds = {});
// The same from a file, which must be a regular file (a FIFO or a device is refused unread).
KeyPressReadResult readKeyPressFile (const std::string& path, const KeyPressBounds& bounds = {});

// The form readKeyPressText reads back.
std::string keyPressText (const std::vector<double>& timesMs);

} // namespace bopwell

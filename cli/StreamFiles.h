#pragma once

#include "cli/CliArgs.h"
#include "sensor/SensorReader.h"
#include "sensor/platform/DeskModel.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bopwell::cli
{

// One row of a stream: the sample and its arrival in milliseconds from the first.
using StreamRow = std::pair<SensorReader::Sample, double>;

// Writes a sample stream file row by row, the comment first, into a file that replaces the target
// only once whole.
bool writeStreamFile (const juce::File& target, const std::string& comment, size_t rowCount, const std::function<StreamRow (size_t)>& rowAt);

// A list of taps "T[:G],..." within a stream of the given length: times in seconds, strengths in g
// (ordinary when left out); "none" or nothing for no taps.
std::optional<UsageError> parseTaps (const std::string& text, double seconds, std::vector<DeskTap>& taps);

} // namespace bopwell::cli

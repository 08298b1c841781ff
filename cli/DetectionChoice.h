#pragma once

#include "cli/CliArgs.h"

#include <iosfwd>
#include <optional>
#include <vector>

class SensorMidiProcessor;

namespace bopwell
{
class ReplayRig;
}

namespace bopwell::cli
{

// Which detector a command runs: steady detection, as the app does by default, or with
// --described the detector exactly as every setup describes it; and, from --key-events FILE, when
// keys were pressed beside the stream.
struct DetectionChoice
{
    bool steady = true;
    std::vector<double> keyPressesMs;

    void applyTo (SensorMidiProcessor& processor) const;
    // The same, with the key presses handed on as the rig feeds the stream.
    void applyTo (ReplayRig& rig) const;
};

// The options' help lines, shared by every command that detects.
extern const char* const detectionOptionsHelp;
extern const char* const describedFlag;
extern const char* const keyEventsOption;

// Nothing when the key press file cannot be used; why is then printed.
std::optional<DetectionChoice> readDetectionChoice (const CliArgs& args, std::ostream& err);

} // namespace bopwell::cli

/*
 * Reads and applies the detection options that commands share: --described turns steady detection
 * off, and --key-events loads key-press times. readDetectionChoice builds the choice from parsed
 * arguments, and applyTo then sets it on a processor or, with the key presses, on a replay rig.
 */
#include "cli/DetectionChoice.h"

#include "engine/SteadyDetection.h"
#include "processor/ReplayRig.h"
#include "sensor/KeyPressFile.h"

#include <ostream>

namespace bopwell::cli
{

const char* const detectionOptionsHelp = "  --described            the detector exactly as described, without steady detection's\n"
                                         "                         judgement of each crossing (the app's Options > Steady detection off)\n"
                                         "  --key-events FILE      times of key presses, one in ms a line on the stream's t_ms clock,\n"
                                         "                         as the app hears the keyboard: a desk shaken by typing is no tap\n";
const char* const describedFlag = "described";
const char* const keyEventsOption = "key-events";

void DetectionChoice::applyTo (SensorMidiProcessor& processor) const { processor.setSteadyDetection (steady); }

void DetectionChoice::applyTo (ReplayRig& rig) const
{
    applyTo (rig.processor);
    rig.setKeyPresses (keyPressesMs);
}

std::optional<DetectionChoice> readDetectionChoice (const CliArgs& args, std::ostream& err)
{
    DetectionChoice choice;
    // Without the flag, steady follows SteadyDetection::onByDefault instead of being forced on.
    choice.steady = args.flag (describedFlag) ? false : SteadyDetection::onByDefault;
    if (const auto path = args.text (keyEventsOption))
    {
        auto read = readKeyPressFile (*path);
        // An unreadable or malformed file prints its message and yields no choice, which runDetect
        // treats as failure.
        if (! read.ok)
        {
            err << read.message << "\n";
            return std::nullopt;
        }
        choice.keyPressesMs = std::move (read.timesMs);
    }
    return choice;
}

} // namespace bopwell::cli

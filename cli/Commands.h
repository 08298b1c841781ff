#pragma once

#include "app/SetupFiles.h"
#include "cli/CliArgs.h"
#include "sensor/SampleStreamCsv.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class SensorMidiProcessor;

namespace bopwell::cli
{

struct Command
{
    const char* name;
    const char* summary;
    std::string help; // the full --help text
    std::vector<std::string> options;
    int (*run) (const CliArgs& args, std::ostream& out, std::ostream& err);
    std::vector<std::string> flags {};
    bool readsStream = false; // its help then ends with the stream's bounds
};

const std::vector<Command>& commands();

int runDetect (const CliArgs& args, std::ostream& out, std::ostream& err);
int runSimulate (const CliArgs& args, std::ostream& out, std::ostream& err);
int runRender (const CliArgs& args, std::ostream& out, std::ostream& err);
int runLive (const CliArgs& args, std::ostream& out, std::ostream& err);
int runCalibrate (const CliArgs& args, std::ostream& out, std::ostream& err);
int runPack (const CliArgs& args, std::ostream& out, std::ostream& err);
int runCapture (const CliArgs& args, std::ostream& out, std::ostream& err);
int runSetup (const CliArgs& args, std::ostream& out, std::ostream& err);
int runRecord (const CliArgs& args, std::ostream& out, std::ostream& err);
int runSensors (const CliArgs& args, std::ostream& out, std::ostream& err);
int runFakeSensor (const CliArgs& args, std::ostream& out, std::ostream& err);

// The outcome of writing a setup file: the alert the app would show, or the path written and its size.
struct SavedSetup
{
    std::optional<SetupAlert> alert;
    juce::String path;
    size_t bytes = 0;
};

// Writes the processor's setup as the Export command does: given the .bopwellsetup extension when
// it has another, through a temporary file, so a failed write leaves an existing file as it was.
SavedSetup exportSetupFile (SensorMidiProcessor& processor, const std::string& path);

// Restores a setup file (binary or JSON) into the processor as the app would at start-up; on a
// refused file prints why and returns false. Notes of the restore (a missing pack) are printed too.
bool applySetupFile (const std::string& path, SensorMidiProcessor& processor, std::ostream& err);

// Reads a sample stream file whose rows without t_ms arrive at rateHz; on failure prints the
// reason and returns false.
bool readStream (const std::string& path, double rateHz, SampleStream& stream, std::ostream& err);

// The lock that keeps two programs from driving one accelerometer: the user's own for the sensors
// under /, and one inside any other --root, whose sensors are no one else's.
juce::File sensorLockUnder (const std::string& root);

// Prints "bopwell-cli NAME: problem" and the hint to --help; returns exitUsage.
int reportUsageError (const std::string& command, const UsageError& error, std::ostream& err);

} // namespace bopwell::cli

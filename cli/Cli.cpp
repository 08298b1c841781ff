/*
 * Dispatches bopwell-cli. run checks the arguments and finds the command whose name matches the
 * first one in the table that commands builds. It parses the remaining arguments against that
 * command's options and flags, then either prints its help or calls its handler with the output
 * and error streams. The same table feeds the overview's command list and marks the commands that
 * read a stream, whose help gains the reader's bounds. The shared helpers report usage errors,
 * read stream files and place the sensor lock.
 */
#include "cli/Cli.h"

#include "app/AppPlaces.h"
#include "cli/Commands.h"
#include "cli/DetectionChoice.h"

#include <cstdio>
#include <ostream>

namespace bopwell::cli
{

namespace
{
    // The same text serves two exits: it goes to out when help is asked for and to err when no
    // command is given. The commands are listed in the table's order, one summary per line.
    void printOverview (std::ostream& out)
    {
        out << "Usage: bopwell-cli COMMAND [ARGS...]\n"
               "\n"
               "The headless face of Bopwell's tap engine.\n"
               "\n"
               "Commands:\n";
        // Pads each name to a 12-character column so the summaries line up: "detect" gets six
        // spaces, and "fake-sensor", the longest at 11 characters, gets one. The padding assumes
        // every name is shorter than 12 characters.
        for (const auto& command : commands())
            out << "  " << command.name << std::string (12 - std::string (command.name).size(), ' ') << command.summary << "\n";
        // Points to per-command help, which run serves once a command's arguments have been
        // parsed.
        out << "\nRun 'bopwell-cli COMMAND --help' for a command's arguments.\n";
    }

    // Told where a user meets them, from the very values the reader checks.
    std::string streamBoundsHelp()
    {
        const SampleStreamBounds bounds;
        // The formatted paragraph must fit in 719 characters plus its terminator. snprintf cuts
        // anything longer but still ends the buffer with a null.
        char text[720];
        // largestFileBytes is shown in whole MiB by integer division, so a bound of 1.5 MiB would
        // read as 1. Each double uses %.15g, which prints up to 15 significant digits without
        // trailing zeros: 16 shows as 16 and 0.5 as 0.5. The acceleration, rotation and time
        // bounds are each passed twice, for the negative and the positive end of their ranges.
        std::snprintf (text, sizeof (text),
                       "\n"
                       "The stream is refused, naming the line at fault, past any of these bounds: lines of at most\n"
                       "%zu bytes; at most %lld MiB and %zu rows; ax, ay, az within -%.15g to %.15g g; gx, gy, gz\n"
                       "within -%.15g to %.15g degrees per second; t_ms within -%.15g to %.15g ms, never\n"
                       "decreasing and never more than %.15g ms after the row before; the last row at most %.15g ms\n"
                       "after the first (rows without t_ms arriving at --rate). A FIFO, device or folder is refused\n"
                       "unread.\n",
                       bounds.longestLineBytes, static_cast<long long> (bounds.largestFileBytes / (1024 * 1024)), bounds.mostRows,
                       bounds.largestAccelerationG, bounds.largestAccelerationG, bounds.largestRotationDps, bounds.largestRotationDps,
                       bounds.largestTimeMs, bounds.largestTimeMs, bounds.longestGapMs, bounds.longestSpanMs);
        // The buffer becomes a std::string up to its first null, which snprintf always writes
        // inside the buffer.
        return text;
    }
} // namespace

// Built once, on the first call, as a function-local static. Every later call returns the same
// object, and run and printOverview both walk it in this order.
const std::vector<Command>& commands()
{
    // Each entry holds, in order: the name matched against the first argument, the one-line
    // summary, the full --help text, the options that take a value, the handler, the flags that
    // take none, and for five entries a trailing true. That true marks detect, render, calibrate,
    // capture and record as readers of a stream file, so run follows their help with the stream
    // bounds. The help texts of detect, render and record also end with the shared detection
    // options text, and their option or flag lists carry the matching key-events option and
    // described flag.
    static const std::vector<Command> table {
        { "detect",
          "run a sensor stream through the hit detector and list the hits",
          "Usage: bopwell-cli detect STREAM.csv [--rate HZ] [--setup FILE] [--sensitivity PERCENT] [--cooldown MS]\n"
          "                          [--described] [--key-events FILE]\n"
          "\n"
          "Runs every row of a sensor stream through the processor's hit detector with the factory\n"
          "calibration, or a saved setup's, and prints one CSV row per hit that fires, whether or not\n"
          "Power, the cooldown or the queue would then let it play:\n"
          "  sample,onset_ms,strength,input,level\n"
          "sample is the 0-based row the hit fired at, onset_ms its onset after row 0's arrival.\n"
          "\n"
          "Options:\n"
          "  --rate HZ              the sensor's measured report rate (default 802.5); rows without\n"
          "                         a t_ms column arrive at this rate\n"
          "  --setup FILE           a .bopwellsetup or JSON setup whose calibration, curve and controls\n"
          "                         to use; --sensitivity and --cooldown then change its values\n"
          "  --sensitivity PERCENT  the Sensitivity control, 0 to 100 (changes the threshold)\n"
          "  --cooldown MS          the Cooldown control, 0 to 150 ms in steps of 5\n"
              + std::string (detectionOptionsHelp),
          { "rate", "setup", "sensitivity", "cooldown", keyEventsOption },
          runDetect,
          { describedFlag },
          true },
        { "simulate",
          "write a sensor stream of taps on a simulated desk",
          "Usage: bopwell-cli simulate --out STREAM.csv [--seconds S] [--taps T[:G],...] [--seed N] [--rate HZ]\n"
          "                            [--surface factory|ringing] [--calibration T] [--tilts N] [--typing]\n"
          "\n"
          "Writes what the motion sensor would report from a desk: gravity, sensor noise, and taps that\n"
          "make the surface ring. The stream has the columns t_ms,ax,ay,az.\n"
          "\n"
          "Options:\n"
          "  --out FILE        where to write the stream (required)\n"
          "  --seconds S       length of the stream (default 5)\n"
          "  --taps T[:G],...  tap times in seconds, each optionally with its strength in g\n"
          "                    (default: one ordinary tap each second from 0.5 s; \"none\" for a\n"
          "                    quiet desk)\n"
          "  --seed N          seed of the sensor noise (default 1)\n"
          "  --rate HZ         sensor report rate (default 800)\n"
          "  --surface NAME    factory: rings as the built-in calibration expects (default);\n"
          "                    ringing: slow modes the built-in calibration does not predict\n"
          "  --calibration T   the user calibrates from T seconds: settle, quiet, then fifteen taps,\n"
          "                    light, medium and firm, two seconds apart (takes about 34 s)\n"
          "  --tilts N         the laptop tilts N times, spread over the stream: 0.005 to 0.05 g each\n"
          "                    over 0.5 to 3 s (default 0)\n"
          "  --typing          someone types on the laptop throughout: words and sentences at 5 to 9\n"
          "                    keys a second, each key shaking it by 0.5 to 2 mg; the key presses go\n"
          "                    to a file beside the stream with the extension .keys, which detect,\n"
          "                    render and record take to hear the keyboard as the app does\n",
          { "out", "seconds", "taps", "seed", "rate", "surface", "calibration", "tilts" },
          runSimulate,
          { "typing" } },
        { "render",
          "play a sensor stream through the whole engine into a WAV file",
          "Usage: bopwell-cli render STREAM.csv --out OUT.wav [--rate HZ] [--setup FILE] [--pack INDEX|PATH]\n"
          "                          [--sample-rate HZ] [--block N] [--seed N] [--midi OUT.mid]\n"
          "                          [--described] [--key-events FILE]\n"
          "\n"
          "Drives the hit detector, the hit queue and the voice engine with Power on, interleaving the\n"
          "stream's rows and audio blocks as the sensor and audio threads would, and writes a 32-bit float\n"
          "stereo WAV. The same stream and seed give the same file, bit for bit. Prints one JSON line:\n"
          "  {\"hits\", \"hitsAccepted\", \"hitsDropped\", \"voicesStarted\", \"frames\", \"guardTripped\"}\n"
          "where hits counts the hits that fired, before Power, the cooldown and the queue.\n"
          "\n"
          "Options:\n"
          "  --out FILE        where to write the audio (required)\n"
          "  --rate HZ         the sensor's measured report rate (default 802.5)\n"
          "  --setup FILE      a .bopwellsetup or JSON setup whose calibration, curve, controls and pack\n"
          "                    to use, restored as Bopwell restores one (default: a fresh setup)\n"
          "  --pack INDEX|PATH built-in pack 0 to 8 (default 0, Chocolate, or the setup's), or a folder,\n"
          "                    audio file or .bopwellpack loaded as a custom pack\n"
          "  --sample-rate HZ  output sample rate (default 48000)\n"
          "  --block N         audio block size in frames (default 512)\n"
          "  --seed N          seed of the shuffle's generator (default 1)\n"
          "  --midi FILE       also write the MIDI notes the hits sent as a standard MIDI file (type 0,\n"
          "                    tempo 120, 960 ticks per quarter), at the frames the audio has them\n"
              + std::string (detectionOptionsHelp),
          { "out", "rate", "setup", "pack", "sample-rate", "block", "seed", "midi", keyEventsOption },
          runRender,
          { describedFlag },
          true },
        { "live",
          "run the engine in real time on the virtual desk or a real sensor",
          "Usage: bopwell-cli live [--seconds S] [--taps N] [--seed N] [--sensor ID|virtual] [--root DIR] [--described]\n"
          "\n"
          "Runs the real processor in real time: its sensor thread streams the virtual desk (a simulated\n"
          "sensor hub whose desk is tapped N times, evenly spread once Power is on) or an accelerometer\n"
          "that 'bopwell-cli sensors' lists, and its audio plays through a running JACK server, else\n"
          "ALSA's default device, else a timed block loop when there is no audio device at all. Prints\n"
          "one JSON line:\n"
          "  {\"hits\", \"hitsAccepted\", \"voicesStarted\", \"sensorRateHz\", \"sensorFailed\", \"errorMessage\"}\n"
          "Exit status 1 when the sensor failed.\n"
          "\n"
          "Options:\n"
          "  --seconds S          how long to run, at least 3 (default 5); the virtual desk takes about\n"
          "                       1.5 s to start\n"
          "  --taps N             taps on the virtual desk (default 5)\n"
          "  --seed N             seed of the virtual desk's sensor noise (default 1)\n"
          "  --sensor ID|virtual  the sensor to play: an accelerometer's ID (iio:device0) or the\n"
          "                       virtual desk (the default)\n"
          "  --root DIR           where to look for accelerometers: DIR stands for / (default /)\n"
          "  --described          the detector exactly as described, without steady detection's\n"
          "                       judgement of each crossing\n",
          { "seconds", "taps", "seed", "sensor", "root" },
          runLive,
          { describedFlag } },
        { "calibrate",
          "calibrate on a recorded or simulated stream and print the result",
          "Usage: bopwell-cli calibrate STREAM.csv [--rate HZ] [--save-setup FILE]\n"
          "\n"
          "Begins a calibration at the stream's first row (by then the processor has applied the\n"
          "reported rate, so the capture rate follows the detector's: 700 gives 700, 800 stays 802.5),\n"
          "feeds the stream with the processor's 33 ms supervision ticking on the stream's clock as the\n"
          "app's timer does (so a stream silent for over half a second stops the calibration as a\n"
          "stalled sensor would), analyses the capture once it is complete and prints the result as\n"
          "one JSON object, with \"phase\" the calibration phase reached (6 accepted, 7 failed, 1 to 5\n"
          "when the stream ended first); a failure carries the \"calibrationResultCode\" and \"detail\"\n"
          "the app would show. Exit status 0 when the result was accepted, else 1.\n"
          "\n"
          "Options:\n"
          "  --rate HZ          the sensor's measured report rate (default 802.5)\n"
          "  --save-setup FILE  when the result is accepted, write the setup Bopwell would export right\n"
          "                     after applying it to a fresh setup, as the Export command does (with the\n"
          "                     .bopwellsetup extension, whole or not at all), and add its \"setupPath\";\n"
          "                     a result that is not accepted writes nothing\n",
          { "rate", "save-setup" },
          runCalibrate,
          {},
          true },
        { "pack",
          "check, describe or build custom sample packs",
          "Usage: bopwell-cli pack verify PATH\n"
          "       bopwell-cli pack info PATH\n"
          "       bopwell-cli pack build SOURCES... --out FILE.bopwellpack [--name NAME]\n"
          "\n"
          "verify loads a folder, an audio file or a .bopwellpack exactly as Bopwell would and prints\n"
          "one JSON object: {\"ok\", \"code\", \"message\", \"ignoredCount\"} and, when ok, \"name\"\n"
          "and \"samples\" [{\"name\", \"channels\", \"frames\"}]. Exit status 1 when it was refused.\n"
          "info prints the same load as a readable summary.\n"
          "build imports one folder, or one or more audio files, through the same import (so it refuses\n"
          "what loading refuses) and writes a .bopwellpack; the file is written whole or not at all.\n"
          "\n"
          "Options:\n"
          "  --out FILE   the pack file to write (build)\n"
          "  --name NAME  the pack's name (build; default: the folder's or file's name)\n",
          { "out", "name" },
          runPack },
        { "capture",
          "export the first strike captured from a stream",
          "Usage: bopwell-cli capture STREAM.csv --out capture.csv [--rate HZ]\n"
          "\n"
          "Runs the stream through the processor and writes its first strike capture as the app's\n"
          "capture.csv: 32 samples before the first sample whose motion passes 0.01 g and 511 after it,\n"
          "with the detector's envelope and fires alongside. Exit status 1 when no strike was captured.\n"
          "\n"
          "Options:\n"
          "  --out FILE  where to write the capture (required)\n"
          "  --rate HZ   the sensor's measured report rate (default 802.5)\n",
          { "out", "rate" },
          runCapture,
          {},
          true },
        { "setup",
          "decode, export or import .bopwellsetup files",
          "Usage: bopwell-cli setup decode FILE\n"
          "       bopwell-cli setup export FILE [--volume PERCENT] [--cooldown MS] [--sensitivity PERCENT]\n"
          "                                     [--choke on|off] [--pack INDEX|PATH]\n"
          "       bopwell-cli setup import FILE\n"
          "\n"
          "decode reads a .bopwellsetup or a JSON state exactly as Bopwell restores one (a first-generation\n"
          "settings file is completed from a fresh setup) and prints one JSON object:\n"
          "  {\"ok\":true, \"state\":{...}, \"importNotice\"} or {\"ok\":false, \"message\"}\n"
          "export writes the setup of a fresh Bopwell, changed by the options below, as the Export\n"
          "command does: whole or not at all, with the .bopwellsetup extension. Prints\n"
          "  {\"ok\":true, \"path\", \"bytes\"}\n"
          "import checks the file as the Import command does, restores it and prints the resulting state:\n"
          "  {\"ok\":true, \"state\":{...}, \"packLabel\", \"restoreMessage\"}\n"
          "A refused file prints {\"ok\":false, \"title\", \"message\"} with the alert Bopwell would show,\n"
          "and the exit status is 1.\n"
          "\n"
          "Options (export):\n"
          "  --volume PERCENT       the Volume control, 0 to 100 (default 70)\n"
          "  --cooldown MS          the Cooldown control, 0 to 150 ms in steps of 5 (default 25)\n"
          "  --sensitivity PERCENT  the Sensitivity control, 0 to 100\n"
          "  --choke on|off         Choke (on, the default) or Overlap (off)\n"
          "  --pack INDEX|PATH      built-in pack 0 to 8 (default 0), or a folder, audio file or\n"
          "                         .bopwellpack\n",
          { "volume", "cooldown", "sensitivity", "choke", "pack" },
          runSetup },
        { "record",
          "record a diagnostic session over a stream",
          "Usage: bopwell-cli record STREAM.csv --out FILE.csv [--scenario NAME | --script] [--rate HZ]\n"
          "                          [--described] [--key-events FILE]\n"
          "\n"
          "Runs a diagnostic session over the stream on the stream's own clock and writes the session\n"
          "CSV exactly as Bopwell records it: the scripted session (3 hits, 10 hits, flams; the default)\n"
          "or a free run labelled with a scenario such as typing or long-run. A script that the stream\n"
          "outlasts finishes with its END footer; a stream that ends first stops the session as the user\n"
          "would. Prints one JSON line:\n"
          "  {\"status\", \"rowsWritten\", \"droppedRows\", \"ioStatus\", \"errorText\"}\n"
          "with status 6 finished, 0 a script stopped early, 7 failed. Exit status 1 when the session\n"
          "could not start or failed.\n"
          "\n"
          "Options:\n"
          "  --out FILE       the session file to write (required)\n"
          "  --scenario NAME  a free run with this scenario\n"
          "  --script         the scripted session (the default)\n"
          "  --rate HZ        the sensor's measured report rate (default 802.5)\n"
              + std::string (detectionOptionsHelp),
          { "out", "scenario", "rate", keyEventsOption },
          runRecord,
          { "script", describedFlag },
          true },
        { "sensors",
          "list the accelerometers, or record one into a stream",
          "Usage: bopwell-cli sensors [--root DIR]\n"
          "       bopwell-cli sensors --record ID --seconds S --out STREAM.csv [--root DIR]\n"
          "\n"
          "Lists every accelerometer the kernel offers through IIO (and the older input-style ones, which\n"
          "are too slow for taps) with its driver's name, where it sits, how it is read, its rates, the\n"
          "rate Bopwell would play it at, its range and whether Bopwell can use it, and why not. Without\n"
          "any, says that the virtual desk plays.\n"
          "--record plays the accelerometer for S seconds and writes what it sent as a stream that detect,\n"
          "calibrate and render take (t_ms,ax,ay,az), whole or not at all. Exit status 1 when it could not\n"
          "be read.\n"
          "\n"
          "Options:\n"
          "  --root DIR    where to look: DIR stands for /, so it holds sys/bus/iio/devices/iio:deviceN\n"
          "                and dev/iio:deviceN, as 'bopwell-cli fake-sensor' builds them (default /)\n"
          "  --record ID   the accelerometer to record (iio:device0)\n"
          "  --seconds S   how long to record, 0.5 to 3600 (default 10)\n"
          "  --out FILE    the stream file to write\n",
          { "root", "record", "seconds", "out" },
          runSensors },
        { "fake-sensor",
          "stand in a fake IIO accelerometer, fed by the simulated desk",
          "Usage: bopwell-cli fake-sensor --root DIR [--driver hid-sensor|bmc150|st_accel] [--endian le|be]\n"
          "                               [--no-timestamp] [--gyroscope] [--device N] [--label accel-base|accel-display]\n"
          "                               [--seconds S] [--taps T[:G],... | --tap-every S] [--seed N] [--remove]\n"
          "\n"
          "Builds under DIR (which stands for /) the sysfs folder of an accelerometer shaped as the driver's,\n"
          "with a FIFO for its character device, and once a reader has enabled its buffer writes the\n"
          "simulated desk's motion into it in real time at the rate the reader chose, taps included. A\n"
          "reader that stops is waited for again. Runs for S seconds, or until interrupted.\n"
          "\n"
          "Options:\n"
          "  --root DIR        the folder standing for / (required)\n"
          "  --driver NAME     hid-sensor (a sensor hub, 32-bit axes), bmc150 (the default) or st_accel\n"
          "                    (12-bit axes)\n"
          "  --endian le|be    byte order of the scans (default le)\n"
          "  --no-timestamp    scans without the timestamp channel\n"
          "  --gyroscope       a gyroscope on the same chip too, as the next device\n"
          "  --device N        its number: iio:deviceN (default 0)\n"
          "  --label TEXT      the label a convertible gives it\n"
          "  --seconds S       how long to run (default: until interrupted)\n"
          "  --taps T[:G],...  taps in seconds from the start of each stream, optionally with their\n"
          "                    strength in g\n"
          "  --tap-every S     an ordinary tap every S seconds from 1 s on (default 2; 0 for none)\n"
          "  --seed N          seed of the desk's sensor noise (default 1)\n"
          "  --remove          take the device away when done, as an unplugged one goes\n",
          { "root", "driver", "endian", "device", "label", "seconds", "taps", "tap-every", "seed" },
          runFakeSensor,
          { "no-timestamp", "gyroscope", "remove" } },
    };
    // The reference stays valid for the rest of the program, since it refers to the static table.
    return table;
}

// Picks the lock file that guards the sensor for a given --root. The real root shares the user's
// own lock from the app's places, while any other root gets a lock file of its own inside that
// folder, apart from the user's.
juce::File sensorLockUnder (const std::string& root)
{
    // The test compares the text, so only the string "/" itself selects the user's lock.
    if (root == "/")
        return AppPlaces::forThisUser().sensorLock;
    // A relative root is resolved against the working directory, so --root fake run from /tmp
    // gives /tmp/fake/bopwell-sensor.lock. The file is only named here; nothing on disk is created
    // or opened.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (root)).getChildFile ("bopwell-sensor.lock");
}

// Writes the command's name and the problem, followed by a pointer to that command's --help. It
// returns exitUsage so a handler can return the call directly, as runCapture does for a missing
// --out.
int reportUsageError (const std::string& command, const UsageError& error, std::ostream& err)
{
    err << "bopwell-cli " << command << ": " << error.message << "\n"
        << "Try 'bopwell-cli " << command << " --help'.\n";
    return exitUsage;
}

// Reads a stream file, with rateHz timing the rows that lack t_ms. On failure it writes the
// reader's message to err and returns false without assigning stream. On success it moves the
// parsed stream into stream and returns true, leaving the exit status for the caller to return.
bool readStream (const std::string& path, double rateHz, SampleStream& stream, std::ostream& err)
{
    auto read = readSampleStreamFile (path, rateHz);
    if (! read.ok)
    {
        err << read.message << "\n";
        return false;
    }
    stream = std::move (read.stream);
    return true;
}

// Returns the process's exit status: exitUsage for a missing, malformed or unknown command, or a
// bad argument; exitSuccess for help; otherwise whatever the command's handler returns.
int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // With no arguments at all, the overview goes to err and the status is a usage error, unlike
    // an explicit help request.
    if (args.empty())
    {
        printOverview (err);
        return exitUsage;
    }
    // Only the first argument is tested here, so "bopwell-cli detect --help" goes on to the
    // command's own help instead of the overview.
    if (args.front() == "--help" || args.front() == "-h" || args.front() == "help")
    {
        printOverview (out);
        return exitSuccess;
    }

    // Every argument may name a file; one that is not UTF-8 would name a different one.
    for (size_t i = 0; i < args.size(); ++i)
        if (! isValidUtf8 (args[i]))
        {
            // The check runs before the command is looked up, so a command name that is not UTF-8
            // is refused here rather than reported as unknown. Arguments are counted from 1, the
            // command name being argument 1.
            err << "bopwell-cli: argument " << i + 1 << " is not valid UTF-8 text, so it cannot name a file.\n";
            return exitUsage;
        }

    // Scans the table in order and takes the first entry whose name equals the first argument
    // exactly. The comparison is case-sensitive, so "Detect" falls through to the unknown-command
    // message.
    for (const auto& command : commands())
    {
        if (args.front() != command.name)
            continue;

        CliArgs parsed;
        // Only the arguments after the command name are parsed, against that command's own options
        // and flags. A parse problem is reported before help is consulted, since helpRequested is
        // read from the parsed result.
        if (auto problem = CliArgs::parse ({ args.begin() + 1, args.end() }, command.options, parsed, command.flags))
            return reportUsageError (command.name, *problem, err);
        if (parsed.helpRequested())
        {
            // Help goes to out with a success status, and the command's handler never runs.
            // Stream-reading commands get the bounds paragraph appended, formatted afresh from the
            // reader's limits on each request.
            out << command.help << (command.readsStream ? streamBoundsHelp() : std::string());
            return exitSuccess;
        }
        // The handler's return value becomes the process status unchanged, so each command decides
        // its own success and failure codes.
        return command.run (parsed, out, err);
    }

    // Reached only when no table entry matched. The message quotes the name as given and points to
    // the overview instead of a command's help.
    err << "bopwell-cli: unknown command \"" << args.front() << "\"\n"
        << "Try 'bopwell-cli --help'.\n";
    return exitUsage;
}

} // namespace bopwell::cli

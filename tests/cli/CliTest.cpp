/*
 * Tests the command-line tool by calling `bopwell::cli::run` with in-memory output streams, so
 * each test reads the exit status, standard output and standard error of one run without starting
 * a process. Most tests first call `simulate` to write a sensor stream into a fresh scratch
 * folder, then pass that file to `detect`, `render`, `calibrate`, `capture` or `record`. They
 * check the CSV rows, JSON, WAV bytes or MIDI events each command writes. `writeQuietCheckStream`
 * builds a stream row by row from `DeskModel` when a test needs trouble at an exact row. The exit
 * statuses seen are 0 for success, 2 for a usage mistake and 1 for a file or data that cannot be
 * used.
 */
#include "cli/Cli.h"
#include "packs/PackFixtures.h"
#include "sensor/SampleStreamCsv.h"
#include "sensor/platform/DeskModel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace
{
// Holds what one run produced. Most tests compare `err` with `starts_with`, so help text printed
// after the expected message does not fail them.
struct CliResult
{
    int status = 0;
    std::string out;
    std::string err;
};

// The vector holds the arguments without the program name, so its first element is the command.
// The UTF-8 cases at the end show that the tool numbers arguments from 1 with the command as
// argument 1. `run` writes to the two string streams instead of the console, and both are returned
// with the status.
CliResult runCli (const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = bopwell::cli::run (args, out, err);
    return { status, out.str(), err.str() };
}

// Splits on newlines with `std::getline`, so a trailing newline adds no empty last element and an
// empty text gives no lines. For `detect` output this means the size is one header row plus one
// row per hit.
std::vector<std::string> lines (const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        result.push_back (line);
    return result;
}

// What may disturb the quiet check of a calibration begun at row 0 of a still desk at 802.5 Hz: the
// settle second takes rows 1 to 803, the quiet check the next 1605 rows.
struct QuietCheckTrouble
{
    int knockRows = 0;                                          // a knock of 0.002 g from row 1600
    size_t noisierFromRow = std::numeric_limits<size_t>::max(); // three times the sensor noise from here
    double gapMs = 0.0;                                         // the sensor falls silent before row 1600
};

// Writes the stream directly rather than through `simulate`, so a knock, a noise change or a
// silence lands on an exact row. Rows before `noisierFromRow`, outside the knock and before row
// 1600 are the still desk's own samples and times. The fields' defaults (no knock, a start row no
// index reaches, no gap) leave the quiet check undisturbed.
void writeQuietCheckStream (const std::string& file, const QuietCheckTrouble& trouble)
{
    constexpr double rateHz = 802.5;
    constexpr size_t knockRow = 1600;
    bopwell::DeskModel::Options still;
    still.rateHz = rateHz;
    auto noisy = still;
    noisy.surface.noiseG *= 3.0;
    bopwell::DeskModel desk (still);
    bopwell::DeskModel noisyDesk (noisy);

    bopwell::SampleStream stream;
    // `static_cast<size_t>(802.5)` truncates to 802, so the stream has 4 × 802 = 3208 rows. That
    // covers the settle second and the quiet check, which together end at row 2408, with about 800
    // rows to spare.
    for (size_t row = 0; row < 4 * static_cast<size_t> (rateHz); ++row)
    {
        // Both desks are advanced on every row, even while the noisy sample is unused. This keeps
        // the noisy desk's sequence in step, so switching at `noisierFromRow` changes only the
        // noise level and not the sample count.
        auto sample = desk.nextSample();
        const auto noisySample = noisyDesk.nextSample();
        if (row >= trouble.noisierFromRow)
            sample = noisySample;
        if (row >= knockRow && row < knockRow + static_cast<size_t> (trouble.knockRows))
            sample.accelZ += 0.002;
        stream.samples.push_back (sample);
        // The row's arrival time in ms plus the gap from row 1600 on. For example, row 1599
        // arrives at about 1992.52 ms, and row 1600 at about 1993.77 ms, or 2993.77 ms with a 1000
        // ms gap. The silence therefore falls between those two rows.
        stream.arrivalMs.push_back (static_cast<double> (row) * 1000.0 / rateHz + (row >= knockRow ? trouble.gapMs : 0.0));
    }
    std::ofstream out (file);
    bopwell::writeSampleStream (out, stream);
}

// Each test gets a new scratch folder. `folder` is declared after `scratch` and members are built
// in declaration order, so the reference is taken only once the folder exists. Swapping the two
// declarations would bind `folder` to an object that is not yet constructed.
class CliTest : public ::testing::Test
{
protected:
    // Gives the full path of a file in the scratch folder as a `std::string`, ready to pass as a
    // command-line argument.
    std::string path (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    bopwell::testing::ScratchFolder scratch;
    const juce::File& folder = scratch.root();
};
} // namespace

TEST_F (CliTest, DetectFindsEveryTapOfASimulatedStreamAndNoneOnAQuietDesk)
{
    struct Case
    {
        const char* taps;
        size_t expectedHits;
    };
    // The second case spaces its taps unevenly, down to 0.5 s apart, so a detector that loses a
    // close tap fails. "none" asks for a stream with no taps at all.
    for (const auto& c : { Case { "0.5,1.5,2.5,3.5,4.5", 5 }, Case { "0.3,0.9,1.6,2.2,2.7,3.3,4.1,4.7", 8 }, Case { "none", 0 } })
    {
        // Every case reuses the same file name, and each `simulate` run replaces the file the
        // previous case wrote.
        const auto stream = path ("stream.csv");
        const auto simulated = runCli ({ "simulate", "--seconds", "5", "--taps", c.taps, "--out", stream });
        ASSERT_EQ (simulated.status, 0) << simulated.err;

        const auto detected = runCli ({ "detect", stream });
        ASSERT_EQ (detected.status, 0) << detected.err;
        const auto rows = lines (detected.out);
        ASSERT_FALSE (rows.empty());
        EXPECT_EQ (rows.front(), "sample,onset_ms,strength,input,level");
        // The first row is the header, so the row count minus one is the number of detected hits.
        EXPECT_EQ (rows.size() - 1, c.expectedHits) << c.taps;
    }
}

TEST_F (CliTest, DetectRowsCarryTheFiringSampleAndOnset)
{
    const auto stream = path ("one.csv");
    // A tap written as time:strength, here at 0.5 s with 0.5 g, in a one-second stream.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "1", "--taps", "0.5:0.5", "--out", stream }).status, 0);
    const auto rows = lines (runCli ({ "detect", stream }).out);
    ASSERT_EQ (rows.size(), 2u);
    // The tap starts at row 400; the 3-sample peak window closes at row 403, and the onset is
    // put 3 samples of 802.5 Hz before that row's arrival at 503.75 ms.
    EXPECT_EQ (rows[1], "403,500.012,0.312499737,1.000000,1.000000");
}

// A 0.0015 g tap is found at the default sensitivity. At sensitivity 0 only the header row is
// left, so the lowest sensitivity puts the threshold above that tap.
TEST_F (CliTest, SensitivityRaisesTheThresholdAboveALightTap)
{
    const auto stream = path ("light.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "1", "--taps", "0.5:0.0015", "--out", stream }).status, 0);
    EXPECT_EQ (lines (runCli ({ "detect", stream }).out).size(), 2u);
    EXPECT_EQ (lines (runCli ({ "detect", stream, "--sensitivity", "0" }).out).size(), 1u);
}

// Status 2 marks a mistake in the arguments and status 1 a file that cannot be opened or written.
// Every case must leave standard output empty, so error text never mixes with a command's results.
// The `--cooldown=200` case shows that an option also accepts a value joined with `=`. The
// `--taps` message shows that `simulate` makes a 5 s stream when `--seconds` is not given.
TEST_F (CliTest, ProblemsAreReportedWithTheirExitStatus)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const auto missing = path ("missing.csv");
    const Case cases[] = {
        { {}, 2, "Usage: bopwell-cli COMMAND" },
        { { "frobnicate" }, 2, "bopwell-cli: unknown command \"frobnicate\"\nTry 'bopwell-cli --help'.\n" },
        { { "detect" }, 2, "bopwell-cli detect: expects one stream file\nTry 'bopwell-cli detect --help'.\n" },
        { { "detect", "a.csv", "--loud" }, 2, "bopwell-cli detect: unknown option --loud\n" },
        { { "detect", "a.csv", "--rate" }, 2, "bopwell-cli detect: --rate needs a value\n" },
        { { "detect", "a.csv", "--rate", "fast" }, 2, "bopwell-cli detect: --rate takes a number from 1 to 100000, not \"fast\"\n" },
        { { "detect", "a.csv", "--cooldown=200" }, 2, "bopwell-cli detect: --cooldown takes a number from 0 to 150, not \"200\"\n" },
        { { "detect", missing }, 1, "Could not open the stream file \"" + missing + "\".\n" },
        { { "simulate" }, 2, "bopwell-cli simulate: --out FILE is required\n" },
        { { "simulate", "--out", "x.csv", "--taps", "9" },
          2,
          "bopwell-cli simulate: --taps: \"9\" is not a time within the stream's 5 s\n" },
        { { "simulate", "--out", "x.csv", "--taps", "1:0" },
          2,
          "bopwell-cli simulate: --taps: \"1:0\" needs a strength above 0 and at most 8 g\n" },
        { { "simulate", "--out", "x.csv", "--seed", "-1" },
          2,
          "bopwell-cli simulate: --seed takes a whole number from 0 to 9007199254740992, not \"-1\"\n" },
        { { "simulate", "--out", "/nonexistent/dir/x.csv", "--seconds", "0.1" },
          1,
          "Could not write the stream file \"/nonexistent/dir/x.csv\".\n" },
    };
    for (const auto& c : cases)
    {
        const auto result = runCli (c.args);
        EXPECT_EQ (result.status, c.status) << c.err;
        EXPECT_TRUE (result.err.starts_with (c.err)) << result.err;
        EXPECT_TRUE (result.out.empty()) << result.out;
    }
}

// Help is asked for with `--help` or `-h`, at the top level or after a command. It goes to
// standard output with status 0, unlike the usage text that accompanies an error.
TEST_F (CliTest, HelpIsAvailableEverywhere)
{
    for (const auto& args : std::vector<std::vector<std::string>> { { "--help" }, { "detect", "--help" }, { "simulate", "-h" } })
    {
        const auto result = runCli (args);
        EXPECT_EQ (result.status, 0);
        EXPECT_TRUE (result.out.starts_with ("Usage: bopwell-cli")) << result.out;
    }
}

TEST_F (CliTest, RenderIsRepeatableBitForBitAndReportsWhatPlayed)
{
    const auto stream = path ("taps.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "3", "--taps", "0.5,1.0,1.5,2.0", "--out", stream }).status, 0);

    // The same stream, seed and pack must give the same report and the same file bytes.
    const auto first = runCli ({ "render", stream, "--out", path ("a.wav"), "--seed", "5", "--pack", "4" });
    ASSERT_EQ (first.status, 0) << first.err;
    const auto second = runCli ({ "render", stream, "--out", path ("b.wav"), "--seed", "5", "--pack", "4" });
    EXPECT_EQ (first.out, second.out);
    // Only the start and end of the JSON report are fixed: four taps, all accepted, none dropped,
    // four voices. The frame count between them is left free.
    EXPECT_TRUE (first.out.starts_with ("{\"hits\":4,\"hitsAccepted\":4,\"hitsDropped\":0,\"voicesStarted\":4,\"frames\":")) << first.out;
    EXPECT_TRUE (first.out.ends_with (",\"guardTripped\":false}\n")) << first.out;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (juce::File (path ("a.wav")).loadFileAsData (a));
    ASSERT_TRUE (juce::File (path ("b.wav")).loadFileAsData (b));
    // A lower bound of 3 × 48000 × 8 = 1,152,000 bytes, so the file must hold at least three
    // seconds of audio at 48 kHz.
    EXPECT_GT (a.getSize(), 3u * 48000u * 8u);
    EXPECT_TRUE (a == b);

    const auto otherSeed = runCli ({ "render", stream, "--out", path ("c.wav"), "--seed", "6", "--pack", "4" });
    juce::MemoryBlock c;
    ASSERT_TRUE (juce::File (path ("c.wav")).loadFileAsData (c));
    EXPECT_FALSE (a == c); // Bubble Wrap's shuffle and pan spread follow the seed
}

// Every refusal here is a usage error with status 2. An empty `--midi` value counts as a missing
// file name, not as a file called "".
TEST_F (CliTest, RenderRefusesBadArguments)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        { { "render", "s.csv" }, "bopwell-cli render: --out FILE.wav is required\n" },
        { { "render", "s.csv", "--out", "x.wav", "--pack", "9" },
          "bopwell-cli render: --pack takes a built-in pack from 0 to 8, or a path, not \"9\"\n" },
        { { "render", "s.csv", "--out", "x.wav", "--block", "0" },
          "bopwell-cli render: --block takes a whole number from 1 to 8192, not \"0\"\n" },
        { { "render", "s.csv", "--out", "x.wav", "--midi", "" }, "bopwell-cli render: --midi needs a file name\n" },
    };
    for (const auto& c : cases)
    {
        const auto result = runCli (c.args);
        EXPECT_EQ (result.status, 2);
        EXPECT_TRUE (result.err.starts_with (c.err)) << result.err;
    }
}

TEST_F (CliTest, LiveRunsTheEngineInRealTimeFromSensorToSpeaker)
{
    // The taps are spread over the time left once Power is on; a loaded machine can take seconds to
    // start the audio device, so the run leaves room for three taps well apart even then.
    const auto result = runCli ({ "live", "--seconds", "7", "--taps", "3" });
    // The output is printed with the error on failure, because the run's JSON report may say why
    // the live engine stopped.
    ASSERT_EQ (result.status, 0) << result.err << result.out;
    const auto json = juce::JSON::parse (juce::String (result.out));
    EXPECT_EQ (static_cast<int> (json["hits"]), 3) << result.out;
    EXPECT_EQ (static_cast<int> (json["hitsAccepted"]), 3) << result.out;
    EXPECT_EQ (static_cast<int> (json["voicesStarted"]), 3) << result.out;
    // The real sensor path is timed by the machine, so the rate is checked to within 20 Hz of 800
    // rather than exactly.
    EXPECT_NEAR (static_cast<double> (json["sensorRateHz"]), 800.0, 20.0) << result.out;
    EXPECT_FALSE (static_cast<bool> (json["sensorFailed"]));
    EXPECT_EQ (json["errorMessage"].toString(), "");
}

TEST_F (CliTest, CalibrateAcceptsASimulatedCalibrationAndSaysHowFarAShortOneGot)
{
    const auto stream = path ("calibration.csv");
    // `--calibration 0` scripts a calibration into the stream from its start. Over 36 s the run
    // gets through the quiet check and every tap the calibration asks for.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "36", "--taps", "none", "--calibration", "0", "--out", stream }).status, 0);

    const auto accepted = runCli ({ "calibrate", stream });
    ASSERT_EQ (accepted.status, 0) << accepted.err << accepted.out;
    const auto result = juce::JSON::parse (juce::String (accepted.out));
    // Phase 6 is the accepted calibration. The 15 taps must all be counted in one of the three
    // strength groups.
    EXPECT_EQ (static_cast<int> (result["phase"]), 6);
    EXPECT_GE (static_cast<double> (result["removal"]), 0.8);
    EXPECT_EQ (result["coefs"].size(), 24);
    EXPECT_EQ (static_cast<int> (result["lightCount"]) + static_cast<int> (result["mediumCount"]) + static_cast<int> (result["firmCount"]),
               15);

    const auto shortStream = path ("short.csv");
    // `simulate` refuses, with a usage status, to script a calibration into 10 s. The next line
    // therefore makes a plain 10 s stream, and `calibrate` stops in phase 3 with status 1.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "10", "--taps", "none", "--calibration", "0", "--out", shortStream }).status, 2);
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "10", "--taps", "none", "--out", shortStream }).status, 0);
    const auto unfinished = runCli ({ "calibrate", shortStream });
    EXPECT_EQ (unfinished.status, 1);
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (juce::String (unfinished.out))["phase"]), 3); // waiting for taps
}

TEST_F (CliTest, CalibrateSaysWhyTheQuietCheckFailedAsTheAppWould)
{
    struct Case
    {
        const char* name;
        QuietCheckTrouble trouble;
        int phase;
        int code;
        std::string detail;
    };
    // Phase 7 is the failed calibration. The code and detail are the values the app shows for each
    // cause. A 4-sample knock stays under the movement rule, so the quiet check passes and the
    // stream then ends in phase 3 with code 0.
    const Case cases[] = {
        // At 802.5 Hz a run of ceil(0.005 x 802.5) = 5 samples above the motion limit is movement.
        { "a 5-sample knock", { .knockRows = 5 }, 7, 11, "Movement was detected during the quiet background check" },
        { "a 4-sample knock", { .knockRows = 4 }, 3, 0, "" }, // passes, then the stream ends waiting for taps
        { "noise that grows in the last quarter",
          { .noisierFromRow = 2050 },
          7,
          12,
          "Background vibration changed too much during measurement" },
        // The app's timer notices a sensor silent for over half a second while the stream has no row.
        { "a second without samples", { .gapMs = 1000.0 }, 7, 9, "Sensor stopped during calibration" },
    };
    for (const auto& c : cases)
    {
        // Names the case in any failure message, since every case writes to the same `quiet.csv`.
        SCOPED_TRACE (c.name);
        const auto stream = path ("quiet.csv");
        writeQuietCheckStream (stream, c.trouble);

        const auto result = runCli ({ "calibrate", stream });
        EXPECT_EQ (result.status, 1) << result.err;
        const auto json = juce::JSON::parse (juce::String (result.out));
        EXPECT_EQ (static_cast<int> (json["phase"]), c.phase) << result.out;
        EXPECT_EQ (static_cast<int> (json["calibrationResultCode"]), c.code) << result.out;
        EXPECT_EQ (json["detail"].toString(), juce::String (c.detail)) << result.out;
    }
}

TEST_F (CliTest, SteadyDetectionPlaysEachTapOnceWhereTheDescribedDetectorAddsItsGhosts)
{
    const auto calibration = path ("quiet.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "36", "--taps", "none", "--calibration", "0", "--out", calibration }).status, 0);
    // `--save-setup` is given a base name, and the tool adds `.bopwellsetup`, as the next line
    // expects.
    ASSERT_EQ (runCli ({ "calibrate", calibration, "--save-setup", path ("desk") }).status, 0);
    const auto setup = path ("desk.bopwellsetup");
    const auto taps = path ("five.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "6", "--taps", "0.5,1.5,2.5,3.5,4.5", "--out", taps }).status, 0);

    // Both runs use the same saved calibration, so only the `--described` option differs between
    // them.
    const auto steady = lines (runCli ({ "detect", taps, "--setup", setup }).out);
    const auto described = lines (runCli ({ "detect", taps, "--setup", setup, "--described" }).out);
    ASSERT_EQ (steady.size(), 1u + 5u);
    // The described detector fires twice per tap, once on the tap and once on a ghost, so it gives
    // 10 rows after the header for 5 taps.
    ASSERT_EQ (described.size(), 1u + 10u);
    // The taps' own rows are the described detector's, byte for byte; its every other row is a ghost.
    for (size_t tap = 0; tap < 5; ++tap)
        EXPECT_EQ (steady[1 + tap], described[1 + 2 * tap]);

    const auto rendered = runCli ({ "render", taps, "--setup", setup, "--out", path ("five.wav") });
    // Rendering with the setup plays five hits, so render follows the steady detection and not the
    // described one.
    EXPECT_TRUE (rendered.out.starts_with ("{\"hits\":5,\"hitsAccepted\":5,")) << rendered.out;
}

TEST_F (CliTest, KeyPressesFromASimulatedTypistSilenceTheTyping)
{
    const auto typing = path ("typing.csv");
    // `--typing` adds typing vibration to the stream and writes the key-press times to a `.keys`
    // file with the stream's base name.
    const auto made = runCli ({ "simulate", "--seconds", "20", "--taps", "none", "--typing", "--out", typing });
    ASSERT_EQ (made.status, 0) << made.err;
    const auto keys = path ("typing.keys");
    EXPECT_NE (made.out.find ("key presses to " + keys + "."), std::string::npos) << made.out;

    // Without key presses the typing makes more than 20 hits. With them every typing hit is
    // silenced and only the header remains.
    EXPECT_GT (lines (runCli ({ "detect", typing, "--described" }).out).size(), 1u + 20u);
    EXPECT_EQ (lines (runCli ({ "detect", typing, "--key-events", keys }).out).size(), 1u);
}

TEST_F (CliTest, AKeyPressFileThatCannotBeUsedIsRefusedWithItsLine)
{
    // Captures `this` to use the fixture's `path`. `EXPECT` rather than `ASSERT` is used because
    // the lambda returns a value.
    const auto write = [this] (const char* name, const char* text)
    {
        const auto file = path (name);
        EXPECT_TRUE (juce::File (file).replaceWithText (text));
        return file;
    };
    const auto stream = path ("s.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "1", "--out", stream }).status, 0);
    const auto missing = path ("missing.keys");
    struct Case
    {
        std::string file;
        std::string message;
    };
    // Each bad file is refused with status 1 and this exact text on standard error, naming the
    // 1-based line at fault. A folder is refused as not a regular file rather than read.
    const std::vector<Case> cases {
        { write ("word.keys", "# typed\n12.5\nsoon\n"), "Line 3 of the key presses is not a time in milliseconds: \"soon\".\n" },
        { write ("back.keys", "20\n10\n"), "Line 2 of the key presses goes back in time.\n" },
        { write ("nan.keys", "nan\n"), "Line 1 of the key presses is not a time in milliseconds: \"nan\".\n" },
        { write ("long.keys", (std::string (70, '1') + "\n").c_str()), "Line 1 of the key presses is longer than 64 bytes.\n" },
        { missing, "Could not open the key press file \"" + missing + "\".\n" },
        { folder.getFullPathName().toStdString(), "Could not read the key press file \"" + folder.getFullPathName().toStdString() + "\": it is not a regular file.\n" },
    };
    for (const auto& c : cases)
    {
        const auto result = runCli ({ "detect", stream, "--key-events", c.file });
        EXPECT_EQ (result.status, 1) << c.file;
        EXPECT_EQ (result.err, c.message);
    }
    // A blank line, a `#` comment, spaces around a number, a repeated time, a leading `+` and a
    // CRLF ending are all accepted. Equal times therefore do not count as going back in time.
    EXPECT_EQ (runCli ({ "detect", stream, "--key-events", write ("fine.keys", "\n# none yet\n 5 \n5\n+7.25\r\n") }).status, 0);
}

TEST_F (CliTest, ACalibrationSavedAsASetupDrivesDetectAndRender)
{
    const auto calibration = path ("calibration.csv");
    // The ringing surface keeps vibrating after each tap. A calibration made on it should teach
    // the detector to ignore that ringing.
    ASSERT_EQ (
        runCli ({ "simulate", "--seconds", "36", "--taps", "none", "--calibration", "0", "--surface", "ringing", "--out", calibration })
            .status,
        0);
    const auto calibrated = runCli ({ "calibrate", calibration, "--save-setup", path ("desk") });
    ASSERT_EQ (calibrated.status, 0) << calibrated.err << calibrated.out;
    const auto result = juce::JSON::parse (juce::String (calibrated.out));
    const auto setup = path ("desk.bopwellsetup");
    EXPECT_EQ (result["setupPath"].toString(), juce::String (setup));
    EXPECT_EQ (static_cast<int> (result["phase"]), 6);
    // `setup decode` prints the saved state under `"state"`. The test checks that it carries the
    // user calibration and the same background value `calibrate` reported.
    const auto saved = juce::JSON::parse (juce::String (runCli ({ "setup", "decode", setup }).out))["state"];
    EXPECT_EQ (saved["profileOrigin"].toString(), "user");
    EXPECT_EQ (static_cast<double> (saved["calBackground"]), static_cast<double> (result["background"]));

    // Later, five taps on the same desk: the factory calibration mistakes its slow ringing for more
    // taps; the saved calibration sees each tap once.
    const auto taps = path ("taps.csv");
    // No `--taps` is given, and the detector with the saved setup finds five hits in this 5 s
    // stream.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "5", "--surface", "ringing", "--seed", "7", "--out", taps }).status, 0);
    EXPECT_GT (lines (runCli ({ "detect", taps }).out).size(), 1u + 5u);
    EXPECT_EQ (lines (runCli ({ "detect", taps, "--setup", setup }).out).size(), 1u + 5u);

    const auto rendered = runCli ({ "render", taps, "--setup", setup, "--out", path ("taps.wav") });
    ASSERT_EQ (rendered.status, 0) << rendered.err;
    EXPECT_TRUE (rendered.out.starts_with ("{\"hits\":5,\"hitsAccepted\":5,\"hitsDropped\":0,\"voicesStarted\":5,")) << rendered.out;
    // An unreadable setup is a file problem: status 1 and a message naming the path, with nothing
    // rendered.
    const auto unreadable = runCli ({ "render", taps, "--setup", path ("missing.bopwellsetup"), "--out", path ("x.wav") });
    EXPECT_EQ (unreadable.status, 1);
    EXPECT_EQ (unreadable.err, "Could not read \"" + path ("missing.bopwellsetup") + "\".\n");

    // A setup that cannot be written is reported as the Export command reports it.
    const auto unwritable = runCli ({ "calibrate", calibration, "--save-setup", "/nonexistent/dir/desk" });
    EXPECT_EQ (unwritable.status, 1);
    EXPECT_EQ (unwritable.err,
               "Bopwell could not safely write:\n/nonexistent/dir/desk.bopwellsetup\n\nThe existing file was left unchanged.\n");
    // A setup that failed to write is left out of the JSON report, so `setupPath` appears only
    // when the file exists.
    EXPECT_FALSE (juce::JSON::parse (juce::String (unwritable.out)).hasProperty ("setupPath")) << unwritable.out;

    // A calibration that is not accepted saves nothing.
    const auto knocked = path ("knocked.csv");
    writeQuietCheckStream (knocked, { .knockRows = 5 });
    const auto failed = runCli ({ "calibrate", knocked, "--save-setup", path ("never") });
    EXPECT_EQ (failed.status, 1);
    EXPECT_FALSE (juce::JSON::parse (juce::String (failed.out)).hasProperty ("setupPath")) << failed.out;
    // The failed calibration must leave no setup file behind, not even an empty one.
    EXPECT_FALSE (juce::File (path ("never.bopwellsetup")).exists());
}

TEST_F (CliTest, RenderPlaysTheSetupsPackUnlessPackIsGiven)
{
    const auto stream = path ("taps.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "2", "--out", stream }).status, 0);
    const auto setup = path ("bubbles.bopwellsetup");
    // Exports a setup whose only non-default choice is built-in pack 4.
    ASSERT_EQ (runCli ({ "setup", "export", setup, "--pack", "4" }).status, 0);

    // Renders the stream with extra options and returns the WAV bytes. The failure messages name
    // the output file so the failing case can be found.
    const auto render = [&] (const char* name, std::vector<std::string> options)
    {
        std::vector<std::string> args { "render", stream, "--out", path (name) };
        args.insert (args.end(), options.begin(), options.end());
        const auto result = runCli (args);
        EXPECT_EQ (result.status, 0) << name << ": " << result.err;
        juce::MemoryBlock audio;
        EXPECT_TRUE (juce::File (path (name)).loadFileAsData (audio)) << name;
        return audio;
    };
    const auto fromSetup = render ("setup.wav", { "--setup", setup });
    // With no `--pack` option, the setup's pack 4 plays, byte for byte as if pack 4 had been
    // chosen directly.
    EXPECT_TRUE (fromSetup == render ("pack4.wav", { "--pack", "4" }));
    const auto packGiven = render ("setup-pack0.wav", { "--setup", setup, "--pack", "0" });
    // An explicit `--pack 0` overrides the setup's pack, and its output matches a render with no
    // options at all.
    EXPECT_TRUE (packGiven == render ("pack0.wav", {}));
    EXPECT_FALSE (fromSetup == packGiven);
}

TEST_F (CliTest, PackBuildWritesWhatVerifyAndRenderLoad)
{
    const auto stream = path ("taps.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "2", "--out", stream }).status, 0);
    const auto kit = folder.getChildFile ("kit");
    ASSERT_TRUE (kit.createDirectory());
    // Renders the two kit samples with the CLI itself, one with the default pack and one with pack
    // 5. The kit therefore holds two different WAV files.
    ASSERT_EQ (runCli ({ "render", stream, "--out", kit.getChildFile ("one.wav").getFullPathName().toStdString() }).status, 0);
    ASSERT_EQ (runCli ({ "render", stream, "--pack", "5", "--out", kit.getChildFile ("two.wav").getFullPathName().toStdString() }).status,
               0);

    const auto packFile = path ("kit.bopwellpack");
    const auto built = runCli ({ "pack", "build", kit.getFullPathName().toStdString(), "--out", packFile, "--name", "Desk Kit" });
    ASSERT_EQ (built.status, 0) << built.err;
    // The summary names the sample count and the pack name given with `--name`.
    EXPECT_EQ (built.out, "Wrote 2 samples as \"Desk Kit\" to " + packFile + ".\n");

    const auto verified = runCli ({ "pack", "verify", packFile });
    ASSERT_EQ (verified.status, 0) << verified.out;
    const auto json = juce::JSON::parse (juce::String (verified.out));
    EXPECT_TRUE (static_cast<bool> (json["ok"]));
    EXPECT_EQ (json["name"].toString(), "Desk Kit");
    EXPECT_EQ (json["samples"].size(), 2);
    // The samples were rendered by the CLI, so they keep its two output channels.
    EXPECT_EQ (static_cast<int> (json["samples"][0]["channels"]), 2);

    const auto rendered = runCli ({ "render", stream, "--pack", packFile, "--out", path ("custom.wav") });
    EXPECT_EQ (rendered.status, 0) << rendered.err;
    EXPECT_TRUE (rendered.out.starts_with ("{\"hits\":2,\"hitsAccepted\":2,\"hitsDropped\":0,\"voicesStarted\":2,")) << rendered.out;
}

TEST_F (CliTest, PackRefusesWhatLoadingRefuses)
{
    const auto notes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("not audio"));

    // A file that is not audio is refused with status 1. The reason is given in JSON on standard
    // output, not on standard error.
    const auto verified = runCli ({ "pack", "verify", notes.getFullPathName().toStdString() });
    EXPECT_EQ (verified.status, 1);
    EXPECT_EQ (juce::JSON::parse (juce::String (verified.out))["message"].toString(),
               "Choose one supported audio sample, folder, or .bopwellpack file.");

    const auto packFile = path ("never.bopwellpack");
    const auto built = runCli ({ "pack", "build", path ("missing.wav"), "--out", packFile });
    EXPECT_EQ (built.status, 1);
    EXPECT_FALSE (built.err.empty());
    // A build that fails must not leave a partial pack file.
    EXPECT_FALSE (juce::File (packFile).exists());

    // `pack build` takes one source, so a second source is a usage error. An unknown subcommand is
    // also a usage error.
    EXPECT_EQ (runCli ({ "pack", "build", path ("a.wav"), folder.getFullPathName().toStdString(), "--out", packFile }).status, 2);
    EXPECT_EQ (runCli ({ "pack", "shrink", "x" }).status, 2);
}

TEST_F (CliTest, CaptureExportsTheFirstStrikeOfAStream)
{
    const auto stream = path ("strike.csv");
    // The first tap is a firm 0.1 g strike at 0.5 s, and the second tap uses the default strength.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "2", "--taps", "0.5:0.1,1.2", "--out", stream }).status, 0);
    const auto capture = path ("capture.csv");
    const auto result = runCli ({ "capture", stream, "--out", capture });
    ASSERT_EQ (result.status, 0) << result.err;

    const auto rows = lines (juce::File (capture).loadFileAsString().toStdString());
    // The capture file has 8 header lines and 544 sample rows. Data row 32 has onset time 0.000,
    // so 32 rows come before the strike and 511 follow it.
    ASSERT_EQ (rows.size(), 8u + 544u);
    EXPECT_TRUE (rows[8 + 32].starts_with ("32,0.000,")) << rows[8 + 32];
    // At least one sample row ends in a flag of 1.
    EXPECT_TRUE (std::any_of (rows.begin() + 8, rows.end(), [] (const std::string& row) { return row.ends_with (",1"); }));

    const auto quiet = path ("quiet.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "1", "--taps", "none", "--out", quiet }).status, 0);
    const auto nothing = runCli ({ "capture", quiet, "--out", path ("none.csv") });
    EXPECT_EQ (nothing.status, 1);
    // A stream without a strike gives status 1 and no capture file.
    EXPECT_EQ (nothing.err, "Nothing to export - capture a strike first\n");
}

TEST_F (CliTest, SetupExportDecodeAndImportAgree)
{
    const auto exported =
        runCli ({ "setup", "export", path ("studio"), "--volume", "40", "--cooldown", "60", "--choke", "off", "--pack", "4" });
    ASSERT_EQ (exported.status, 0) << exported.err << exported.out;
    const auto file = path ("studio.bopwellsetup");
    const auto exportedJson = juce::JSON::parse (juce::String (exported.out));
    EXPECT_TRUE (static_cast<bool> (exportedJson["ok"]));
    EXPECT_EQ (exportedJson["path"].toString(), juce::String (file));

    // `decode` only reads the file, while `import` reads it the way the app would. The same file
    // must give the same state through both.
    for (const auto& command : { "decode", "import" })
    {
        SCOPED_TRACE (command);
        const auto result = runCli ({ "setup", command, file });
        ASSERT_EQ (result.status, 0) << result.err << result.out;
        const auto json = juce::JSON::parse (juce::String (result.out));
        const auto state = json["state"];
        // The gain is compared with the float 0.4f widened to a double. This shows the state keeps
        // the gain at float precision, not as the double 0.4.
        EXPECT_EQ (static_cast<double> (state["masterGain"]), 0.4f);
        EXPECT_EQ (static_cast<int> (state["cooldownMs"]), 60);
        EXPECT_FALSE (static_cast<bool> (state["choke"]));
        EXPECT_EQ (static_cast<int> (state["builtInPack"]), 4);
        EXPECT_EQ (state["profileOrigin"].toString(), "factory");
    }

    // The restored setup drives detection: a 150 ms cooldown cannot change what fires, but the
    // setup's calibration is the one in use.
    const auto stream = path ("taps.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "2", "--taps", "0.5,1.5", "--out", stream }).status, 0);
    // Two taps give two rows after the header.
    EXPECT_EQ (lines (runCli ({ "detect", stream, "--setup", file }).out).size(), 3u);
}

TEST_F (CliTest, SetupRefusalsNameWhatWasWrong)
{
    const auto notJson = path ("notes.json");
    juce::File (notJson).replaceWithText ("[[[1]]]");
    const auto decoded = runCli ({ "setup", "decode", notJson });
    EXPECT_EQ (decoded.status, 1);
    // The text `[[[1]]]` is valid JSON but not an object. The refusal comes as JSON on standard
    // output with status 1. `import` adds a title that `decode` leaves out.
    EXPECT_EQ (decoded.out, "{\"ok\": false, \"message\": \"State is not a JSON object\"}\n");

    const auto imported = runCli ({ "setup", "import", notJson });
    EXPECT_EQ (imported.status, 1);
    EXPECT_EQ (imported.out, "{\"ok\": false, \"title\": \"Setup import warning\", \"message\": \"State is not a JSON object\"}\n");

    const auto wrongName = path ("notes.txt");
    juce::File (wrongName).replaceWithText ("{}");
    // A `.txt` name is refused before its content is looked at, with the "failed" title rather
    // than the "warning" one.
    EXPECT_EQ (
        runCli ({ "setup", "import", wrongName }).out,
        "{\"ok\": false, \"title\": \"Setup import failed\", \"message\": \"Choose a .bopwellsetup file or a legacy .json setup.\"}\n");

    // An option that belongs only to `export` is a usage error for `import`.
    EXPECT_EQ (runCli ({ "setup", "import", notJson, "--volume", "3" }).err,
               "bopwell-cli setup: --volume belongs to setup export\nTry 'bopwell-cli setup --help'.\n");
    EXPECT_EQ (runCli ({ "setup", "frobnicate", notJson }).status, 2);
    EXPECT_EQ (runCli ({ "setup", "export", path ("x"), "--choke", "maybe" }).status, 2);
}

TEST_F (CliTest, RecordWritesTheSessionFileAsTheAppDoes)
{
    const auto stream = path ("desk.csv");
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "2", "--taps", "0.5,1.5", "--out", stream }).status, 0);

    const auto session = path ("typing.csv");
    const auto result = runCli ({ "record", stream, "--out", session, "--scenario", "typing" });
    ASSERT_EQ (result.status, 0) << result.err;
    // Status 6 with no dropped rows and an empty error text is a completed session. The exact
    // JSON, key spacing included, is checked.
    EXPECT_EQ (result.out, "{\"status\": 6, \"rowsWritten\": 1600, \"droppedRows\": 0, \"ioStatus\": 0, \"errorText\": \"\"}\n");

    juce::StringArray rows;
    rows.addLines (juce::File (session).loadFileAsString());
    rows.removeEmptyStrings();
    // The session file opens with comment lines, the sensor rate first. The scenario chosen with
    // `--scenario` is among them.
    EXPECT_EQ (rows[0], "# sensorRateHz,802.5");
    EXPECT_TRUE (rows.contains ("# scenario,typing"));
    // After blank lines are removed, indexes 0 to 16 are the header and row 17 is the first sample
    // row.
    EXPECT_TRUE (rows[17].startsWith ("0,0.000,")) << rows[17]; // the first row, at the session's start
    int fired = 0;
    for (int i = 17; i < rows.size() - 1; ++i)
        fired += juce::StringArray::fromTokens (rows[i], ",", "")[11].getIntValue();
    EXPECT_EQ (fired, 2);
    // The stream ends before the script does: stopped as a user would, with an incomplete footer.
    const auto scripted = runCli ({ "record", stream, "--out", path ("script.csv"), "--script" });
    EXPECT_EQ (scripted.status, 0);
    // A scripted session cut short by the stream still exits 0, but its status field is 0 instead
    // of 6.
    EXPECT_TRUE (scripted.out.starts_with ("{\"status\": 0,")) << scripted.out;

    // `--script` and `--scenario` cannot be given together.
    EXPECT_EQ (runCli ({ "record", stream, "--out", path ("x.csv"), "--script", "--scenario", "quiet" }).status, 2);
    const auto refused = runCli ({ "record", stream, "--out", "/nonexistent/dir/x.csv" });
    EXPECT_EQ (refused.status, 1);
    // An output that cannot be written stops the session before it starts, with the app's own
    // message.
    EXPECT_EQ (refused.err, "Session cannot start; check sensor/calibration/output: Could not write the CSV header\n");
}

//==============================================================================
// render --midi

namespace
{
// A 10 ms click at 48 kHz, so every voice's start shows in the rendered audio.
void writeClick (const juce::File& file)
{
    // 480 samples at 48 kHz is 10 ms, all at 0.5, so every sample of the click is nonzero and
    // `audioStarts` can find its first sample. The WAV file is finished when the writer is
    // destroyed at the end of the function.
    juce::AudioBuffer<float> click (1, 480);
    juce::FloatVectorOperations::fill (click.getWritePointer (0), 0.5f, click.getNumSamples());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (click, 0, click.getNumSamples()));
}

// Returns each index in channel 0 where a nonzero run begins after a zero sample, or at index 0.
// With the click pack, each started voice gives one such run as long as the clicks do not overlap.
// The reader is asked to fill both channels of the buffer, but only the left channel is scanned.
std::vector<int> audioStarts (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));
    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    std::vector<int> starts;
    for (int k = 0; k < audio.getNumSamples(); ++k)
        if (audio.getSample (0, k) != 0.0f && (k == 0 || audio.getSample (0, k - 1) == 0.0f))
            starts.push_back (k);
    return starts;
}
} // namespace

TEST_F (CliTest, RenderWritesTheNotesItSentAsAStandardMidiFile)
{
    const auto stream = path ("taps.csv");
    // The last tap comes 10 ms before the stream ends: its 10 ms click is over before its 30 ms note.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "3", "--taps", "0.5:0.02,1.0,1.5:0.06,2.99:0.045", "--out", stream }).status, 0);
    const auto click = path ("click.wav");
    writeClick (juce::File (click));

    // The curve's level of each hit, as detect reports it: the last column.
    std::vector<int> velocities;
    const auto detected = lines (runCli ({ "detect", stream }).out);
    for (size_t i = 1; i < detected.size(); ++i)
        velocities.push_back (static_cast<int> (std::lround (std::stod (detected[i].substr (detected[i].rfind (',') + 1)) * 127.0)));
    ASSERT_EQ (velocities.size(), 4u);

    const auto rendered = runCli ({ "render", stream, "--pack", click, "--out", path ("taps.wav"), "--midi", path ("taps.mid") });
    ASSERT_EQ (rendered.status, 0) << rendered.err;
    const auto starts = audioStarts (juce::File (path ("taps.wav")));
    ASSERT_EQ (starts.size(), 4u);

    juce::FileInputStream in { juce::File (path ("taps.mid")) };
    juce::MidiFile file;
    int type = -1;
    // Type 0 is a single-track file. The timestamps stay in ticks because they are never converted
    // to seconds.
    ASSERT_TRUE (file.readFrom (in, true, &type));
    EXPECT_EQ (type, 0);
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 1);
    juce::MidiMessageSequence tempo;
    file.findAllTempoEvents (tempo);
    ASSERT_EQ (tempo.getNumEvents(), 1);
    // 0.5 s per quarter note is 120 beats per minute.
    EXPECT_EQ (tempo.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);

    std::vector<const juce::MidiMessageSequence::MidiEventHolder*> notes;
    for (const auto* event : *file.getTrack (0))
        if (event->message.isNoteOn())
            notes.push_back (event);
    ASSERT_EQ (notes.size(), 4u);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i]->message;
        // Converts the audio sample index to ticks: 960 ticks a beat at 2 beats a second is 1920
        // ticks a second. For example, sample 24000 is 0.5 s, or 960 ticks. One tick of tolerance
        // allows for rounding.
        EXPECT_NEAR (note.getTimeStamp(), starts[i] * 1920.0 / 48000.0, 1.0) << i; // 960 ticks a beat, 2 beats a second
        ASSERT_NE (notes[i]->noteOffObject, nullptr) << i;
        // Each note lasts 30 ms, which is 0.03 × 1920 = 57.6 ticks.
        EXPECT_NEAR (notes[i]->noteOffObject->message.getTimeStamp() - note.getTimeStamp(), 0.03 * 1920.0, 1.0) << i;
        EXPECT_EQ (note.getVelocity(), velocities[i]) << i;
        // Note 38 on channel 10, which JUCE numbers from 1, is the General MIDI drum channel.
        EXPECT_EQ (note.getNoteNumber(), 38) << i;
        EXPECT_EQ (note.getChannel(), 10) << i;
    }

    // The folder `missing` does not exist, so the MIDI file cannot be created. The run exits 1
    // with the path in its message.
    const auto unwritable = runCli ({ "render", stream, "--out", path ("x.wav"), "--midi", path ("missing/x.mid") });
    EXPECT_EQ (unwritable.status, 1);
    EXPECT_EQ (unwritable.err, "Could not write the MIDI file \"" + path ("missing/x.mid") + "\".\n");
}

TEST_F (CliTest, HostileInputsEndWithAMessageAndWriteNothing)
{
    const auto spike = path ("spike.csv");
    juce::File (spike).replaceWithText ("ax,ay,az\n0,0,-1\n0,0,1e20\n0,0,-1\n");
    const auto gap = path ("gap.csv");
    // The second row comes 600000 ms after the first, over the 10000 ms limit between rows.
    juce::File (gap).replaceWithText ("t_ms,ax,ay,az\n0,0,0,-1\n600000,0,0,-1\n");
    // At --rate 1, an hour and a second of rows without t_ms: a few kilobytes.
    const auto slow = path ("slow.csv");
    juce::File (slow).replaceWithText ("ax,ay,az\n" + juce::String::repeatedString ("0,0,-1\n", 3602));
    const auto fifo = path ("fifo.csv");
    // FIFOs and `/dev/zero` are not regular files. The runs must refuse them with a message rather
    // than read from them.
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    const auto fifoSetup = path ("fifo.json");
    ASSERT_EQ (::mkfifo (fifoSetup.c_str(), 0600), 0);
    const auto notRegular = [] (const std::string& file)
    { return "Could not read the stream file \"" + file + "\": it is not a regular file.\n"; };
    const auto gapMessage = "Line 3: t_ms jumps 600000 ms after the row before; rows may be at most 10000 ms apart.\n";

    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Each case checks the status and the start of the error text. An empty expected text accepts
    // any message. The UTF-8 cases are usage errors, numbered from the command as argument 1.
    // Outputs that are a FIFO or a folder are refused rather than replaced. The last case shows
    // `simulate` multiplying seconds by rate, 3600 × 100000 = 360000000 rows, before it writes
    // anything.
    const Case cases[] = {
        { { "detect", spike }, 1, "Line 3: \"1e20\" in column \"az\" is outside a stream's bounds of -16 to 16 g.\n" },
        { { "render", gap, "--out", path ("gap.wav") }, 1, gapMessage },
        { { "record", gap, "--out", path ("gap-session.csv") }, 1, gapMessage },
        { { "render", slow, "--rate", "1", "--out", path ("slow.wav") },
          1,
          "Line 3603 arrives 3601000 ms after the first row; a stream may span at most 3600000 ms.\n" },
        { { "detect", fifo }, 1, notRegular (fifo) },
        { { "capture", "/dev/zero", "--out", path ("capture.csv") }, 1, notRegular ("/dev/zero") },
        { { "calibrate", folder.getFullPathName().toStdString() }, 1, notRegular (folder.getFullPathName().toStdString()) },
        { { "setup", "decode", fifoSetup }, 1, "Could not read \"" + fifoSetup + "\".\n" },
        { { "detect", path ("ok.csv"), "--setup", fifoSetup }, 1, "" },
        { { "simulate", "--out", path ("bad\xff.csv") },
          2,
          "bopwell-cli: argument 3 is not valid UTF-8 text, so it cannot name a file.\n" },
        { { "render", path ("\xc0\xae.csv"), "--out", path ("a.wav") },
          2,
          "bopwell-cli: argument 2 is not valid UTF-8 text, so it cannot name a file.\n" },
        // An output that is not a regular file is refused, not replaced: as root, /dev/null too.
        { { "simulate", "--seconds", "0.1", "--out", fifo }, 1, "Could not write the stream file \"" + fifo + "\".\n" },
        { { "render", path ("ok.csv"), "--out", folder.getFullPathName().toStdString() },
          1,
          "Could not write the audio file \"" + folder.getFullPathName().toStdString() + "\".\n" },
        { { "record", path ("ok.csv"), "--out", fifo }, 1, "Could not write the session file \"" + fifo + "\".\n" },
        { { "simulate", "--out", path ("long.csv"), "--seconds", "3600", "--rate", "100000" },
          2,
          "bopwell-cli simulate: --seconds times --rate gives 360000000 rows, more than the 3600000 a stream may hold\n" },
    };
    // Made after the cases are listed but before they run, because several cases read `ok.csv` as
    // their stream.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "0.1", "--out", path ("ok.csv") }).status, 0);
    for (const auto& c : cases)
    {
        const auto result = runCli (c.args);
        // Names the command and its first argument, since the cases share commands.
        EXPECT_EQ (result.status, c.status) << c.args.front() << " " << c.args[1];
        EXPECT_TRUE (result.err.starts_with (c.err)) << result.err;
    }

    const auto imported = runCli ({ "setup", "import", fifoSetup });
    EXPECT_EQ (imported.status, 1);
    // `setup import` gives its refusal as JSON on standard output, with the newline in its message
    // escaped.
    EXPECT_EQ (imported.out,
               "{\"ok\": false, \"title\": \"Setup import failed\", \"message\": \"Bopwell could not read the selected setup file:\\n"
                   + fifoSetup + "\"}\n");
    const auto fifoSample = path ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifoSample.c_str(), 0600), 0);
    EXPECT_EQ (runCli ({ "pack", "verify", fifoSample }).status, 1);

    juce::StringArray left;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        left.add (file.getFileName());
    left.sort (false);
    // Only the input files made by this test remain, sorted case-sensitively. No refused command
    // left an output file in the folder.
    EXPECT_EQ (left.joinIntoString (" "), "fifo.csv fifo.json fifo.wav gap.csv ok.csv slow.csv spike.csv");
}

TEST_F (CliTest, TheFirmestSimulatedTapStaysWithinWhatAStreamMayHold)
{
    const auto stream = path ("firm.csv");
    // 8 g is the firmest strength `simulate` accepts. The stream it writes must still pass the ±16
    // g bound that `detect` enforces.
    ASSERT_EQ (runCli ({ "simulate", "--seconds", "0.5", "--taps", "0.2:8", "--out", stream }).status, 0);
    const auto detected = runCli ({ "detect", stream });
    EXPECT_EQ (detected.status, 0) << detected.err;
}

/*
 * Drives the command-line entry point in-process through runCli, which returns the exit status and
 * everything written to the output and error streams as strings. Each test works in a scratch
 * folder named "root" that it passes with --root, and it builds fake accelerometers there when it
 * needs a device. The tests then check four things: the sensors listing, a recording made while a
 * feed thread plays a tap and read back by the detect command, the files fake-sensor writes, and
 * the usage errors each command gives.
 */
#include "cli/Cli.h"
#include "packs/PackFixtures.h"
#include "sensor/iio/FakeAccelerometerFeed.h"
#include "sensor/iio/IioMessages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace
{
using namespace bopwell;

// status is what cli::run returns, and out and err hold the full text it wrote to each stream.
struct CliResult
{
    int status = 0;
    std::string out;
    std::string err;
};

CliResult runCli (const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    // cli::run writes to the streams it is given, so the tests can compare exact text.
    const int status = cli::run (args, out, err);
    return { status, out.str(), err.str() };
}

class SensorsCommand : public ::testing::Test
{
protected:
    // Every test passes this folder with --root, and the commands look for devices under it.
    std::string root() const { return scratch.folder ("root").getFullPathName().toStdString(); }
    std::string path (const char* name) const { return scratch.file (name).getFullPathName().toStdString(); }

    bopwell::testing::ScratchFolder scratch;
};
} // namespace

// With nothing built under the root, the command still succeeds and points to the virtual desk.
TEST_F (SensorsCommand, WithoutAnyAccelerometerSaysTheVirtualDeskPlays)
{
    const auto result = runCli ({ "sensors", "--root", root() });
    EXPECT_EQ (result.status, 0);
    EXPECT_EQ (result.out, "No accelerometer was found, so the virtual desk plays (keys 1 to 9).\n");
}

TEST_F (SensorsCommand, ListsEachAccelerometerWithWhatItCanDo)
{
    // The test treats an empty string from build() as success. Device number 3 shows up as
    // "iio:device3" in the ID column, and the label "accel-base" shows up as the place "base".
    ASSERT_EQ (iio::FakeAccelerometer (root(), { .deviceNumber = 3, .label = "accel-base" }).build(), "");
    const auto result = runCli ({ "sensors", "--root", root() });
    EXPECT_EQ (result.status, 0);
    EXPECT_EQ (result.out,
               "ID            NAME            PLACE  READ       RATES                       PLAYS AT      RANGE        USABLE\n"
               "iio:device3   bmc150_accel    base   buffered   15.62-2000 Hz               1000 Hz       +-2.001 g    yes\n");
}

TEST_F (SensorsCommand, RecordsAStreamThatDetectTakes)
{
    // The shape is chosen and every other option is left at its default, so the device is
    // iio:device0, as the --record argument below expects.
    const iio::FakeAccelerometer fake (root(), { .shape = iio::DriverShape::hidSensor });
    ASSERT_EQ (fake.build(), "");
    iio::FakeAccelerometerFeed feed (fake, {});
    feed.addTap ({ 1.0 });
    std::atomic<bool> stop { false };
    // The feed writes samples on its own thread until stop is set, with one tap at 1.0 s.
    std::thread feeding ([&] { feed.run (stop); });

    const auto stream = path ("desk.csv");
    // The recording blocks for 2 s while the feed thread runs, and stop is set only after runCli
    // returns, so the feed covers the whole recording.
    const auto recorded = runCli ({ "sensors", "--root", root(), "--record", "iio:device0", "--seconds", "2", "--out", stream });
    stop.store (true);
    feeding.join();
    ASSERT_EQ (recorded.status, 0) << recorded.err;
    EXPECT_TRUE (recorded.out.starts_with ("Wrote ")) << recorded.out;

    // detect prints a header line and then one line per hit, so the single tap must give exactly
    // one line after the header.
    const auto detected = runCli ({ "detect", stream, "--rate", "1000" });
    ASSERT_EQ (detected.status, 0) << detected.err;
    std::istringstream rows (detected.out);
    std::string header, hit, more;
    std::getline (rows, header);
    ASSERT_TRUE (std::getline (rows, hit)) << detected.out;
    EXPECT_FALSE (std::getline (rows, more)) << detected.out;
    // The onset in milliseconds is the field after the first comma. A tap at 1.0 s must land at
    // 1000 ms, give or take 15 ms.
    const auto onsetMs = std::stod (hit.substr (hit.find (',') + 1));
    EXPECT_NEAR (onsetMs, 1000.0, 15.0); // from the first scan the recording kept
}

TEST_F (SensorsCommand, BuildsAFakeAccelerometerOfTheShapeAsked)
{
    // This asks for an st_accel-style device number 2 in big-endian, playing for 0.1 s with no
    // taps.
    const auto result = runCli ({ "fake-sensor", "--root", root(), "--driver", "st_accel", "--endian", "be", "--device", "2", "--seconds",
                                  "0.1", "--tap-every", "0" });
    EXPECT_EQ (result.status, 0) << result.err;
    EXPECT_TRUE (result.out.starts_with ("A fake accelerometer iio:device2 stands under " + root())) << result.out;
    const auto device = scratch.folder ("root").getChildFile ("sys/bus/iio/devices/iio:device2");
    // The st_accel driver makes the device report the name "lis3dh".
    EXPECT_EQ (device.getChildFile ("name").loadFileAsString(), "lis3dh\n");
    EXPECT_EQ (device.getChildFile ("scan_elements/in_accel_x_type").loadFileAsString(), "be:s12/16>>4\n");
    // A device node is created under the root's dev folder as well as the sysfs entry.
    EXPECT_TRUE (scratch.folder ("root").getChildFile ("dev/iio:device2").exists());
}

TEST_F (SensorsCommand, RefusesWhatItCannotDo)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Usage mistakes give status 2. A device that cannot be found at run time gives status 1 with
    // the shared "not there" message.
    const Case cases[] {
        { { "sensors", "--out", "x.csv" }, 2, "bopwell-cli sensors: --seconds and --out go with --record ID\n" },
        { { "sensors", "--record", "iio:device0" }, 2, "bopwell-cli sensors: --record needs --out STREAM.csv\n" },
        { { "sensors", "--record", "iio:device0", "--out", "x.csv", "--seconds", "0" },
          2,
          "bopwell-cli sensors: --seconds takes a number from 0.5 to 3600, not \"0\"\n" },
        { { "sensors", "--root", root(), "--record", "iio:device9", "--out", path ("x.csv"), "--seconds", "1" },
          1,
          std::string (iio::messages::notThere) + "\n" },
        { { "fake-sensor" }, 2, "bopwell-cli fake-sensor: --root DIR is required\n" },
        { { "fake-sensor", "--root", root(), "--driver", "lis3lv02d" },
          2,
          "bopwell-cli fake-sensor: --driver is hid-sensor, bmc150 or st_accel, not \"lis3lv02d\"\n" },
        { { "fake-sensor", "--root", root(), "--endian", "middle" }, 2, "bopwell-cli fake-sensor: --endian is le or be, not \"middle\"\n" },
        { { "live", "--sensor", "iio:device0", "--taps", "3" },
          2,
          "bopwell-cli live: --taps taps the virtual desk; a real sensor is tapped by hand\n" },
    };
    for (const auto& c : cases)
    {
        const auto result = runCli (c.args);
        EXPECT_EQ (result.status, c.status) << c.err;
        // err is matched by its start, so more text may follow the message. No case may write
        // anything to out.
        EXPECT_TRUE (result.err.starts_with (c.err)) << result.err;
        EXPECT_TRUE (result.out.empty()) << result.out;
    }
}

/*
 * Builds a fake accelerometer under a root directory from the command's options, then feeds it
 * scans on a background thread until the requested time runs out or SIGINT or SIGTERM arrives.
 * Options are checked first, and each bad one ends the command with a usage error. Regular taps
 * and any --taps list are gathered into one tap list for the feed. The signal handler only sets a
 * flag, which the main thread polls every 50 ms. The feed thread is stopped and joined before the
 * default handlers come back and the fake is optionally removed.
 */
#include "cli/Commands.h"

#include "cli/StreamFiles.h"
#include "sensor/iio/FakeAccelerometerFeed.h"

#include <atomic>
#include <csignal>
#include <ostream>
#include <thread>

namespace bopwell::cli
{

namespace
{
    // Written by the signal handler and read by the wait loop; it is atomic so both sides see it
    // without a lock.
    std::atomic<bool> interrupted { false };

    // Only records the signal; the polling loop in runFakeSensor does the stopping.
    void noteInterruption (int) { interrupted.store (true); }

    // Taps the desk every few seconds, from one second in, for as long as the stream may last.
    std::vector<DeskTap> regularTaps (double everySeconds, double untilSeconds)
    {
        std::vector<DeskTap> taps;
        // With everySeconds 2 and untilSeconds 7 the taps land at 1, 3 and 5 s. A zero interval
        // yields no taps rather than an endless loop.
        for (double t = 1.0; everySeconds > 0.0 && t < untilSeconds; t += everySeconds)
            taps.push_back ({ t, DeskTap::ordinaryStrengthG });
        return taps;
    }
} // namespace

int runFakeSensor (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (! args.positionals().empty())
        return reportUsageError ("fake-sensor", { "takes no positional arguments" }, err);
    const auto root = args.text ("root");
    if (! root || root->empty())
        return reportUsageError ("fake-sensor", { "--root DIR is required" }, err);

    iio::FakeAccelerometerOptions options;
    if (const auto driver = args.text ("driver"))
    {
        const auto shape = iio::driverShapeNamed (*driver);
        if (! shape)
            return reportUsageError ("fake-sensor", { "--driver is hid-sensor, bmc150 or st_accel, not \"" + *driver + "\"" }, err);
        options.shape = *shape;
    }
    // An absent value or "le" keeps the default byte order; only "be" switches to big-endian, and
    // anything else is refused.
    if (const auto endian = args.text ("endian"); endian && *endian != "le")
    {
        if (*endian != "be")
            return reportUsageError ("fake-sensor", { "--endian is le or be, not \"" + *endian + "\"" }, err);
        options.bigEndian = true;
    }
    options.timestamp = ! args.flag ("no-timestamp");
    options.gyroscope = args.flag ("gyroscope");
    options.label = args.text ("label").value_or ("");

    double seconds = 0.0, tapEvery = 2.0;
    long long device = 0, seed = 1;
    // The first problem found ends the command, so later options are still read but never
    // reported.
    for (auto problem : { args.number ("seconds", 0.0, 86400.0, seconds), args.number ("tap-every", 0.0, 3600.0, tapEvery),
                          args.wholeNumber ("device", 0, 999, device), args.wholeNumber ("seed", 0, 1LL << 53, seed) })
        if (problem)
            return reportUsageError ("fake-sensor", *problem, err);
    options.deviceNumber = static_cast<int> (device);

    // A --seconds of 0, the default, means a day's stream of 86400 s, which bounds both the
    // regular taps and the wait below.
    const double streamSeconds = seconds > 0.0 ? seconds : 86400.0;
    auto taps = regularTaps (tapEvery, streamSeconds);
    // The --taps text is parsed against the same stream length and handed the list that already
    // holds the regular taps.
    if (const auto tapText = args.text ("taps"))
        if (auto problem = parseTaps (*tapText, streamSeconds, taps))
            return reportUsageError ("fake-sensor", *problem, err);

    const iio::FakeAccelerometer fake (*root, options);
    // An empty string from build means success; any other text is printed and the command fails
    // before anything is fed.
    if (const auto problem = fake.build(); ! problem.empty())
    {
        err << problem << "\n";
        return exitFailure;
    }
    DeskModel::Options desk;
    desk.seed = static_cast<std::uint64_t> (seed);
    iio::FakeAccelerometerFeed feed (fake, desk);
    for (const auto& tap : taps)
        feed.addTap (tap);

    // Printed and flushed before feeding starts, so the shown command can be run from another
    // process while this one is still running.
    out << "A fake accelerometer " << fake.id() << " stands under " << *root << "; its scans go to " << fake.fifoPath() << ".\n"
        << "Play it with: bopwell-cli live --root " << *root << " --sensor " << fake.id() << "\n";
    out.flush();

    // Cleared first in case an earlier run in the same process left it set.
    interrupted.store (false);
    std::signal (SIGINT, noteInterruption);
    std::signal (SIGTERM, noteInterruption);
    std::atomic<bool> stop { false };
    std::thread feeding ([&] { feed.run (stop); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (streamSeconds);
    while (! interrupted.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    // The feed thread is stopped and joined before the handlers are reset and before the scan
    // counts are read.
    stop.store (true);
    feeding.join();
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);

    // Removal happens only after the feed thread has finished writing.
    if (args.flag ("remove"))
        fake.remove();
    out << "Sent " << feed.scansWritten() << " scans (" << feed.scansDropped() << " dropped while the reader lagged).\n";
    return exitSuccess;
}

} // namespace bopwell::cli

/*
 * Runs the sensors command. Without --record it lists each accelerometer found under the given
 * root as one fixed-width table row. With --record ID it reads that sensor for a set time and
 * writes the samples to a stream file. The reader's thread hands each sample to a Recording whose
 * rows are all sized before the run begins. The command's thread only polls for start, failure and
 * the end time. It then reads the count that the sensor thread published and writes the rows with
 * arrival times shifted to start at zero.
 */
#include "cli/Commands.h"

#include "cli/StreamFiles.h"
#include "sensor/iio/Accelerometers.h"
#include "sensor/iio/IioMessages.h"
#include "sensor/iio/IioMotionSource.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ostream>
#include <thread>

namespace bopwell::cli
{

namespace
{
    // Largest --seconds the record mode accepts; the seconds also size the recording's rows, which
    // are still capped by the stream's row limit.
    constexpr double longestRecordingSeconds = 3600.0;

    const char* placementText (iio::Placement placement)
    {
        switch (placement)
        {
            case iio::Placement::base: return "base";
            case iio::Placement::lid: return "lid";
            case iio::Placement::unknown: return "-";
        }
        // Reached only for a value outside the three listed, since the switch returns for each of
        // them.
        return "-";
    }

    std::string ratesText (const iio::Accelerometer& sensor)
    {
        char text[96];
        // The most specific knowledge wins: a known rate list shows its span (lowest 12.5, highest
        // 1600 gives "12.5-1600 Hz"), then a rate attribute that can be set, then the current
        // rate, then nothing known.
        if (sensor.rates)
            std::snprintf (text, sizeof (text), "%g-%g Hz", sensor.rates->lowest(), sensor.rates->highest());
        else if (! sensor.rateAttribute.empty())
            std::snprintf (text, sizeof (text), "any rate (now %g Hz)", sensor.currentRateHz);
        else if (sensor.currentRateHz > 0.0)
            std::snprintf (text, sizeof (text), "%g Hz", sensor.currentRateHz);
        else
            std::snprintf (text, sizeof (text), "set by the driver");
        return text;
    }

    std::string playsAtText (const iio::Accelerometer& sensor)
    {
        char text[48];
        // A rate of 0 or below means the sensor is played at whatever rate it delivers.
        const auto rate = sensor.playableRateHz();
        if (rate > 0.0)
            std::snprintf (text, sizeof (text), "%g Hz", rate);
        else
            std::snprintf (text, sizeof (text), "its own rate");
        return text;
    }

    std::string rangeText (double rangeG)
    {
        char text[32];
        // %.4g keeps whole ranges short, so 16 prints as "+-16 g"; 0 or below means the range was
        // not found.
        if (rangeG > 0.0)
            std::snprintf (text, sizeof (text), "+-%.4g g", rangeG);
        else
            std::snprintf (text, sizeof (text), "range unknown");
        return text;
    }

    int listSensors (iio::IioFiles& files, std::ostream& out)
    {
        const auto sensors = iio::findAccelerometers (files);
        // Finding no accelerometer is a normal answer, so the command still succeeds.
        if (sensors.empty())
        {
            out << iio::messages::noAccelerometer << "\n";
            return exitSuccess;
        }
        out << "ID            NAME            PLACE  READ       RATES                       PLAYS AT      RANGE        USABLE\n";
        for (const auto& sensor : sensors)
        {
            char row[512];
            // Widths match the header's columns, and snprintf cuts a row at 512 bytes rather than
            // overrun. With no gyroscope both trailing parts are empty strings; otherwise the row
            // ends in ", gyroscope" and its ID.
            std::snprintf (row, sizeof (row), "%-13s %-15s %-6s %-10s %-27s %-13s %-12s %s%s%s\n", sensor.id.c_str(), sensor.name.c_str(),
                           placementText (sensor.placement), sensor.buffered ? "buffered" : "polled", ratesText (sensor).c_str(),
                           playsAtText (sensor).c_str(), rangeText (sensor.rangeG).c_str(), iio::usabilityText (sensor.usability),
                           sensor.gyroscopeId.empty() ? "" : ", gyroscope ", sensor.gyroscopeId.c_str());
            out << row;
        }
        // Only the first sensor is checked before saying none can play, so this message depends on
        // the order of findAccelerometers' list.
        if (! sensors.front().canPlay())
            out << "None of them can play, so the virtual desk plays (keys 1 to 9).\n";
        return exitSuccess;
    }

    // Samples kept by the sensor thread in room made beforehand, for writing once the run is over.
    struct Recording
    {
        // Every row is made here, before the reader starts, so add only assigns into room that
        // already exists.
        explicit Recording (size_t capacity) { rows.resize (capacity); }

        void add (const SensorReader::Sample& sample) noexcept
        {
            // Only the sensor thread writes count, so a relaxed read of its own last store is
            // enough here.
            const auto at = count.load (std::memory_order_relaxed);
            // Once every row is filled, further samples are only counted, never stored.
            if (at == rows.size())
            {
                dropped.fetch_add (1, std::memory_order_relaxed);
                return;
            }
            // Arrival is taken in milliseconds on the steady engine clock; the writer later makes
            // it relative to the first row.
            rows[at] = { sample, static_cast<double> (EngineClock::steady().nowNs()) / 1e6 };
            // Release after the row is written, so a reader that acquires count sees every row
            // below it complete.
            count.store (at + 1, std::memory_order_release);
        }

        std::vector<StreamRow> rows;
        std::atomic<size_t> count { 0 };
        // Samples that arrived after every row was taken.
        std::atomic<size_t> dropped { 0 };
    };

    int recordSensor (iio::IioFiles& files, const std::string& id, const CliArgs& args, std::ostream& out, std::ostream& err)
    {
        const auto outPath = args.text ("out");
        if (! outPath || outPath->empty())
            return reportUsageError ("sensors", { "--record needs --out STREAM.csv" }, err);
        // Default length when --seconds gives no value; the accepted range is 0.5 s to
        // longestRecordingSeconds.
        double seconds = 10.0;
        if (auto problem = args.number ("seconds", 0.5, longestRecordingSeconds, seconds))
            return reportUsageError ("sensors", *problem, err);

        iio::IioMotionSource source (files, id, EngineClock::steady());
        // The sensor lock lives under the same --root as the files, "/" when none is given.
        platform::SensorPlatform sensor { source, EngineClock::steady(), sensorLockUnder (args.text ("root").value_or ("/")) };
        // The recording below holds seconds × preferredCeilingHz × 1.5 + 1000 rows, but no more
        // than a stream may hold; 10 s gives 15 × preferredCeilingHz + 1000.
        SensorReader reader (sensor);
        // Room for the fastest rate with time to spare, but never more rows than a stream may hold.
        Recording recording (std::min (static_cast<size_t> (seconds * iio::preferredCeilingHz * 1.5) + 1000, SampleStreamBounds {}.mostRows));
        // The callback runs on the reader's thread; add takes no lock.
        reader.start ([&recording] (const SensorReader::Sample& sample) { recording.add (sample); });

        // The timed window starts only once the reader runs, polled every 10 ms, so start-up time
        // is not taken from the recording.
        while (! reader.isRunning() && ! reader.hasFailed())
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! reader.hasFailed())
            err << "Recording " << id << " for " << seconds << " s" << (*source.note() != '\0' ? std::string (": ") + source.note() : "") << "\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        while (std::chrono::steady_clock::now() < end && ! reader.hasFailed())
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // Stopping before the count is read means no add can race with the writing below.
        reader.stop();
        // A failure at any point in the window discards everything recorded.
        if (reader.hasFailed())
        {
            err << reader.getErrorMessage() << "\n";
            return exitFailure;
        }

        // Acquire pairs with the release in add, so rows 0 to rows-1 are fully written.
        const auto rows = recording.count.load (std::memory_order_acquire);
        // Arrivals are shifted by the first one, so 5000.0 and 5001.25 ms are written as 0 and
        // 1.25.
        const double firstMs = rows > 0 ? recording.rows.front().second : 0.0;
        char comment[160];
        std::snprintf (comment, sizeof (comment), "# Bopwell recording of %s, measured %.1f Hz\n", id.c_str(), reader.getSampleRateHz());
        // A relative --out path resolves against the current working directory.
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (*outPath));
        const bool written = writeStreamFile (target, comment, rows,
                                              [&] (size_t row)
                                              {
                                                  // Works on a copy, so the stored rows keep their
                                                  // original times.
                                                  auto copy = recording.rows[row];
                                                  copy.second -= firstMs;
                                                  return copy;
                                              });
        if (! written)
        {
            err << "Could not write the stream file \"" << *outPath << "\".\n";
            return exitFailure;
        }
        out << "Wrote " << rows << " samples at " << juce::String (reader.getSampleRateHz(), 1) << " Hz to " << *outPath << ".\n";
        return exitSuccess;
    }
} // namespace

int runSensors (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    // The sensors command takes only options.
    if (! args.positionals().empty())
        return reportUsageError ("sensors", { "takes no positional arguments" }, err);
    iio::RootedFiles files (args.text ("root").value_or ("/"));
    // --record takes precedence over listing.
    if (const auto id = args.text ("record"))
        return recordSensor (files, *id, args, out, err);
    // Without --record these two options would be silently ignored, so they are refused.
    if (args.has ("seconds") || args.has ("out"))
        return reportUsageError ("sensors", { "--seconds and --out go with --record ID" }, err);
    return listSensors (files, out);
}

} // namespace bopwell::cli

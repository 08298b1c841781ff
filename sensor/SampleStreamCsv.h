#pragma once

#include "sensor/SensorReader.h"
#include "sensor/SensorReport.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bopwell
{

// A recorded or synthetic sensor stream: one row per accelerometer sample, with the sample's
// arrival time when the stream carries one.
struct SampleStream
{
    std::vector<SensorReader::Sample> samples;
    std::vector<double> arrivalMs; // empty, or one per sample, never decreasing

    bool hasArrivalTimes() const noexcept { return ! arrivalMs.empty(); }

    // Arrival of sample i after sample 0. Without arrival times the samples are evenly spaced at
    // the given rate.
    std::uint64_t arrivalOffsetNs (size_t index, double rateHz) const noexcept;
};

// What a stream may hold, checked as it is read. Accelerations and rotation rates stay within what
// the sensor really reports, so a value beyond them is a broken recording, not a tap. The row and
// size bounds hold an hour at 1 kHz in under 300 MB of memory; the span bound keeps what the
// commands make of a stream (an hour of audio at most) in step with that hour. The gap bound leaves
// room for a sensor that stalls and comes back, which the app notices after half a second.
struct SampleStreamBounds
{
    std::size_t longestLineBytes = 4096;
    std::int64_t largestFileBytes = std::int64_t { 256 } * 1024 * 1024;
    std::size_t mostRows = 3'600'000;
    double largestAccelerationG = sensorFullScaleG;
    double largestRotationDps = sensorFullScaleDps;
    double longestGapMs = 10'000.0;
    double longestSpanMs = 3'600'000.0; // from the first row's arrival to the last's
    double largestTimeMs = 1e13;        // over 300 years: room for a wall-clock origin
};

struct SampleStreamReadResult
{
    bool ok = false;
    std::string message; // a complete sentence when !ok
    SampleStream stream;
};

// Reads the CSV form: '#' lines are comments, the first other line names the columns; ax, ay, az
// (g) are required, gx, gy, gz (degrees per second) and t_ms are optional, other columns ignored.
// Rows without t_ms arrive evenly at rateHz. Anything outside the bounds is refused with a message
// naming its line.
SampleStreamReadResult readSampleStream (std::istream& in, double rateHz, const SampleStreamBounds& bounds = {});
// The same from a file, which must be a regular file (a FIFO or a device is refused unread).
SampleStreamReadResult readSampleStreamFile (const std::string& path, double rateHz, const SampleStreamBounds& bounds = {});

// Writes rows one at a time: t_ms (when timed), ax, ay, az with enough digits to read back the
// same doubles.
class SampleStreamWriter
{
public:
    SampleStreamWriter (std::ostream& destination, bool timed);

    void write (const SensorReader::Sample& sample, double arrivalMs);

private:
    void put (double value, char after);

    std::ostream& out;
    bool timed;
};

void writeSampleStream (std::ostream& out, const SampleStream& stream);

} // namespace bopwell

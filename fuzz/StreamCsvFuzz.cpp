// Any bytes as a sample stream CSV, read the way detect, render, calibrate and record read one.
// The reader may refuse them, always with a message, and must not crash or read out of bounds,
// whatever the lines, numbers or columns. A stream it accepts stays within the bounds it checks,
// and written back and read again gives the same accelerations and arrival times.
#include "FuzzFile.h"

#include "sensor/SampleStreamCsv.h"

#include <cmath>
#include <sstream>

namespace
{
bool withinBounds (const bopwell::SampleStream& stream, const bopwell::SampleStreamBounds& bounds)
{
    if (stream.samples.size() > bounds.mostRows || (stream.hasArrivalTimes() && stream.arrivalMs.size() != stream.samples.size()))
        return false;
    for (const auto& s : stream.samples)
        for (const double g : { s.accelX, s.accelY, s.accelZ })
            if (! std::isfinite (g) || std::abs (g) > bounds.largestAccelerationG)
                return false;
    for (size_t i = 1; i < stream.arrivalMs.size(); ++i)
        if (! (stream.arrivalMs[i] >= stream.arrivalMs[i - 1]))
            return false;
    return true;
}

bool sameAccelerationsAndTimes (const bopwell::SampleStream& a, const bopwell::SampleStream& b)
{
    if (a.samples.size() != b.samples.size() || a.arrivalMs != b.arrivalMs)
        return false;
    for (size_t i = 0; i < a.samples.size(); ++i)
        if (a.samples[i].accelX != b.samples[i].accelX || a.samples[i].accelY != b.samples[i].accelY
            || a.samples[i].accelZ != b.samples[i].accelZ)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace bopwell;
    constexpr double rateHz = 802.5;
    const SampleStreamBounds bounds;

    std::istringstream in (std::string (reinterpret_cast<const char*> (data), size));
    const auto read = readSampleStream (in, rateHz, bounds);
    if (! read.ok)
    {
        if (read.message.empty())
            __builtin_trap();
        return 0;
    }
    if (! withinBounds (read.stream, bounds))
        __builtin_trap();

    std::stringstream written;
    writeSampleStream (written, read.stream);
    const auto reread = readSampleStream (written, rateHz, bounds);
    if (! reread.ok || ! sameAccelerationsAndTimes (read.stream, reread.stream))
        __builtin_trap();
    return 0;
}

#pragma once

#include "core/EngineClock.h"
#include "processor/SensorMidiProcessor.h"
#include "sensor/SampleStreamCsv.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace bopwell
{

// A processor on the manual engine clock whose sensor is whatever its caller feeds it, sample by
// sample on the caller's thread, each at its arrival instant as the sensor thread would deliver it
// live: how the tools, the tests and the benchmarks run the engine without a sensor.
class ReplayRig
{
public:
    // Any non-zero instant will do; the engine reserves 0 for "no time yet".
    static constexpr std::uint64_t originNs = 1'000'000'000;

    // reportedRateHz is what the stand-in sensor says it measured.
    explicit ReplayRig (double reportedRateHz = HitDetector::nominalRateHz) { processor.replaySensorAt (reportedRateHz); }

    // A recorded stream, its rows arriving at their own times from the origin on (evenly at rateHz
    // when it has none), with rateHz also the reported rate.
    ReplayRig (const SampleStream& streamToPlay, double rateHz) : ReplayRig (rateHz)
    {
        stream = &streamToPlay;
        streamRateHz = rateHz;
    }

    void feedAfter (std::uint64_t gapNs, const SensorReader::Sample& sample) noexcept
    {
        clock.advanceNs (gapNs);
        processor.handleSensorSample (sample);
    }

    // The stream's rows; only for a rig made with a stream.
    size_t rowCount() const noexcept { return stream->samples.size(); }
    std::uint64_t arrivalNs (size_t row) const noexcept { return originNs + stream->arrivalOffsetNs (row, streamRateHz); }
    void feed (size_t row) noexcept
    {
        clock.setNs (arrivalNs (row));
        passOnKeyPressesUpTo (clock.nowNs());
        processor.handleSensorSample (stream->samples[row]);
    }

    // Key presses at these times on the stream's t_ms clock, in order; each reaches the processor
    // with the first row that arrives at or after it, as a keyboard listener would hand it on.
    // Only for a rig made with a stream.
    void setKeyPresses (std::vector<double> timesMs)
    {
        keyPressesMs = std::move (timesMs);
        nextKeyPress = 0;
    }

    // Feeds a row as the app meets it: first the processor's timer ticks at each of its instants up
    // to the row's arrival, so a silence in the stream is noticed as the app would notice it.
    void feedSupervised (size_t row)
    {
        for (; nextTickNs <= arrivalNs (row); nextTickNs += tickIntervalNs)
        {
            clock.setNs (nextTickNs);
            processor.superviseTick();
        }
        feed (row);
    }

    // A replay feeds far faster than a sensor delivers: holding back while a session's writer
    // catches up keeps its ring from overflowing, so the file holds every row as it would live.
    void waitForSessionWriter() const
    {
        while (processor.sessionBacklog() > SessionRecorder::ringSize / 2 && processor.readStatus().sessionRunning)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ManualEngineClock clock { originNs };
    SensorMidiProcessor processor { clock };

private:
    static constexpr std::uint64_t tickIntervalNs = SensorMidiProcessor::superviseIntervalMs * std::uint64_t { 1'000'000 };

    void passOnKeyPressesUpTo (std::uint64_t nowNs) noexcept
    {
        for (; nextKeyPress < keyPressesMs.size(); ++nextKeyPress)
        {
            const double firstRowMs = stream->hasArrivalTimes() ? stream->arrivalMs.front() : 0.0;
            const double afterFirstRowMs = std::max (0.0, keyPressesMs[nextKeyPress] - firstRowMs);
            const auto atNs = originNs + static_cast<std::uint64_t> (std::llround (afterFirstRowMs * 1'000'000.0));
            if (atNs > nowNs)
                break;
            processor.noteKeyPress (atNs);
        }
    }

    std::vector<double> keyPressesMs;
    size_t nextKeyPress = 0;
    const SampleStream* stream = nullptr;
    double streamRateHz = 0.0;
    std::uint64_t nextTickNs = originNs + tickIntervalNs;
};

} // namespace bopwell

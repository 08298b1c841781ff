/*
 * Captures a window of sensor frames around a strike and writes it out as CSV. captureStep runs
 * for every frame: it stores the frame in a ring, re-arms when the raw level falls below
 * rearmLevel, and triggers when an armed frame rises above triggerLevel. After postSamples more
 * frames, it copies frameCount frames, starting preSamples before the trigger, into cut and
 * publishes captureReady. takeOver copies that snapshot out and clears the flag so that a new
 * capture may start; captureCsvText formats it, and writeCaptureCsv replaces the target file with
 * the text.
 */
#include "diagnostics/StrikeCapture.h"

#include "core/FileReplacement.h"
#include "core/FixedDecimal.h"
#include "engine/HitDetector.h"
#include "engine/SensorRate.h"

#include <string>
#include <utility>

namespace bopwell
{

void StrikeCapture::captureStep (const SensorFrame& frame, double rateHz, double threshold, bool gyroPresent) noexcept
{
    const int written = writeIndex;
    ring[static_cast<size_t> (written)] = frame;
    writeIndex = (writeIndex + 1) % ringSize;

    if (postCountdown > 0)
    {
        if (--postCountdown == 0)
        {
            // Adding ringSize keeps the remainder non-negative: with a ring of 100, trigger 3 and
            // 10 pre-samples, first is 93.
            const int first = (triggerIndex - StrikeCaptureSnapshot::preSamples + ringSize) % ringSize;
            for (int i = 0; i < StrikeCaptureSnapshot::frameCount; ++i)
                cut.frames[static_cast<size_t> (i)] = ring[static_cast<size_t> ((first + i) % ringSize)];
            // The release makes cut's frames visible to takeOver, which acquires the flag.
            captureReady.store (true, std::memory_order_release);
        }
        // Frames during the countdown only fill the ring; they neither trigger nor re-arm.
        return;
    }

    // While a capture waits to be taken, no new trigger starts, so cut is not overwritten before
    // takeOver copies it.
    if (captureReady.load (std::memory_order_acquire))
        return;

    if (armed && frame.raw > triggerLevel)
    {
        triggerIndex = written;
        cut.rateHz = rateHz;
        cut.threshold = threshold;
        cut.gyroPresent = gyroPresent;
        postCountdown = postSamples;
        // Disarming until the level falls below rearmLevel keeps one strike from triggering
        // repeatedly.
        armed = false;
    }
    else if (! armed && frame.raw < rearmLevel)
    {
        armed = true;
    }
}

bool StrikeCapture::takeOver (StrikeCaptureSnapshot& snapshot) noexcept
{
    if (! captureReady.load (std::memory_order_acquire))
        return false;
    snapshot = cut;
    // Clearing the flag after the copy lets captureStep trigger again.
    captureReady.store (false, std::memory_order_release);
    return true;
}

std::string captureCsvText (const StrikeCaptureSnapshot& snapshot)
{
    // The same rate goes into the header and the time column.
    const double rate = usableRateOr (snapshot.rateHz, HitDetector::nominalRateHz);
    juce::String header;
    header << "# sensorRateHz," << juce::String (rate) << "\n"
           << "# preSamplesBeforeTrigger," << StrikeCaptureSnapshot::preSamples << "\n"
           << "# note,t=0 is the scope trigger (raw level crossing), NOT a detector fire\n"
           << "# note,the 'fired' column marks detector fires independently\n"
           << "# residualThreshold," << juce::String (snapshot.threshold) << "\n"
           << "# gyroPresent," << (snapshot.gyroPresent ? 1 : 0) << "\n"
           << "# axisMode,0\n"
           << "sample,t_ms,raw_g,env_g,dx_g,dy_g,dz_g,gx_dps,gy_dps,gz_dps,gyro_fresh,fired\n";

    // The columns keep a fixed number of decimals, rounded from the exact value half away from zero.
    auto csv = header.toStdString();
    for (int i = 0; i < StrikeCaptureSnapshot::frameCount; ++i)
    {
        const auto& f = snapshot.frames[static_cast<size_t> (i)];
        // t_ms is zero at the trigger frame; at 1000 Hz, the frame just before it is at -1 ms.
        const double tMs = (i - StrikeCaptureSnapshot::preSamples) * 1000.0 / rate;
        const std::pair<double, int> columns[] = { { tMs, 3 },  { f.raw, 6 }, { f.env, 6 }, { f.dx, 6 }, { f.dy, 6 },
                                                   { f.dz, 6 }, { f.gx, 4 },  { f.gy, 4 },  { f.gz, 4 } };
        csv += std::to_string (i);
        for (const auto& [value, decimals] : columns)
            csv.append (",").append (fixedDecimal (value, decimals));
        csv.append (",").append (std::to_string (f.gyroFresh)).append (",").append (std::to_string (f.fired)).append ("\n");
    }
    return csv;
}

bool writeCaptureCsv (const juce::File& target, const StrikeCaptureSnapshot& snapshot)
{
    const auto text = captureCsvText (snapshot);
    // When the write fails, the target is left as it was.
    return replaceFileWith (target, text.data(), text.size());
}

} // namespace bopwell

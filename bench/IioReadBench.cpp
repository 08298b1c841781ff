#include "PeerReport.h"

#include "sensor/SensorReport.h"
#include "sensor/iio/FakeAccelerometer.h"
#include "sensor/iio/ScanDecoder.h"
#include "sensor/platform/DeskModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace bopwell;
using namespace bopwell::iio;

constexpr std::uint64_t periodNs = 1'250'000;

// A second of a tapped desk as a sensor hub's 24-byte scans, big-endian so that every byte is
// turned: the longest way a scan takes from the read buffer to a sample.
std::vector<std::uint8_t> hubScans (const FakeAccelerometer& fake, int count)
{
    DeskModel desk;
    desk.addTap ({ 0.5 });
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
    {
        const auto sample = desk.nextSample();
        const auto scan = fake.encode ({ sample.accelX, sample.accelY, sample.accelZ }, 1'000'000'000 + i * 1'250'000LL);
        bytes.insert (bytes.end(), scan.begin(), scan.end());
    }
    return bytes;
}

// One scan read, carried, decoded, scaled, turned by a mount matrix, timed, and handed on as a
// sample, as the sensor thread does for each.
void decodeAndHandOnOneScan (benchmark::State& state)
{
    const FakeAccelerometer fake ("/nowhere", { .shape = DriverShape::hidSensor, .bigEndian = true });
    const auto bytes = hubScans (fake, 800);
    const ChannelType axis { true, true, 32, 32, 1, 0 };
    const AxisScaling hub { 0.000009806650 };
    const ScanDecoder decoder (*layoutScan ({ { 0, axis }, { 1, axis }, { 2, axis }, { 3, { false, true, 64, 64, 1, 0 } } }),
                               { { hub, hub, hub }, { 0, 1, 0, -1, 0, 0, 0, 0, 1 } }, true);
    ScanCarry carry (decoder.scanBytes());
    TimestampWatch timestamps;
    SampleAssembler assembler;
    double sink = 0.0;

    std::size_t at = 0;
    for (auto _ : state)
    {
        carry.feed (bytes.data() + at, decoder.scanBytes(),
                    [&] (const std::uint8_t* scan)
                    {
                        assembler.accelerometerReport (decoder.axes (scan),
                                                       [&] (const SensorReader::Sample& sample) { sink += sample.accelZ; });
                        benchmark::DoNotOptimize (timestamps.scanAt (decoder.timestampNs (scan)));
                    });
        at += decoder.scanBytes();
        if (at == bytes.size())
            at = 0;
    }
    benchmark::DoNotOptimize (sink);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (decodeAndHandOnOneScan);
} // namespace

int main (int argc, char** argv)
{
    return bopwell::bench::runAndCompare (argc, argv, "iio-read", "decodeAndHandOnOneScan",
                                          { "sensor sample period at 800 Hz", {}, static_cast<double> (periodNs) }, "ns per scan");
}

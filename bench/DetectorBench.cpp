/*
 * Times one call of the processor's sensor-sample handler, both with steady detection and as
 * described, on a recorded busy desk. The result is weighed against the 1.25 ms sample period at
 * 800 Hz. Each benchmark builds its own ReplayRig and feeds one sample before turning Power on.
 * The loop then feeds the samples in a circle, one per iteration. The reported ratio is how many
 * handler calls would fit in one sample period.
 */
#include "PeerReport.h"

#include "processor/ReplayRig.h"
#include "sensor/platform/DeskModel.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace
{
constexpr double sensorRateHz = 800.0;
// One sample period at 800 Hz, in ns: 1e9 / 800.
constexpr std::uint64_t periodNs = 1'250'000;

// Ten seconds of desk with a tap every quarter second, Power on: the detector's busiest steady
// state, with hits firing, queued and, once the queue is full, dropped.
std::vector<SensorReader::Sample> busyDesk()
{
    bopwell::DeskModel desk;
    // Taps at 0.1 s, 0.35 s and so on up to 9.85 s, all inside the ten seconds sampled.
    for (int i = 0; i < 40; ++i)
        desk.addTap ({ 0.1 + 0.25 * i });
    std::vector<SensorReader::Sample> samples;
    for (int i = 0; i < static_cast<int> (10 * sensorRateHz); ++i)
        samples.push_back (desk.nextSample());
    return samples;
}

void feedTheBusyDesk (benchmark::State& state, bool steady)
{
    const auto samples = busyDesk();
    bopwell::ReplayRig rig (sensorRateHz);
    rig.processor.setSteadyDetection (steady);
    // One sample reaches the processor before Power is on, so the timed loop starts with the
    // sensor already running.
    rig.feedAfter (periodNs, samples.front());
    rig.processor.setPower (true);

    size_t next = 0;
    for (auto _ : state)
    {
        rig.feedAfter (periodNs, samples[next]);
        // Wraps back to the first sample after 8000 so the loop can run for any number of
        // iterations.
        next = next + 1 == samples.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed (state.iterations());
}

void handleSensorSample (benchmark::State& state) { feedTheBusyDesk (state, true); }
void handleSensorSampleDescribed (benchmark::State& state) { feedTheBusyDesk (state, false); }
BENCHMARK (handleSensorSampleDescribed);
BENCHMARK (handleSensorSample);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bopwell::bench::Peer period { "sensor sample period at 800 Hz", {}, static_cast<double> (periodNs) };
    return bopwell::bench::runAndCompare (argc, argv,
                                          { { "detector, as described", "handleSensorSampleDescribed", period, "ns per sample" },
                                            { "detector", "handleSensorSample", period, "ns per sample" } });
}

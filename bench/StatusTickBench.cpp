/*
 * Times one editor status refresh per tick in two cases, one where nothing changes and one where
 * every value the loop shows changes, and compares each with the status interval as a fixed
 * budget. Both benchmarks build an EditorBenchRig and move a simulated time forward by one
 * interval per iteration before calling refreshStatus. main reports them in order, so the busy
 * figure is the headline.
 */
#include "EditorBenchRig.h"
#include "PeerReport.h"
#include "support/ProcessorAccess.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double tickMs = SensorMidiEditor::statusIntervalMs;

void idleTick (benchmark::State& state)
{
    bopwell::bench::EditorBenchRig bench;
    // Adding tickMs before each call means every refresh sees exactly one interval gone since the
    // last.
    double nowMs = 0.0;
    for (auto _ : state)
        bench.editor->refreshStatus (nowMs += tickMs);
}
BENCHMARK (idleTick);

// Every value the loop shows moves on every tick: settings, pack, meters, voices, hits, guard and
// sensor, so each step writes and asks for a repaint.
void busyTick (benchmark::State& state)
{
    bopwell::bench::EditorBenchRig bench;
    // The processor's shared state is reached through the test access so the loop can rewrite it
    // directly.
    auto& shared = SensorMidiProcessorTestAccess::state (bench.rig.processor);
    double nowMs = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        ++n;
        shared.masterGain.store (static_cast<float> (n % 100) / 100.0f);
        shared.cooldownMs.store (5 * (n % 30));
        shared.thresholdK.store (1.0 + n % 10);
        shared.choke.store (n % 2 == 0);
        // Counters are bumped rather than set, so they differ on every tick and never repeat a
        // shown value.
        shared.stateRevision.fetch_add (1);
        shared.envelopePeak.store (0.001 * (n % 50));
        shared.activeVoiceCount.store (n % 16);
        shared.voicesStarted.fetch_add (1);
        shared.hitsAccepted.fetch_add (1);
        shared.guardTripped.store (n % 2 == 0);
        shared.sensorStalled.store (n % 4 == 0);
        bench.editor->refreshStatus (nowMs += tickMs);
    }
}
BENCHMARK (busyTick);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // With no peer benchmark the fixed budget is used: tickMs in milliseconds times 1e6 gives
    // nanoseconds.
    const bopwell::bench::Peer tick { "the status loop's 33 ms interval", "", tickMs * 1e6 };
    return bopwell::bench::runAndCompare (argc, argv,
                                          { { "status-tick idle", "idleTick", tick, "ns per status tick, nothing changing" },
                                            { "status-tick busy", "busyTick", tick, "ns per status tick, every value changing" } });
}

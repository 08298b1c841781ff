/*
 * Measures how long the whole main screen takes to paint, at scale 1 and scale 2, against the 16.7
 * ms of one 60 Hz frame. EditorBenchRig supplies the editor over a running processor. Its status
 * is refreshed once before timing, so every iteration paints the same state into a reused image.
 */
#include "EditorBenchRig.h"
#include "PeerReport.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole main screen drawn into the same image frame after frame, as the window's peer draws
// into its back buffer.
void paintAtScale (benchmark::State& state, float scale)
{
    bopwell::bench::EditorBenchRig bench;
    // Fills the screen's status once, so every timed frame paints the same content.
    bench.editor->refreshStatus (0.0);
    // The image is the editor's bounds times the scale. The transform below maps the editor's own
    // coordinates onto it.
    const auto size = bench.editor->getLocalBounds() * scale;
    juce::Image frame (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));
        bench.editor->paintEntireComponent (g, true);
        // Reading a pixel keeps the paint from being optimised away.
        benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
    }
}

void paintAtScale1 (benchmark::State& state) { paintAtScale (state, 1.0f); }
void paintAtScale2 (benchmark::State& state) { paintAtScale (state, 2.0f); }
BENCHMARK (paintAtScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (paintAtScale1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bopwell::bench::Peer frame { "one 60 Hz frame", "", 1e9 / 60.0 };
    return bopwell::bench::runAndCompare (argc, argv,
                                          { { "editor-paint scale 2", "paintAtScale2", frame, "ns per whole-editor paint at scale 2" },
                                            { "editor-paint scale 1", "paintAtScale1", frame, "ns per whole-editor paint at scale 1" } });
}

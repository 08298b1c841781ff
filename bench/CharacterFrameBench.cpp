#include "PeerReport.h"
#include "ui/art/Character.h"

#include <benchmark/benchmark.h>

namespace
{
// The busiest frame there is: eight voices or more, the body at the height of its bump, the arms
// mid-swing and the sweat drops out, drawn at the character's size on the main screen.
void paintAtScale (benchmark::State& state, float scale)
{
    double now = 1000.0;
    bopwellui::Character character ([&now] { return now; });
    character.setSize (168, 198);
    character.show (4, 1, now);
    now += 17.0;

    const auto size = character.getLocalBounds() * scale;
    juce::Image frame (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));
        character.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
    }
}

void paintAtScale1 (benchmark::State& state) { paintAtScale (state, 1.0f); }
void paintAtScale2 (benchmark::State& state) { paintAtScale (state, 2.0f); }
BENCHMARK (paintAtScale2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintAtScale1)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bopwell::bench::Peer frame { "one 60 Hz frame", "", 1e9 / 60.0 };
    return bopwell::bench::runAndCompare (
        argc, argv,
        { { "character-frame scale 2", "paintAtScale2", frame, "ns per busiest character frame at scale 2" },
          { "character-frame scale 1", "paintAtScale1", frame, "ns per busiest character frame at scale 1" } });
}

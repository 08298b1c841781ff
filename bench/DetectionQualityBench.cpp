// How well the detector tells taps from everything else on a table of simulated desks, with steady
// detection and with the detector exactly as described. Each desk is calibrated as a user would
// (settle, quiet, fifteen taps) and then played for a minute; a hit matches a tap when its onset is
// within 15 ms of the tap. The desks' seeds are fixed, so the table is the same on every run;
// --seed-offset N shifts them all, to see that the figures hold on other desks of the same kinds.
#include "processor/ReplayRig.h"
#include "sensor/platform/DeskActivity.h"
#include "sensor/platform/DeskModel.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace bopwell;

constexpr double rateHz = 800.0;
constexpr double playSeconds = 60.0;
constexpr double matchWindowMs = 15.0;

struct Desk
{
    std::string name;
    bool calibrated = true;
    DeskSurface surface = DeskSurface::factoryFitted();
    std::uint64_t seed = 1;
    // Taps, tilts and keystrokes of the minute played, from its start.
    std::function<std::vector<DeskTap> (std::uint64_t seed)> taps;
    int tilts = 0;
    bool typing = false;
    bool hearsKeys = false;
    bool isTapDesk = true; // counts towards the mean F1
};

struct Score
{
    int taps = 0;
    int hits = 0;
    int matched = 0;

    double precision() const { return hits > 0 ? static_cast<double> (matched) / hits : (taps == 0 ? 1.0 : 0.0); }
    double recall() const { return taps > 0 ? static_cast<double> (matched) / taps : 1.0; }
    double f1() const
    {
        const double p = precision(), r = recall();
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
    double falsePerMinute() const { return (hits - matched) * 60.0 / playSeconds; }
};

class Draw
{
public:
    explicit Draw (std::uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}
    double uniform (double low, double high)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return low + (high - low) * static_cast<double> (state >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t state;
};

// Taps of a player keeping time loosely: one every 0.6 to 1.4 s, each strength drawn from the range.
std::vector<DeskTap> steadyTaps (std::uint64_t seed, double weakestG, double firmestG)
{
    Draw draw (seed);
    std::vector<DeskTap> taps;
    for (double t = 0.5; t < playSeconds - 0.5; t += draw.uniform (0.6, 1.4))
        taps.push_back ({ t, std::exp (draw.uniform (std::log (weakestG), std::log (firmestG))) });
    return taps;
}

// Rolls of three to five even taps 60 to 100 ms apart, two seconds or so between rolls.
std::vector<DeskTap> rolls (std::uint64_t seed)
{
    Draw draw (seed);
    std::vector<DeskTap> taps;
    for (double t = 0.5; t < playSeconds - 1.0; t += draw.uniform (1.5, 2.5))
    {
        const double strength = draw.uniform (0.012, 0.06);
        const double spacing = draw.uniform (0.06, 0.1);
        const int count = static_cast<int> (draw.uniform (3.0, 5.999));
        for (int i = 0; i < count; ++i)
            taps.push_back ({ t + i * spacing, strength });
    }
    return taps;
}

class HitTimes final : public HitObserver
{
public:
    void hitFired (const FiredHit& hit) noexcept override { onsetsMs.push_back (static_cast<double> (hit.onsetNs - ReplayRig::originNs) / 1e6); }
    std::vector<double> onsetsMs;
};

Score score (const std::vector<double>& tapMs, const std::vector<double>& hitMs)
{
    Score s;
    s.taps = static_cast<int> (tapMs.size());
    s.hits = static_cast<int> (hitMs.size());
    std::vector<bool> taken (tapMs.size(), false);
    for (const double hit : hitMs)
    {
        int best = -1;
        for (size_t i = 0; i < tapMs.size(); ++i)
            if (! taken[i] && std::abs (tapMs[i] - hit) <= matchWindowMs && (best < 0 || std::abs (tapMs[i] - hit) < std::abs (tapMs[static_cast<size_t> (best)] - hit)))
                best = static_cast<int> (i);
        if (best >= 0)
        {
            taken[static_cast<size_t> (best)] = true;
            ++s.matched;
        }
    }
    return s;
}

// Calibrates on the desk's first part, as the user would, then plays its minute.
Score play (const Desk& desk, std::uint64_t seedOffset, bool steady)
{
    DeskModel::Options options;
    options.rateHz = rateHz;
    options.seed = desk.seed + seedOffset;
    options.surface = desk.surface;
    DeskModel model (options);
    const double playStart = desk.calibrated ? std::ceil (model.performCalibration (0.0)) : 1.0;

    std::vector<double> tapMs;
    for (auto tap : desk.taps ? desk.taps (options.seed) : std::vector<DeskTap> {})
    {
        tap.timeSeconds += playStart;
        tapMs.push_back (tap.timeSeconds * 1000.0);
        model.addTap (tap);
    }
    for (auto tilt : spreadTilts (desk.tilts, playSeconds, options.seed))
    {
        tilt.startSeconds += playStart;
        model.addTilt (tilt);
    }
    std::vector<double> keyMs;
    for (auto keystroke : desk.typing ? typing (playSeconds, options.seed) : std::vector<DeskKeystroke> {})
    {
        keystroke.timeSeconds += playStart;
        keyMs.push_back (keystroke.timeSeconds * 1000.0);
        model.addKeystroke (keystroke);
    }

    SampleStream stream;
    const auto rows = static_cast<size_t> ((playStart + playSeconds) * rateHz);
    for (size_t i = 0; i < rows; ++i)
        stream.samples.push_back (model.nextSample());

    ReplayRig rig (stream, rateHz);
    auto& processor = rig.processor;
    processor.setSteadyDetection (steady);
    if (desk.hearsKeys)
        rig.setKeyPresses (keyMs);
    HitTimes hits;

    size_t row = 0;
    if (desk.calibrated)
    {
        rig.feed (row++);
        if (processor.beginCalibration().isNotEmpty())
            return {};
        for (; row < rig.rowCount() && static_cast<double> (row) / rateHz < playStart; ++row)
            rig.feedSupervised (row);
        processor.superviseTick();
        processor.runPendingCalibrationAnalysis();
        if (processor.readStatus().calibrationPhase != CalibrationPhase::accepted)
            std::fprintf (stderr, "%s: the calibration was not accepted\n", desk.name.c_str());
    }
    processor.setHitObserver (&hits);
    for (; row < rig.rowCount(); ++row)
        rig.feed (row);
    processor.setHitObserver (nullptr);

    std::vector<double> played;
    std::copy_if (hits.onsetsMs.begin(), hits.onsetsMs.end(), std::back_inserter (played), [&] (double t) { return t >= playStart * 1000.0; });
    return score (tapMs, played);
}

std::vector<Desk> desks()
{
    const auto everyStrength = [] (std::uint64_t seed) { return steadyTaps (seed, 0.008, 0.15); };
    const auto firm = [] (std::uint64_t seed) { return steadyTaps (seed, 0.08, 0.15); };
    std::vector<Desk> table;
    table.push_back ({ "quiet, factory calibration", false, DeskSurface::factoryFitted(), 11, everyStrength });
    table.push_back ({ "quiet, calibrated", true, DeskSurface::factoryFitted(), 12, everyStrength });
    table.push_back ({ "ringing", true, DeskSurface::slowlyRinging (rateHz), 13, everyStrength });
    table.push_back ({ "soft taps", true, DeskSurface::factoryFitted(), 14, [] (std::uint64_t seed) { return steadyTaps (seed, 0.006, 0.012); } });
    table.push_back ({ "rolls", true, DeskSurface::factoryFitted(), 15, rolls });
    table.push_back ({ "tilting", true, DeskSurface::factoryFitted(), 16, everyStrength, 12 });
    table.push_back ({ "firm taps while typing", true, DeskSurface::factoryFitted(), 17, firm, 0, true });
    table.push_back ({ "firm taps while typing, keys heard", true, DeskSurface::factoryFitted(), 17, firm, 0, true, true });
    table.push_back ({ "typing alone", true, DeskSurface::factoryFitted(), 18, {}, 0, true, false, false });
    table.push_back ({ "typing alone, keys heard", true, DeskSurface::factoryFitted(), 18, {}, 0, true, true, false });
    return table;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::uint64_t seedOffset = 0;
    if (argc == 3 && std::string (argv[1]) == "--seed-offset")
        seedOffset = std::strtoull (argv[2], nullptr, 10);
    else if (argc != 1)
    {
        std::fprintf (stderr, "Usage: bench/run detection-quality [--seed-offset N]\n");
        return 2;
    }

    std::printf ("%-36s %27s   %27s\n", "", "steady detection", "described detector");
    std::printf ("%-36s %6s %6s %6s %7s   %6s %6s %6s %7s\n", "desk", "prec", "recall", "F1", "false/m", "prec", "recall", "F1", "false/m");

    double steadyF1Sum = 0.0, describedF1Sum = 0.0, worstLoss = 0.0, tiltF1 = 0.0, typingFalse = 0.0, typingKeysFalse = 0.0;
    int tapDesks = 0;
    for (const auto& desk : desks())
    {
        const auto steady = play (desk, seedOffset, true);
        const auto described = play (desk, seedOffset, false);
        std::printf ("%-36s %6.3f %6.3f %6.3f %7.1f   %6.3f %6.3f %6.3f %7.1f\n", desk.name.c_str(), steady.precision(), steady.recall(),
                     steady.f1(), steady.falsePerMinute(), described.precision(), described.recall(), described.f1(), described.falsePerMinute());
        if (desk.isTapDesk)
        {
            steadyF1Sum += steady.f1();
            describedF1Sum += described.f1();
            ++tapDesks;
            worstLoss = std::max (worstLoss, described.f1() - steady.f1());
        }
        if (desk.tilts > 0)
            tiltF1 = steady.f1();
        if (! desk.isTapDesk)
            (desk.hearsKeys ? typingKeysFalse : typingFalse) = steady.falsePerMinute();
    }

    const double meanSteady = steadyF1Sum / tapDesks, meanDescribed = describedF1Sum / tapDesks;
    const bool goalsMet = meanSteady >= 0.97 && tiltF1 >= 0.95 && typingFalse <= 2.0 && typingKeysFalse == 0.0 && worstLoss <= 0.01;
    std::printf ("{\"name\":\"detection-quality\",\"meanTapF1\":{\"steady\":%.4f,\"described\":%.4f},\"tiltingF1\":%.4f,"
                 "\"typingFalsePerMinute\":{\"keysUnheard\":%.1f,\"keysHeard\":%.1f},\"largestF1Loss\":%.4f,\"goalsMet\":%s}\n",
                 meanSteady, meanDescribed, tiltF1, typingFalse, typingKeysFalse, worstLoss, goalsMet ? "true" : "false");
    return 0;
}

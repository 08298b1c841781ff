// How well the detector tells taps from everything else on a table of simulated desks, with steady
// detection and with the detector exactly as described. Each desk is calibrated as a user would
// (settle, quiet, fifteen taps) and then played for a minute; a hit matches a tap when its onset is
// within 15 ms of the tap. The desks' seeds are fixed, so the table is the same on every run;
// --seed-offset N shifts them all, to see that the figures hold on other desks of the same kinds.
#include "sensor/platform/DeskActivity.h"
#include "support/DeskPlay.h"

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

// Sensor samples per second on every simulated desk. The same rate is handed to the ringing
// surface.
constexpr double rateHz = 800.0;
// Each desk is played for this long after calibration. falsePerMinute scales by it, so at 60 s its
// figure is simply the count of unmatched hits.
constexpr double playSeconds = 60.0;
// A hit counts as a tap only when its onset is at most this far from the tap on either side. The
// bound is inclusive.
constexpr double matchWindowMs = 15.0;

// One row of the table. The fields follow the order the brace initialisers in desks() rely on, so
// moving a field changes which value each row sets.
struct Desk
{
    std::string name;
    // When false, the desk is played on the factory calibration without the settle, quiet and taps
    // step.
    bool calibrated = true;
    DeskSurface surface = DeskSurface::factoryFitted();
    // Base seed; play() adds the seed offset before anything is generated from it.
    std::uint64_t seed = 1;
    // Taps, tilts and keystrokes of the minute played, from its start.
    std::function<std::vector<DeskTap> (std::uint64_t seed)> taps;
    // How many tilts spreadTilts scatters over the minute.
    int tilts = 0;
    // Whether keystrokes are generated for the minute.
    bool typing = false;
    // Whether the keystrokes reach the detector as sound as well as motion.
    bool hearsKeys = false;
    bool isTapDesk = true; // counts towards the mean F1
};

// Tap and hit counts of one desk played once, with the ratios the table prints.
struct Score
{
    int taps = 0;
    int hits = 0;
    int matched = 0;

    // With no hits, precision is 1 only if there was nothing to find. A desk with taps but no hits
    // scores 0, not a division by zero.
    double precision() const { return hits > 0 ? static_cast<double> (matched) / hits : (taps == 0 ? 1.0 : 0.0); }
    // With no taps, every tap was found, so the typing-only desks score a recall of 1.
    double recall() const { return taps > 0 ? static_cast<double> (matched) / taps : 1.0; }
    double f1() const
    {
        const double p = precision(), r = recall();
        // When both precision and recall are 0, F1 is taken as 0 rather than dividing by zero.
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
    // Unmatched hits per minute of play.
    double falsePerMinute() const { return (hits - matched) * 60.0 / playSeconds; }
};

// Both lists are onset times in ms, as playDesk reports them.
Score score (const std::vector<double>& tapMs, const std::vector<double>& hitMs)
{
    Score s;
    s.taps = static_cast<int> (tapMs.size());
    s.hits = static_cast<int> (hitMs.size());
    // Each tap can be matched at most once, so a double hit on one tap scores one match and one
    // false hit.
    std::vector<bool> taken (tapMs.size(), false);
    // The matching is greedy in hit order: each hit takes the nearest untaken tap within the
    // window. With taps at 100 and 110 and hits at 108 then 112, the first hit takes 110 and the
    // second falls back to 100, 12 ms away.
    for (const double hit : hitMs)
    {
        int best = -1;
        for (size_t i = 0; i < tapMs.size(); ++i)
        {
            const double distance = std::abs (tapMs[i] - hit);
            // The comparison is strict, so on equal distances the earlier tap in the list is kept.
            if (! taken[i] && distance <= matchWindowMs && (best < 0 || distance < std::abs (tapMs[static_cast<size_t> (best)] - hit)))
                best = static_cast<int> (i);
        }
        if (best >= 0)
        {
            taken[static_cast<size_t> (best)] = true;
            ++s.matched;
        }
    }
    return s;
}

// The steady flag picks steady detection or the detector exactly as described. Everything else
// about the desk is identical between the two calls.
Score play (const Desk& desk, std::uint64_t seedOffset, bool steady)
{
    DeskPlay play;
    play.desk.rateHz = rateHz;
    play.desk.seed = desk.seed + seedOffset;
    play.desk.surface = desk.surface;
    play.calibrate = desk.calibrated;
    play.playSeconds = playSeconds;
    // Taps, tilts and keystrokes are all drawn from the same offset seed, so a run is repeatable
    // for a given --seed-offset.
    play.taps = desk.taps ? desk.taps (play.desk.seed) : std::vector<DeskTap> {};
    play.tilts = spreadTilts (desk.tilts, playSeconds, play.desk.seed);
    play.keystrokes = desk.typing ? typing (playSeconds, play.desk.seed) : std::vector<DeskKeystroke> {};
    play.hearsKeys = desk.hearsKeys;
    const auto played = playDesk (play, steady);
    // The score is still returned when calibration is refused, so a refused calibration shows in
    // the table as poor figures plus this warning.
    if (desk.calibrated && ! played.calibrated)
        std::fprintf (stderr, "%s: the calibration was not accepted\n", desk.name.c_str());
    return score (played.tapMs, played.hitMs);
}

std::vector<Desk> desks()
{
    // The tap kinds differ only in the two figures handed to looseTaps.
    const auto everyStrength = [] (std::uint64_t seed) { return looseTaps (playSeconds, seed, 0.008, 0.15); };
    const auto firm = [] (std::uint64_t seed) { return looseTaps (playSeconds, seed, 0.08, 0.15); };
    const auto soft = [] (std::uint64_t seed) { return looseTaps (playSeconds, seed, 0.006, 0.012); };
    const auto rolling = [] (std::uint64_t seed) { return rolls (playSeconds, seed); };
    std::vector<Desk> table;
    table.push_back ({ "quiet, factory calibration", false, DeskSurface::factoryFitted(), 11, everyStrength });
    table.push_back ({ "quiet, calibrated", true, DeskSurface::factoryFitted(), 12, everyStrength });
    table.push_back ({ "ringing", true, DeskSurface::slowlyRinging (rateHz), 13, everyStrength });
    table.push_back ({ "soft taps", true, DeskSurface::factoryFitted(), 14, soft });
    table.push_back ({ "rolls", true, DeskSurface::factoryFitted(), 15, rolling });
    table.push_back ({ "tilting", true, DeskSurface::factoryFitted(), 16, everyStrength, 12 });
    table.push_back ({ "firm taps while typing", true, DeskSurface::factoryFitted(), 17, firm, 0, true });
    // Same seed as the row above, so the two typing rows differ only in hearsKeys.
    table.push_back ({ "firm taps while typing, keys heard", true, DeskSurface::factoryFitted(), 17, firm, 0, true, true });
    // isTapDesk is false, so this row and the next stay out of the mean F1 and only feed the
    // false-hit goals.
    table.push_back ({ "typing alone", true, DeskSurface::factoryFitted(), 18, {}, 0, true, false, false });
    table.push_back ({ "typing alone, keys heard", true, DeskSurface::factoryFitted(), 18, {}, 0, true, true, false });
    return table;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Without the flag the offset is 0, which plays the fixed seeds.
    std::uint64_t seedOffset = 0;
    // Only no arguments or exactly the flag and a number are accepted. A number strtoull cannot
    // read gives an offset of 0.
    if (argc == 3 && std::string (argv[1]) == "--seed-offset")
        seedOffset = std::strtoull (argv[2], nullptr, 10);
    else if (argc != 1)
    {
        std::fprintf (stderr, "Usage: bench/run detection-quality [--seed-offset N]\n");
        return 2;
    }

    std::printf ("%-36s %27s   %27s\n", "", "steady detection", "described detector");
    std::printf ("%-36s %6s %6s %6s %7s   %6s %6s %6s %7s\n", "desk", "prec", "recall", "F1", "false/m", "prec", "recall", "F1", "false/m");

    // worstLoss keeps how far steady's F1 falls below the described detector's on any tap desk,
    // never less than zero.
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
        // Only the tilting row has tilts, so tiltF1 is that desk's steady F1.
        if (desk.tilts > 0)
            tiltF1 = steady.f1();
        // Each typing row writes its steady false-hit rate into the variable chosen by whether its
        // keys are heard.
        if (! desk.isTapDesk)
            (desk.hearsKeys ? typingKeysFalse : typingFalse) = steady.falsePerMinute();
    }

    // tapDesks counts the eight rows that are tap desks, so the division is never by zero.
    const double meanSteady = steadyF1Sum / tapDesks, meanDescribed = describedF1Sum / tapDesks;
    // Every goal is judged on steady detection except worstLoss, which compares it with the
    // described detector. The keys-heard typing desk must have no false hits at all.
    const bool goalsMet = meanSteady >= 0.97 && tiltF1 >= 0.95 && typingFalse <= 2.0 && typingKeysFalse == 0.0 && worstLoss <= 0.01;
    // One JSON line after the table, for tools that read the figures.
    std::printf ("{\"name\":\"detection-quality\",\"meanTapF1\":{\"steady\":%.4f,\"described\":%.4f},\"tiltingF1\":%.4f,"
                 "\"typingFalsePerMinute\":{\"keysUnheard\":%.1f,\"keysHeard\":%.1f},\"largestF1Loss\":%.4f,\"goalsMet\":%s}\n",
                 meanSteady, meanDescribed, tiltF1, typingFalse, typingKeysFalse, worstLoss, goalsMet ? "true" : "false");
    return 0;
}

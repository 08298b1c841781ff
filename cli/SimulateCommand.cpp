/*
 * Runs the simulate command. It builds a DeskModel from the options (rate, seed, surface, taps,
 * spread tilts, optional typing and calibration). It writes seconds × rate of the model's samples
 * to a stream file, each stamped at row × 1000 / rate ms. With --typing it also writes the
 * keystroke times in milliseconds to a file beside the stream with the extension keys. Every
 * option is checked before any file is written, and the row count is held to what a stream may
 * hold so the file reads back.
 */
#include "cli/Commands.h"

#include "cli/StreamFiles.h"
#include "core/FileReplacement.h"
#include "sensor/KeyPressFile.h"
#include "sensor/SampleStreamCsv.h"
#include "sensor/platform/DeskActivity.h"
#include "sensor/platform/DeskModel.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <ostream>
#include <sstream>

namespace bopwell::cli
{

namespace
{
    // Key times are stored in seconds and written in milliseconds; the inner scope ends the
    // stream's life before commit replaces the target.
    bool writeKeyPresses (const juce::File& target, const std::vector<DeskKeystroke>& keystrokes)
    {
        std::vector<double> timesMs;
        for (const auto& keystroke : keystrokes)
            timesMs.push_back (keystroke.timeSeconds * 1000.0);
        FileReplacement replacement (target);
        {
            const auto stream = replacement.openStream();
            if (stream == nullptr || ! stream->writeText (keyPressText (timesMs), false, false, nullptr))
                return false;
        }
        return replacement.commit();
    }

    std::vector<DeskTap> evenlySpacedTaps (double seconds)
    {
        std::vector<DeskTap> taps;
        // One ordinary tap each second starting at 0.5 s, so a 5 s stream gets taps at 0.5 to 4.5
        // s and a 0.4 s stream gets none.
        for (double t = 0.5; t < seconds; t += 1.0)
            taps.push_back ({ t, DeskTap::ordinaryStrengthG });
        return taps;
    }
} // namespace

int runSimulate (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (! args.positionals().empty())
        return reportUsageError ("simulate", { "takes no positional arguments" }, err);

    const auto outPath = args.text ("out");
    if (! outPath || outPath->empty())
        return reportUsageError ("simulate", { "--out FILE is required" }, err);

    // Defaults for options that are not given.
    double seconds = 5.0;
    double rateHz = 800.0;
    long long seed = 1;
    long long tiltCount = 0;
    // All four are read before the first problem is reported.
    for (auto problem : { args.number ("seconds", 0.001, 3600.0, seconds), args.number ("rate", 1.0, 100000.0, rateHz),
                          args.wholeNumber ("seed", 0, 1LL << 53, seed), args.wholeNumber ("tilts", 0, 1000, tiltCount) })
        if (problem)
            return reportUsageError ("simulate", *problem, err);

    // What is written must read back: no more rows than a stream may hold.
    const auto sampleCount = static_cast<size_t> (std::llround (seconds * rateHz));
    // 5 s at the default 800 Hz gives llround(4000.0) = 4000 rows, checked against the stream's
    // row limit.
    if (const auto mostRows = SampleStreamBounds {}.mostRows; sampleCount > mostRows)
        return reportUsageError ("simulate",
                                 { "--seconds times --rate gives " + std::to_string (sampleCount) + " rows, more than the "
                                   + std::to_string (mostRows) + " a stream may hold" },
                                 err);

    auto taps = evenlySpacedTaps (seconds);
    // --taps replaces the default taps entirely; "none" leaves none.
    if (const auto tapText = args.text ("taps"))
        if (auto problem = parseTaps (*tapText, seconds, taps))
            return reportUsageError ("simulate", *problem, err);

    DeskModel::Options options;
    options.rateHz = rateHz;
    options.seed = static_cast<std::uint64_t> (seed);
    // An absent --surface or "factory" keeps the default surface; "ringing" is built for the
    // chosen rate.
    if (const auto surface = args.text ("surface"); surface && *surface != "factory")
    {
        if (*surface != "ringing")
            return reportUsageError ("simulate", { "--surface is \"factory\" or \"ringing\", not \"" + *surface + "\"" }, err);
        options.surface = DeskSurface::slowlyRinging (rateHz);
    }
    DeskModel desk (options);
    for (const auto& tap : taps)
        desk.addTap (tap);
    // Tilts and typing share the model's seed.
    for (const auto& tilt : spreadTilts (static_cast<int> (tiltCount), seconds, options.seed))
        desk.addTilt (tilt);
    const auto keystrokes = args.flag ("typing") ? typing (seconds, options.seed) : std::vector<DeskKeystroke> {};
    for (const auto& keystroke : keystrokes)
        desk.addKeystroke (keystroke);

    // The calibration start must lie within the stream, and the calibration must also end inside
    // it; an end at 7.2 s asks for --seconds 8.
    if (args.has ("calibration"))
    {
        double start = 0.0;
        if (auto problem = args.number ("calibration", 0.0, seconds, start))
            return reportUsageError ("simulate", *problem, err);
        const double end = desk.performCalibration (start);
        if (end > seconds)
            return reportUsageError ("simulate",
                                     { "a calibration from " + juce::String (start).toStdString() + " s needs --seconds "
                                       + juce::String (std::ceil (end)).toStdString() + " or more" },
                                     err);
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (*outPath));
    std::ostringstream comment;
    comment << "# Bopwell simulated desk: " << taps.size() << " taps, seed " << seed << ", " << rateHz << " Hz\n";
    const auto written = writeStreamFile (target, comment.str(), sampleCount,
                                          [&] (size_t row) { return std::pair { desk.nextSample(), static_cast<double> (row) * 1000.0 / rateHz }; });
    if (! written)
    {
        err << "Could not write the stream file \"" << *outPath << "\".\n";
        return exitFailure;
    }

    // One tap is written in the singular.
    out << "Wrote " << sampleCount << " samples with " << taps.size() << (taps.size() == 1 ? " tap" : " taps") << " to " << *outPath
        << ".\n";
    if (args.flag ("typing"))
    {
        // The extension is replaced, so desk.csv gets desk.keys beside it.
        const auto keyFile = target.withFileExtension ("keys");
        if (! writeKeyPresses (keyFile, keystrokes))
        {
            err << "Could not write the key press file \"" << keyFile.getFullPathName() << "\".\n";
            // The stream file is already written by now, yet the command still fails.
            return exitFailure;
        }
        out << "Wrote " << keystrokes.size() << " key presses to " << keyFile.getFullPathName() << ".\n";
    }
    return exitSuccess;
}

} // namespace bopwell::cli

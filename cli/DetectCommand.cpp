/*
 * Runs the detect command: it reads a sample stream file, replays it row by row through the
 * processor and prints each fired hit to out as a CSV row. Options are checked first, then the
 * stream, the detection choice and any setup file are read. HitPrinter observes the processor only
 * during the replay and takes the current row from the loop.
 */
#include "cli/Commands.h"
#include "cli/DetectionChoice.h"
#include "processor/ReplayRig.h"

#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace bopwell::cli
{

namespace
{
    // Prints each hit as it fires; replay runs on this thread, so writing here is fine.
    class HitPrinter final : public HitObserver
    {
    public:
        explicit HitPrinter (std::ostream& destination) : out (destination) {}

        void hitFired (const FiredHit& hit) noexcept override
        {
            // Onsets are taken relative to the rig's origin and made signed before scaling, so
            // 1'500'000 ns after the origin prints as 1.500.
            const double onsetMs = static_cast<double> (static_cast<std::int64_t> (hit.onsetNs - ReplayRig::originNs)) / 1'000'000.0;
            char row[160];
            std::snprintf (row, sizeof (row), "%zu,%.3f,%.9g,%.6f,%.6f\n", currentRow, onsetMs, hit.strength, hit.input, hit.level);
            out << row;
        }

        size_t currentRow = 0;

    private:
        std::ostream& out;
    };
} // namespace

int runDetect (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (args.positionals().size() != 1)
        return reportUsageError ("detect", { "expects one stream file" }, err);

    double rateHz = HitDetector::nominalRateHz;
    double sensitivity = 0.0;
    double cooldown = 0.0;
    // All three checks run when the list is built, so each valid option is stored in its variable;
    // the first problem in list order is reported.
    for (auto problem : { args.number ("rate", 1.0, 100000.0, rateHz), args.number ("sensitivity", 0.0, 100.0, sensitivity),
                          args.number ("cooldown", 0.0, 150.0, cooldown) })
        if (problem)
            return reportUsageError ("detect", *problem, err);

    SampleStream stream;
    if (! readStream (args.positionals().front(), rateHz, stream, err))
        return exitFailure;
    const auto detection = readDetectionChoice (args, err);
    if (! detection)
        return exitFailure;

    ReplayRig engine (stream, rateHz);
    auto& processor = engine.processor;
    // The setup file goes first so that explicit --sensitivity and --cooldown override what it
    // holds.
    if (const auto setup = args.text ("setup"); setup && ! applySetupFile (*setup, processor, err))
        return exitFailure;
    if (args.has ("sensitivity"))
        processor.setSensitivityPercent (sensitivity);
    if (args.has ("cooldown"))
        processor.setCooldownMs (cooldown);
    detection->applyTo (engine);

    HitPrinter printer (out);
    processor.setHitObserver (&printer);

    out << "sample,onset_ms,strength,input,level\n";
    for (size_t row = 0; row < engine.rowCount(); ++row)
    {
        // Set before feed so that hits fired while that row is fed print its index.
        printer.currentRow = row;
        engine.feed (row);
    }
    // Cleared because the printer is a local that ends with this function.
    processor.setHitObserver (nullptr);
    return exitSuccess;
}

} // namespace bopwell::cli

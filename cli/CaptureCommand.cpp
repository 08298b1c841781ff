/*
 * Implements the capture command. It checks the arguments and reads the stream, then feeds its
 * rows one at a time to a replay rig's processor. The first strike capture the processor hands
 * over is written as CSV. It reports failure when the stream ends without one or the file cannot
 * be written.
 */
#include "cli/Commands.h"
#include "processor/ReplayRig.h"

#include <ostream>

namespace bopwell::cli
{

int runCapture (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (args.positionals().size() != 1)
        return reportUsageError ("capture", { "expects one stream file" }, err);
    const auto outPath = args.text ("out");
    if (! outPath || outPath->empty())
        return reportUsageError ("capture", { "--out FILE.csv is required" }, err);
    double rateHz = HitDetector::nominalRateHz;
    if (auto problem = args.number ("rate", 1.0, 100000.0, rateHz))
        return reportUsageError ("capture", *problem, err);

    SampleStream stream;
    if (! readStream (args.positionals().front(), rateHz, stream, err))
        return exitFailure;

    ReplayRig engine (stream, rateHz);

    StrikeCaptureSnapshot capture;
    bool captured = false;
    // The loop stops at the first row after which takeStrikeCapture reports a capture, so only the
    // first strike is exported and later rows are never fed.
    for (size_t row = 0; row < engine.rowCount() && ! captured; ++row)
    {
        engine.feed (row);
        captured = engine.processor.takeStrikeCapture (capture);
    }
    if (! captured)
    {
        err << "Nothing to export - capture a strike first\n";
        return exitFailure;
    }

    // A relative --out is resolved against the working directory. The error and success messages
    // show the full path and the path as given, respectively.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (*outPath));
    if (! writeCaptureCsv (target, capture))
    {
        err << "Capture export failed: " << target.getFullPathName() << "\n";
        return exitFailure;
    }
    out << "Wrote the first strike capture to " << *outPath << ".\n";
    return exitSuccess;
}

} // namespace bopwell::cli

/*
 * Replays a recorded sensor stream through a ReplayRig and records a session from it into a CSV
 * file. The session runs as a free-run scenario when --scenario names one, and as the scripted
 * session otherwise. Rows are fed one at a time until the stream ends or the session stops, and
 * the rig waits for the session writer before each row. The session is then ended as the app would
 * end it. The session writes into a temporary file, which replaces the target only when the
 * session did not fail.
 */
#include "cli/Commands.h"
#include "cli/DetectionChoice.h"
#include "core/FileReplacement.h"
#include "processor/ReplayRig.h"

#include <ostream>

namespace bopwell::cli
{

namespace
{
    // Ends the session as the app would once the stream stops: a finished script is closed by the
    // processor's timer; anything still running is stopped as the user would stop it.
    void endSession (SensorMidiProcessor& processor)
    {
        // A finishing session gets one supervise tick, the step the timer would take. After that,
        // a session still running is stopped as the user would stop it.
        if (processor.readStatus().sessionFinishing)
            processor.superviseTick();
        if (processor.readStatus().sessionRunning)
            processor.stopSession();
    }
} // namespace

int runRecord (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (args.positionals().size() != 1)
        return reportUsageError ("record", { "expects one stream file" }, err);
    const auto outPath = args.text ("out");
    if (! outPath || outPath->empty())
        return reportUsageError ("record", { "--out FILE.csv is required" }, err);
    const auto scenario = args.text ("scenario");
    if (scenario && args.flag ("script"))
        return reportUsageError ("record", { "choose --scenario NAME or --script, not both" }, err);

    double rateHz = HitDetector::nominalRateHz;
    if (auto problem = args.number ("rate", 1.0, 100000.0, rateHz))
        return reportUsageError ("record", *problem, err);

    SampleStream stream;
    if (! readStream (args.positionals().front(), rateHz, stream, err))
        return exitFailure;
    const auto detection = readDetectionChoice (args, err);
    if (! detection)
        return exitFailure;

    ReplayRig engine (stream, rateHz);
    auto& processor = engine.processor;
    detection->applyTo (engine);
    // The recorder writes as it goes, into a file that replaces the target only once the session
    // has ended well.
    FileReplacement replacement (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (*outPath)));
    const auto cannotWrite = [&]
    {
        err << "Could not write the session file \"" << *outPath << "\".\n";
        return exitFailure;
    };
    // Checked before the session starts, so that no session is recorded that could not replace the
    // target.
    if (! replacement.canReplaceTarget())
        return cannotWrite();
    const auto& sessionFile = replacement.temporaryFile();
    const bool started =
        scenario ? processor.startFreeRunSession (sessionFile, juce::String (*scenario)) : processor.startScriptedSession (sessionFile);
    if (! started)
    {
        err << "Session cannot start; check sensor/calibration/output";
        if (const auto reason = processor.readTexts().sessionErrorText; reason.isNotEmpty())
            err << ": " << reason;
        err << "\n";
        return exitFailure;
    }

    // Feeding stops early when sessionRunning drops before the rows run out.
    for (size_t row = 0; row < engine.rowCount() && processor.readStatus().sessionRunning; ++row)
    {
        // Waiting before each row keeps the feed from running ahead of the session writer, which
        // counts the rows it cannot keep as droppedRows.
        engine.waitForSessionWriter();
        engine.feed (row);
    }
    endSession (processor);

    const auto status = processor.readStatus();
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("status", status.sessionStatus);
    summary->setProperty ("rowsWritten", static_cast<juce::int64> (status.sessionRowsWritten));
    summary->setProperty ("droppedRows", static_cast<juce::int64> (status.sessionDroppedRows));
    summary->setProperty ("ioStatus", status.sessionIoStatus);
    summary->setProperty ("errorText", processor.readTexts().sessionErrorText);
    // The summary is printed even for a failed session, before the exit status is chosen.
    out << juce::JSON::toString (juce::var (summary), true) << "\n";
    if (status.sessionStatus == SessionStatus::failed)
        return exitFailure;
    // A failed session leaves the temporary file uncommitted; otherwise a failed commit is still
    // reported as a write failure.
    if (! replacement.commit())
        return cannotWrite();
    return exitSuccess;
}

} // namespace bopwell::cli

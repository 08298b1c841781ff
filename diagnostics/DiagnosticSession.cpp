/*
 * Drives a diagnostic session shared by the message thread and the sensor thread. begin resets the
 * counters, publishes the first tick of a script or a free run, and sets running last.
 * recordSample then advances the timeline under the lock and pushes one row per sample; when a
 * script ends, it trades running for finishing so that supervise, on the message thread, stops the
 * recorder. stopByUser, abandon and supervise clear the flags under the lock, stop the recorder
 * outside it, and then store a final status.
 */
#include "diagnostics/DiagnosticSession.h"

namespace bopwell
{

DiagnosticSession::DiagnosticSession (EngineClock& engineClock) : clock (engineClock), sessionRecorder (engineClock) {}

bool DiagnosticSession::begin (const juce::File& file, const juce::String& header, const std::optional<juce::String>& scenario)
{
    if (! sessionRecorder.start (file, header))
        return false;

    sampleCounter = 0;
    scenarioName = scenario.value_or (juce::String());
    serialValue.fetch_add (1);
    finishing.store (false);
    freeRun.store (scenario.has_value());
    // Only the armed scenarios allow power; a script never does.
    powerAllowed.store (scenario && isArmedScenario (*scenario));
    publish (scenario ? timeline.startFreeRun() : timeline.startScript());
    // Stored last, so recordSample's unlocked check passes only once the timeline and counters are
    // in place.
    running.store (true);
    return true;
}

void DiagnosticSession::clearRunningFlags() noexcept
{
    running.store (false);
    finishing.store (false);
    freeRun.store (false);
    powerAllowed.store (false);
}

// The recorder stops outside the lock: draining the writer can take a wake-up period, and the
// sensor thread may be waiting for the lock meanwhile.
void DiagnosticSession::stopRecorder (int completed, int lastPhase)
{
    sessionRecorder.stop (completed, lastPhase);
    cueValue.store (-1);
    cueSecondsValue.store (0.0);
}

void DiagnosticSession::publish (const SessionTick& tick) noexcept
{
    statusValue.store (tick.status);
    cueValue.store (tick.cue);
    cueSecondsValue.store (tick.cueSeconds);
    lastWindowValue.store (tick.lastWindow);
}

int DiagnosticSession::completedStatus() const noexcept
{
    return sessionRecorder.getIoStatus() != 0 ? SessionStatus::failed : SessionStatus::finished;
}

void DiagnosticSession::stopByUser (bool sensorLost)
{
    // A script that the user stops is abandoned; only a free run ends as completed.
    if (! freeRun.load())
    {
        abandon (sensorLost);
        return;
    }

    {
        const std::lock_guard guard (sessionLock);
        // Checked again under the lock, because another stop or a failure in supervise may have
        // ended the run in between.
        if (freeRun.load())
            clearRunningFlags();
    }
    // A free run is recorded as completed, with last phase 0.
    stopRecorder (1, 0);
    statusValue.store (completedStatus());
}

void DiagnosticSession::abandon (bool sensorLost)
{
    // The outcome is decided before the recorder stops, so an error raised while stopping does not
    // change it.
    const bool failed = sessionRecorder.getIoStatus() != 0 || sensorLost;
    {
        const std::lock_guard guard (sessionLock);
        clearRunningFlags();
    }
    stopRecorder (0, lastWindowValue.load());
    statusValue.store (failed ? SessionStatus::failed : SessionStatus::stoppedByUser);
}

void DiagnosticSession::supervise (bool sensorLost)
{
    // A file or sensor failure outranks a finishing script: the session ends with completed 0 and
    // the failed status.
    if (running.load() && (sessionRecorder.getIoStatus() != 0 || sensorLost))
    {
        {
            const std::lock_guard guard (sessionLock);
            clearRunningFlags();
        }
        stopRecorder (0, lastWindowValue.load());
        statusValue.store (SessionStatus::failed);
        return;
    }

    if (! finishing.load())
        return;

    bool scriptEnded = false;
    {
        const std::lock_guard guard (sessionLock);
        bool expected = true;
        // Claiming finishing under the lock leaves nothing to do here when a stop has already
        // cleared it.
        scriptEnded = finishing.compare_exchange_strong (expected, false);
        if (scriptEnded)
            running.store (false);
    }
    if (scriptEnded)
    {
        stopRecorder (1, lastWindowValue.load());
        statusValue.store (completedStatus());
    }
}

void DiagnosticSession::recordSample (const SensorFrame& frame, double appliedRateHz) noexcept
{
    if (! running.load())
        return;

    const std::lock_guard guard (sessionLock);
    // Rechecked because a stop may clear running between the unlocked check and taking the lock;
    // the unlocked check keeps idle samples from locking at all.
    if (! running.load())
        return;

    const auto tick = timeline.advance (appliedRateHz);
    publish (tick);
    if (tick.finished)
    {
        // The finishing sample is not recorded, and supervise completes the stop on the message
        // thread.
        running.store (false);
        finishing.store (true);
        return;
    }

    SessionRow row;
    row.sample = sampleCounter++;
    row.timeMicros = clock.nowNs() / 1000;
    row.frame = frame;
    row.phase = tick.phase;
    sessionRecorder.push (row);
}

} // namespace bopwell

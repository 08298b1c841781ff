// Diagnostic sessions as the processor runs them: the start conditions, the header's values, and
// the user's stop.

#include "processor/SensorMidiProcessor.h"

#include "diagnostics/SessionHeaders.h"

using namespace bopwell;

namespace
{
// modelValid is the published model's: the detector adopts it with its next sample.
SessionHeaderValues headerValues (const ProcessorStatus& status, bool modelValid)
{
    // Copies the header's values from one status snapshot; effThreshold takes the status's
    // detection threshold, not a value computed here.
    SessionHeaderValues values;
    values.appliedRateHz = status.appliedRateHz;
    values.gyroPresent = status.gyroPresent;
    values.thresholdK = status.thresholdK;
    values.calBackground = status.calBackground;
    values.effThreshold = status.detectionThreshold;
    values.inputMax = status.inputMax;
    values.modelValid = modelValid;
    return values;
}
} // namespace

bool SensorMidiProcessor::startScriptedSession (const juce::File& file) { return startSession (file, std::nullopt); }

bool SensorMidiProcessor::startFreeRunSession (const juce::File& file, const juce::String& scenario)
{
    return startSession (file, scenario);
}

bool SensorMidiProcessor::startSession (const juce::File& file, const std::optional<juce::String>& scenario)
{
    // The session lock is held from the checks through begin, so nothing that takes the same lock
    // can change the state between the check and the start.
    const std::lock_guard lock (session.lock());
    const bool calibrationBusy = calibration.isRequestedOrRunning() || calibration.isAnalysisRequested();
    // A start is refused while a session runs or is still finishing, while the recorder still
    // accepts, without a sensor, or while calibration is requested, running or waiting for
    // analysis.
    if (session.isRunning() || session.isFinishing() || session.recorder().isAccepting() || sensorIsLost() || calibrationBusy)
        return false;

    // modelValid comes from the published model, so a model not yet adopted by the detector
    // already counts as valid.
    const auto values = headerValues (readStatus(), model.publishedIsValid());
    const auto header = scenario ? freeRunSessionHeader (values, *scenario, isArmedScenario (*scenario)) : scriptedSessionHeader (values);
    if (! session.begin (file, header, scenario))
        return false;

    // Only a session that does not allow power turns power off and silences, and only after begin
    // succeeded.
    if (! session.allowsPower())
        powerOffAndSilence();
    return true;
}

void SensorMidiProcessor::stopSession()
{
    // Without a running session the stop does nothing.
    if (session.isRunning())
        session.stopByUser (sensorIsLost());
}


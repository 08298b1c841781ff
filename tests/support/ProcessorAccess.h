#pragma once

#include "processor/SensorMidiProcessor.h"

// Reaches into the processor where a test must create or see a state no public operation can: a
// busy sample set or loader, an output guard caught mid-trip, a finished calibration, a sensor
// that stops under it, the requests and queue the audio thread has not yet taken.
struct SensorMidiProcessorTestAccess
{
    static juce::SpinLock& sampleSetLock (SensorMidiProcessor& processor) { return processor.sampleSet.playbackLock(); }
    static bopwell::ProcessorState& state (SensorMidiProcessor& processor) { return processor.shared; }
    static const bopwell::HitQueue& pendingHits (SensorMidiProcessor& processor) { return processor.hitQueue; }
    static std::int32_t modelGeneration (SensorMidiProcessor& processor) { return processor.model.generation(); }
    static SensorReader& sensorReader (SensorMidiProcessor& processor) { return processor.sensorReader; }

    // Stands in for a calibration that just finished.
    static void finishCalibration (SensorMidiProcessor& processor, const bopwell::CalibrationResult& result)
    {
        processor.calibrationOutcome.makeReady (result);
    }

    // Stands in for a calibration that failed.
    static void failCalibration (SensorMidiProcessor& processor, int code) { processor.calibrationOutcome.showFailure (code); }

    static bopwell::CalibrationProcedure& calibration (SensorMidiProcessor& processor) { return processor.calibration; }

    // Stands in for a custom pack load under way.
    static std::atomic<bool>& packLoadBusy (SensorMidiProcessor& processor) { return processor.packLoader.busy; }
    static bool packLoadCancelRequested (SensorMidiProcessor& processor) { return processor.packLoader.isCancelRequested(); }
};

namespace bopwell
{
struct CalibrationProcedureTestAccess
{
    // Ends the tap phase with the taps made so far, as the fifteenth tap would: the tail follows.
    static void endTapsEarly (CalibrationProcedure& procedure)
    {
        const std::lock_guard lock (procedure.lock);
        procedure.setPhase (CalibrationPhase::tail, 0.6);
    }
};
} // namespace bopwell

// The read model: what the editor's status loop and the tools see of the processor.

#include "processor/SensorMidiProcessor.h"

using namespace bopwell;

// Each field gets its own load, so the result is not one atomic snapshot: a hit that lands midway
// can be counted in hitsAccepted while lastHitStrength still shows the hit before. Because the
// method is noexcept, any getter added here that throws ends the program.
ProcessorStatus SensorMidiProcessor::readStatus() const noexcept
{
    ProcessorStatus status;
    status.powerOn = shared.powerOn.load();
    status.powerOnPending = shared.powerOnPending.load();
    status.guardTripped = shared.guardTripped.load();
    status.activeVoiceCount = shared.activeVoiceCount.load();
    status.voicesStarted = shared.voicesStarted.load();
    status.sampleRate = shared.sampleRate.load();

    status.hitsAccepted = shared.hitsAccepted.load();
    status.hitsDropped = shared.hitsDropped.load();
    status.lastHitStrength = shared.lastHitStrength.load();
    status.lastHitInput = shared.lastHitInput.load();
    status.lastHitLevel = shared.lastHitLevel.load();
    status.lastHitOnsetNs = shared.lastHitOnsetNs.load();

    status.stateRevision = shared.stateRevision.load();
    status.calibrationRevision = shared.calibrationRevision.load();
    status.settingsRevision = shared.settingsRevision.load();
    status.playbackGeneration = shared.playbackGeneration.load();
    // From here the revision and generation numbers come from each component's own counters, not
    // from the shared atomics, and each is read independently.
    status.sampleSetRevision = sampleSet.revision();
    status.packResultGeneration = packLoader.statusGeneration();
    status.restoreRevision = restore.revision();
    status.sessionRevision = session.serial();

    status.thresholdK = shared.thresholdK.load();
    status.masterGain = shared.masterGain.load();
    status.cooldownMs = shared.cooldownMs.load();
    status.choke = shared.choke.load();
    status.steadyDetection = shared.steadyDetection.load();

    status.detectionThreshold = shared.detectionThreshold.load();
    status.envelope = shared.envelope.load();
    status.residualLevel = shared.residualLevel.load();
    status.liveBackground = shared.liveBackground.load();
    status.calBackground = shared.calBackground.load();
    status.calLiveRef = shared.calLiveRef.load();
    status.inputMax = shared.inputMax.load();
    status.appliedRateHz = shared.appliedRateHz.load();
    status.modelValid = shared.modelValid.load();
    status.profileIsFactory = shared.profileIsFactory.load();

    // Sensor fields mix the reader's own getters with flags kept in the shared block, and each is
    // read at its own moment.
    status.sensorRunning = sensorReader.isRunning();
    status.sensorFailed = sensorReader.hasFailed();
    status.sensorOk = shared.sensorOk.load();
    status.sensorStalled = shared.sensorStalled.load();
    status.gyroPresent = sensorReader.hasGyro();
    status.sensorRateHz = sensorReader.getSampleRateHz();
    status.lastSampleNs = shared.lastSampleNs.load();
    status.sensorErrorMessage = sensorReader.getErrorMessage();

    status.packLoadBusy = packLoader.isBusy();
    status.packLoadProgress = packLoader.progress();

    // Calibration progress comes from the calibration object, while readiness, failure display and
    // the result code come from calibrationOutcome. The code is read from result() whether or not
    // isReady() holds.
    status.calibrationRequestedOrRunning = calibration.isRequestedOrRunning();
    status.calibrationRunning = calibration.isRunning();
    status.calibrationPaused = calibration.isPaused();
    status.calibrationAnalysisRequested = calibration.isAnalysisRequested();
    status.calibrationPhase = calibration.phase();
    status.calibrationProgress = calibration.progress();
    status.calibrationTapCount = calibration.tapCount();
    status.calibrationReadyForTap = calibration.isReadyForTap();
    status.calibrationTapInReview = calibration.isTapInProgress();
    status.calibrationResultReady = calibrationOutcome.isReady();
    status.calibrationFailureShown = calibrationOutcome.isFailureShown();
    status.calibrationResultCode = calibrationOutcome.result().calibrationResultCode;

    // The session and recorder fields here are read without the session lock; only the scenario
    // text in readTexts takes it.
    status.sessionRunning = session.isRunning();
    status.sessionFinishing = session.isFinishing();
    status.sessionFreeRun = session.isFreeRun();
    status.sessionStatus = session.status();
    status.sessionCue = session.cue();
    status.sessionCueSeconds = session.cueSeconds();
    status.sessionRowsWritten = session.recorder().getRowsWritten();
    status.sessionDroppedRows = session.recorder().getDroppedRows();
    status.sessionIoStatus = session.recorder().getIoStatus();
    return status;
}

// Gathers the strings and lists that readStatus, being noexcept, leaves out. Copying them here can
// allocate and throw.
ProcessorTexts SensorMidiProcessor::readTexts() const
{
    ProcessorTexts texts;
    texts.packLabel = sampleSet.label();
    texts.samplePaths = sampleSet.paths();
    texts.builtInPack = sampleSet.builtInPack();
    texts.sampleCount = sampleSet.size();
    texts.panSpread = sampleSet.panSpread();
    texts.packResult = packLoader.status();
    texts.restoreMessage = restore.message();
    {
        // The scenario is copied while session.lock() is held, and the block ends the lock before
        // the recorder's error text is read.
        const std::lock_guard lock (session.lock());
        texts.sessionScenario = session.scenario();
    }
    texts.sessionErrorText = session.recorder().getErrorText();
    return texts;
}

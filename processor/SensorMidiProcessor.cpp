/*
 * Connects the motion sensor to the audio engine. Each sensor sample, on the sensor thread,
 * retunes the detector to the reported rate, notes stalls and key presses, and runs detection. It
 * then publishes telemetry and feeds calibration, strike capture and the session recorder. A
 * confirmed hit gets a velocity from the curve table and is pushed onto the hit queue, which the
 * audio block drains. Message-thread setters write ProcessorState, taking the session lock before
 * profileLock where a running session may refuse them. Power goes through powerLock,
 * powerOnPending and the guardSequence handshake with the output guard. A timer drives
 * superviseTick.
 */
#include "processor/SensorMidiProcessor.h"

#include "calibration/CalibrationTexts.h"
#include "calibration/FactoryProfile.h"
#include "engine/ControlRules.h"
#include "engine/SensitivityScale.h"
#include "engine/SensorRate.h"
#include "engine/SensorWatch.h"

#include <algorithm>
#include <cmath>

using namespace bopwell;

namespace
{
// A gap of more than 25 ms between samples counts as a stall. That is about 20 sample periods at
// 800 Hz.
constexpr double stallGapMs = 25.0;
constexpr double minimumTrustedRateHz = 100.0;
// Example: with 800 Hz applied, the limit is 16 Hz, so a report of 812 Hz keeps the rate and 820
// Hz retunes the detector.
constexpr double rateChangeTolerance = 0.02;
// Not the detector's 802.5: a capture that never saw a measured rate says so in its durations.
constexpr double unmeasuredCaptureRateHz = 802.45;

// Raises an atomic running maximum without a lock; the editor drains it by exchanging it with 0.
void raiseToAtLeast (std::atomic<double>& target, double value) noexcept
{
    double seen = target.load();
    // On failure compare_exchange_weak reloads seen, so the loop ends once the stored value is at
    // least value or the swap succeeds. Spurious failures just retry.
    while (seen < value && ! target.compare_exchange_weak (seen, value))
    {
    }
}

// A rate the sensor reports that differs enough from the one in use retunes the detector.
void applyReportedRate (ProcessorState& shared, HitDetector& detector, double reportedRateHz) noexcept
{
    const double applied = shared.appliedRateHz.load();
    // Rates of 100 Hz or less are never applied, whatever the difference.
    if (reportedRateHz > minimumTrustedRateHz && std::abs (reportedRateHz - applied) > rateChangeTolerance * applied)
    {
        detector.setRate (reportedRateHz);
        shared.appliedRateHz.store (reportedRateHz);
    }
}

// A gap before this sample long enough to be a stall raises the flag that resets the detector.
void noteSampleTime (ProcessorState& shared, std::atomic<bool>& stallFlag, std::uint64_t nowNs, double reportedRateHz) noexcept
{
    // exchange reads the previous time and stores the new one in one step. A previous value of 0
    // means no earlier sample, so the first sample never counts as a stall.
    const auto previousNs = shared.lastSampleNs.exchange (nowNs);
    shared.sensorOk.store (reportedRateHz >= minimumUsableRateHz);
    // nowNs > previousNs keeps a clock that did not advance from wrapping the unsigned difference.
    // Example: a 30 ms gap exceeds 25 and sets the flag.
    if (previousNs != 0 && nowNs > previousNs && static_cast<double> (nowNs - previousNs) / 1'000'000.0 > stallGapMs)
        stallFlag.store (true);
}

// The host's buffer carries what came in, which this processor does not take, and is refilled
// with the notes. It is given the reserved storage once and keeps it, since clearing keeps the
// capacity; the storage's address tells whether it already has it.
void takeOverForNotes (juce::MidiBuffer& midi, juce::MidiBuffer& reserved, const juce::uint8*& lent) noexcept
{
    midi.clear();
    if (lent == nullptr || midi.data.begin() != lent)
    {
        // swapWith gives the host's buffer the reserved storage and parks the host's old storage
        // in reserved. Later blocks find the same address and only clear.
        midi.swapWith (reserved);
        lent = midi.data.begin();
    }
}

void publishTelemetry (ProcessorState& shared, const HitDetector::Frame& frame) noexcept
{
    shared.envelope.store (frame.envelope);
    // The peak only rises here, and readers reset it.
    raiseToAtLeast (shared.envelopePeak, frame.envelope);
    shared.liveBackground.store (trackBackground (shared.liveBackground.load(), frame.envelope));
    shared.residualLevel.store (frame.residual);
}
} // namespace

SensorMidiProcessor::SensorMidiProcessor (EngineClock& engineClock, platform::SensorPlatform& sensorPlatform) :
    bopwell::HostFacingProcessor<SensorMidiProcessor> (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)), clock (engineClock),
    session (engineClock), sensorReader (sensorPlatform),
    packLoader ([this] (const juce::String& path, samplepack::Data& pack) { return loadAndInstallCustomPack (path, pack); },
                [this]
                {
                    restore.clearMessage();
                    shared.stateRevision.fetch_add (1);
                })
{
    // The low 32 bits of this object's address and of the clock are mixed. Equal values would XOR
    // to 0, so zeroReplacement is used instead.
    const auto addressBits = static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (this));
    const auto clockBits = static_cast<std::uint32_t> (clock.nowNs());
    audioBlock.seed (addressBits != clockBits ? addressBits ^ clockBits : XorshiftRandom::zeroReplacement);

    // Builds the velocity table before the sensor starts, so the first hit finds it.
    setCurve (VelocityCurve::identity());
    {
        const std::lock_guard lock (profileLock);
        loadBuiltInPack (0);
    }
    // The detector starts at the nominal rate, and applyReportedRate retunes it once the sensor
    // reports a rate that differs enough.
    detector.setRate (HitDetector::nominalRateHz);
    shared.appliedRateHz.store (HitDetector::nominalRateHz);
    applyFactoryProfile (false);

    // The watch start is stored before the sensor starts, so assessSensor measures the startup
    // from here.
    shared.sensorWatchStartNs.store (clock.nowNs());
    startSensor();
    startTimer (superviseIntervalMs);
}

SensorMidiProcessor::~SensorMidiProcessor()
{
    // No sample may arrive while the rest is torn down, and no load may outlive the processor.
    sensorReader.stop();
    // The timer is stopped after the sensor, so no tick runs while sample handling could still be
    // going on.
    stopTimer();
    packLoader.cancelAndWait();
    cancelPendingUpdate();
    // A script that already ended keeps its complete file; anything still recording is cut short.
    if (session.isFinishing())
        session.supervise (false);
    else if (session.isRunning())
        session.abandon (sensorIsLost());
}

void SensorMidiProcessor::startSensor()
{
    // The callback runs handleSensorSample on the reader's thread.
    sensorReader.start ([this] (const SensorReader::Sample& sample) { handleSensorSample (sample); });
}

bool SensorMidiProcessor::sensorIsLost() const noexcept { return sensorReader.hasFailed() || ! sensorReader.isRunning(); }

//==============================================================================
// Sensor thread

void SensorMidiProcessor::handleSensorSample (const SensorReader::Sample& sample) noexcept
{
    const double reportedRateHz = sensorReader.getSampleRateHz();
    // Re-read on every sample, so a rate change takes effect on the next sample.
    applyReportedRate (shared, detector, reportedRateHz);

    const auto nowNs = clock.nowNs();
    noteSampleTime (shared, stallFlag, nowNs, reportedRateHz);
    model.adoptInto (detector);

    // Each flagged stall resets the detector once. The flag is consumed here and can be set again
    // by noteSampleTime.
    if (stallFlag.exchange (false))
        detector.reset();
    detector.setSteady (shared.steadyDetection.load());
    detector.setInputRange (shared.inputMax.load());
    passOnKeyPress (nowNs);

    const bool windowClosed = detector.process (sample.accelX, sample.accelY, sample.accelZ, shared.detectionThreshold.load());
    // confirmFire is reached only when a detection window closed.
    const bool fired = windowClosed && model.confirmFire (detector);

    const auto& frame = detector.frame();
    publishTelemetry (shared, frame);
    calibration.captureStep (frame.highPass, frame.motion);
    // One frame, packed as floats with the fire and gyro-fresh flags as 0 or 1, goes to both the
    // strike capture and the session.
    const SensorFrame observed { static_cast<float> (frame.motion),         static_cast<float> (frame.envelope),
                                 static_cast<float> (frame.highPass[0]),    static_cast<float> (frame.highPass[1]),
                                 static_cast<float> (frame.highPass[2]),    static_cast<float> (sample.gyroX),
                                 static_cast<float> (sample.gyroY),         static_cast<float> (sample.gyroZ),
                                 static_cast<std::uint8_t> (fired ? 1 : 0), static_cast<std::uint8_t> (sample.gyroFresh ? 1 : 0) };
    strikeCapture.captureStep (observed, reportedRateHz, shared.detectionThreshold.load(), sensorReader.hasGyro());
    session.recordSample (observed, shared.appliedRateHz.load());

    if (fired)
        publishHit (nowNs);
}

// A key press the detector has not heard of yet, once the clock has reached it.
void SensorMidiProcessor::passOnKeyPress (std::uint64_t nowNs) noexcept
{
    const auto keyNs = shared.lastKeyPressNs.load();
    // Passes on each key press once. A press stamped later than this sample waits for a later
    // sample.
    if (keyNs == keyPressPassedOnNs || keyNs > nowNs)
        return;
    keyPressPassedOnNs = keyNs;
    // Example: a press 5 ms ago at 800 Hz is 4 samples back.
    const double samplesAgo = static_cast<double> (nowNs - keyNs) * shared.appliedRateHz.load() / 1e9;
    detector.noteKeyPress (static_cast<std::int64_t> (samplesAgo));
}

void SensorMidiProcessor::publishHit (std::uint64_t nowNs) noexcept
{
    const double strength = detector.peak();
    // Example: a strength of 0.04 with inputMax 0.08 gives an input of 0.5. The result is clamped
    // to [0, 1].
    const double input = std::clamp (strength / shared.inputMax.load(), 0.0, 1.0);
    double level = 0.0;
    {
        // setCurve swaps the table under the same lock from the message thread.
        const std::lock_guard lock (curveTableLock);
        level = lookUpVelocity (velocityTable, input);
    }
    shared.lastHitStrength.store (strength);
    shared.lastHitInput.store (input);
    shared.lastHitLevel.store (level);

    // The onset is dated back from now by the detector's peak window, at the applied rate.
    const auto onsetNs = onsetBefore (nowNs, detector.peakWindow(), shared.appliedRateHz.load());
    // The observer hears every fired hit, including those that Power or the cooldown then reject.
    if (auto* observer = hitObserver.load())
        observer->hitFired ({ onsetNs, strength, input, level });

    // Hits rejected here count neither as accepted nor as dropped.
    if (! shared.powerOn.load() || cooldownRejects (shared.cooldownMs.load(), shared.lastHitOnsetNs.load(), onsetNs))
        return;

    // The cooldown reference moves only when the hit is queued. A full queue counts as a drop.
    if (hitQueue.tryPush ({ onsetNs, shared.playbackGeneration.load(), static_cast<float> (level) }))
    {
        shared.lastHitOnsetNs.store (onsetNs);
        shared.hitsAccepted.fetch_add (1);
    }
    else
    {
        shared.hitsDropped.fetch_add (1);
    }
}

//==============================================================================
// Settings

void SensorMidiProcessor::setVolumePercent (double percent)
{
    const double gain = controls::gainForVolumePercent (percent);
    // A non-finite gain is ignored. The revision moves only when the stored value actually
    // changed.
    if (std::isfinite (gain) && shared.masterGain.exchange (static_cast<float> (gain)) != static_cast<float> (gain))
        shared.settingsRevision.fetch_add (1);
}

void SensorMidiProcessor::setCooldownMs (double value)
{
    if (! std::isfinite (value))
        return;
    // A changed cooldown clears lastHitOnsetNs, so the next hit gets a fresh cooldown.
    const auto stepped = controls::steppedCooldownMs (value);
    if (shared.cooldownMs.exchange (stepped) != stepped)
    {
        shared.lastHitOnsetNs.store (0);
        shared.settingsRevision.fetch_add (1);
    }
}

void SensorMidiProcessor::setSensitivityPercent (double percent)
{
    const double k = sensitivity::thresholdKForPercent (percent);
    if (std::isnan (k))
        return;

    // Refused while a session runs. Once the session lock is held, profileLock is taken, the same
    // order applyFactoryProfile uses.
    const std::lock_guard sessionGuard (session.lock());
    if (session.isRunning())
        return;
    const std::lock_guard lock (profileLock);
    if (shared.thresholdK.exchange (k) != k)
        shared.settingsRevision.fetch_add (1);
    const double background = shared.calBackground.load();
    // The threshold follows the new k only when a calibrated background exists. Without one it
    // keeps its current value.
    if (background > 0.0)
        shared.detectionThreshold.store (controls::detectionThresholdFor (k, background));
}

void SensorMidiProcessor::setChoke (bool shouldChoke)
{
    const std::lock_guard sessionGuard (session.lock());
    if (session.isRunning())
        return;
    const std::lock_guard lock (profileLock);
    if (shared.choke.exchange (shouldChoke) != shouldChoke)
        shared.settingsRevision.fetch_add (1);
}

void SensorMidiProcessor::setCurve (const VelocityCurve& newCurve)
{
    const std::lock_guard sessionGuard (session.lock());
    if (session.isRunning())
        return;
    // The table is built before any lock is taken, so publishHit waits on curveTableLock only for
    // the copy.
    const auto table = buildVelocityTable (newCurve);
    {
        const std::lock_guard lock (profileLock);
        // Skips a self-assignment when the current curve is passed back in.
        if (&newCurve != &curve)
            curve = newCurve;
    }
    const std::lock_guard lock (curveTableLock);
    velocityTable = table;
    // Moves the revision on every call, even when the curve is unchanged.
    shared.settingsRevision.fetch_add (1);
}

VelocityCurve SensorMidiProcessor::getCurve() const
{
    const std::lock_guard lock (profileLock);
    return curve;
}

//==============================================================================
// MIDI

bool SensorMidiProcessor::setMidiNote (int note) noexcept
{
    // Invalid notes and channels are refused and reported as false, leaving the stored value
    // unchanged.
    if (! MidiNoteSettings::isValidNote (note))
        return false;
    shared.midiNote.store (note);
    return true;
}

void SensorMidiProcessor::setSteadyDetection (bool on) noexcept
{
    if (shared.steadyDetection.exchange (on) != on)
        shared.settingsRevision.fetch_add (1);
}

bool SensorMidiProcessor::setMidiChannel (int channel) noexcept
{
    if (! MidiNoteSettings::isValidChannel (channel))
        return false;
    shared.midiChannel.store (channel);
    return true;
}

MidiNoteSettings SensorMidiProcessor::getMidiNoteSettings() const noexcept { return { shared.midiNote.load(), shared.midiChannel.load() }; }

//==============================================================================
// Power

// With powerLock held: Power off, no power-on waiting for the sensor, and a fresh cooldown.
void SensorMidiProcessor::forcePowerOff() noexcept
{
    // The pending flag is cleared as well, so the sensor watch cannot turn Power back on.
    shared.powerOnPending.store (false);
    shared.powerOn.store (false);
    shared.lastHitOnsetNs.store (0);
}

bool SensorMidiProcessor::setPower (bool on)
{
    if (! on)
    {
        // Turning Power off always succeeds. Turning it on takes no powerLock, so callers that
        // hold the lock can call it.
        const std::lock_guard lock (powerLock);
        forcePowerOff();
        return true;
    }

    // Power needs a valid model, a positive calibrated background, a usable sensor, no
    // calibration, and a session that allows it. Writing !(background > 0.0) also refuses a NaN
    // background.
    if (! shared.modelValid.load() || ! (shared.calBackground.load() > 0.0) || ! shared.sensorOk.load()
        || calibration.isRequestedOrRunning() || (session.isRunning() && ! session.allowsPower()))
        return false;
    if (shared.powerOn.load())
        return true;

    // The output guard makes guardSequence odd while it trips; a power-on that overlaps a trip
    // must not survive it.
    const auto sequenceBefore = shared.guardSequence.load();
    // An odd sequence means a trip is under way, so the power-on is refused.
    if ((sequenceBefore & 1) != 0)
        return false;

    shared.guardTripped.store (false);
    shared.lastHitOnsetNs.store (0);
    // The new serial is what the output guard follows on its next block.
    shared.powerSerial.fetch_add (1);
    shared.powerOn.store (true);

    // Example: the sequence reads 4 here, and the guard moves it to 5, turns Power off and moves
    // it to 6. Seeing 6 rather than 4 means the trip overlapped this power-on, so its result is
    // restored.
    if (shared.guardSequence.load() != sequenceBefore)
    {
        shared.powerOn.store (false);
        shared.guardTripped.store (true);
        return false;
    }
    return true;
}

void SensorMidiProcessor::powerOnWhenSensorReady()
{
    const std::lock_guard lock (powerLock);
    // Powers on now when the sensor is usable. Otherwise it leaves a pending power-on, unless the
    // reader has failed, in which case nothing is pending.
    if (shared.sensorOk.load())
    {
        shared.powerOnPending.store (false);
        setPower (true);
    }
    else if (! sensorReader.hasFailed())
    {
        // The sensor watch completes the power-on once the sensor is ready.
        shared.powerOnPending.store (true);
    }
}

void SensorMidiProcessor::powerOffAndSilence()
{
    setPower (false);
    // The flush and stop requests are consumed by the next audio block, which drops queued hits
    // and fades the playing voices.
    shared.flushHitsRequest.store (true);
    shared.stopAllRequest.store (true);
}

void SensorMidiProcessor::stopAllVoices() noexcept
{
    // Bumping the generation makes every hit already queued stale, so startQueuedHits skips it.
    shared.playbackGeneration.fetch_add (1);
    shared.stopAllRequest.store (true);
}

//==============================================================================
// Profiles and calibration

// With profileLock held (and the session lock, where a session could refuse it).
void SensorMidiProcessor::installProfile (const RingingModel& ringing, double thresholdK, double background, double liveReference,
                                          bool isFactory)
{
    profileModel = ringing;
    shared.modelValid.store (ringing.modelValid);
    shared.profileIsFactory.store (isFactory);
    shared.calBackground.store (background);
    shared.calLiveRef.store (liveReference);
    shared.thresholdK.store (thresholdK);
}

bool SensorMidiProcessor::applyFactoryProfile (bool powerOnAfter)
{
    {
        const std::lock_guard sessionGuard (session.lock());
        // Refused while a session or a calibration runs, before anything is installed.
        if (session.isRunning() || calibration.isRequestedOrRunning())
            return false;

        const std::lock_guard lock (profileLock);
        installProfile (factory::ringingModel(), factory::thresholdK, factory::calBackground, factory::calLiveRef, true);
    }

    // The model is published and the generation bumped outside the locks. Hits queued under the
    // old profile never play.
    model.publish (factory::ringingModel());
    shared.detectionThreshold.store (factory::detectionThreshold);
    shared.playbackGeneration.fetch_add (1);
    calibrationOutcome.discard();

    if (! powerOnAfter)
        return true;

    powerOnWhenSensorReady();
    shared.stateRevision.fetch_add (1);
    return true;
}

bool SensorMidiProcessor::restoreFactoryCalibration()
{
    // Power goes off even when the factory profile is then refused.
    setPower (false);
    return applyFactoryProfile (true);
}

void SensorMidiProcessor::dismissCalibrationFailure()
{
    if (calibrationOutcome.isFailureShown())
        calibrationOutcome.discard();
}

void SensorMidiProcessor::applyCalibrationResult()
{
    // A unique_lock, so the session lock can be released before the model is published and Power
    // is turned on.
    std::unique_lock sessionGuard (session.lock());
    const auto& result = calibrationOutcome.result();
    // Only a ready, installable result is applied, and never during a session.
    if (session.isRunning() || ! calibrationOutcome.isReady() || ! result.isInstallable())
        return;

    // k is clamped to the allowed range before it is installed or used for the threshold.
    const double k = sensitivity::clampThresholdK (result.thresholdMultiplier);
    const double background = result.background;
    const auto installed = result.model();
    {
        const std::lock_guard lock (profileLock);
        installProfile (installed, k, background, result.liveReference, false);
    }

    sessionGuard.unlock();
    model.publish (installed);
    shared.detectionThreshold.store (controls::detectionThresholdFor (k, background));
    shared.playbackGeneration.fetch_add (1);
    calibrationOutcome.markApplied();

    powerOnWhenSensorReady();
    shared.calibrationRevision.fetch_add (1);
    shared.stateRevision.fetch_add (1);
}

juce::String SensorMidiProcessor::beginCalibration()
{
    const std::lock_guard sessionGuard (session.lock());
    // Checks run in order: a failed reader, a reader still starting, a silent or stalled sensor,
    // then a running session. An empty string means the calibration was requested.
    if (sensorReader.hasFailed())
        return "Motion sensor could not open. Press Retry sensor.";
    if (! sensorReader.isRunning())
        return "Motion sensor is starting. Wait a moment, then try again.";
    if (! shared.sensorOk.load() || shared.sensorStalled.load())
        return silentSensorRefusal();
    if (session.isRunning())
        return "Calibration cannot start right now. Please try again.";

    // Playback is silenced and Power turned off before the capture starts.
    powerOffAndSilence();
    calibrationOutcome.clearFlags();
    const double applied = shared.appliedRateHz.load();
    // Uses the applied rate when it is usable. Otherwise it uses the capture's own fallback.
    calibration.request (usableRateOr (applied, unmeasuredCaptureRateHz));
    return {};
}

void SensorMidiProcessor::superviseCalibration()
{
    // A lost or stalled sensor aborts a calibration and shows it as sensorStopped. Any other
    // failure code the calibration reports is shown as is, and 0 means none.
    if ((sensorIsLost() || shared.sensorStalled.load()) && calibration.abortForLostSensor())
        calibrationOutcome.showFailure (CalibrationResult::sensorStopped);

    if (const int code = calibration.takeFailureCode(); code != 0)
        calibrationOutcome.showFailure (code);
}

void SensorMidiProcessor::runPendingCalibrationAnalysis()
{
    // A capture that finished during a session waits for the session to end.
    if (session.isRunning())
        return;
    auto result = calibration.analyseFinishedCapture();
    if (! result)
        return;

    // Applies the analysed result when takeAnalysed reports it as ready to install.
    if (calibrationOutcome.takeAnalysed (std::move (*result), calibration.phase() == CalibrationPhase::accepted))
        applyCalibrationResult();
}

//==============================================================================
// Supervision

void SensorMidiProcessor::retrySensor()
{
    if (session.isRunning())
        return;
    setPower (false);
    sensorReader.stop();
    // lastSampleNs is reset to 0, so the first sample after the restart is not measured against
    // the old one as a stall.
    shared.lastSampleNs.store (0);
    shared.sensorOk.store (false);
    shared.sensorStalled.store (false);
    shared.sensorWatchStartNs.store (clock.nowNs());
    startSensor();
}

void SensorMidiProcessor::superviseTick()
{
    // The sensor is watched first, so the session and the calibration act on this tick's sensorOk
    // and stall flags.
    watchSensor();
    session.supervise (sensorIsLost());
    superviseCalibration();
    runPendingCalibrationAnalysis();
}

void SensorMidiProcessor::watchSensor()
{
    const bool failed = sensorReader.hasFailed();
    const auto verdict = assessSensor ({ clock.nowNs(), shared.lastSampleNs.load(), shared.sensorWatchStartNs.load(),
                                         sensorReader.isRunning(), failed, sensorReader.getSampleRateHz() });
    shared.sensorStalled.store (verdict.stalled);
    shared.sensorOk.store (verdict.ok);

    {
        // A failed reader forces Power off and drops any pending power-on. A usable sensor
        // completes a pending power-on exactly once.
        const std::lock_guard lock (powerLock);
        if (failed)
            forcePowerOff();
        else if (verdict.ok && shared.powerOnPending.exchange (false))
            setPower (true);
    }

    // A stall turns Power off but keeps a pending power-on for when the sensor recovers.
    if (shared.powerOn.load() && (sensorIsLost() || verdict.stalled))
        shared.powerOn.store (false);
}

//==============================================================================
// Audio thread

void SensorMidiProcessor::prepareToPlay (double sampleRate, int)
{
    // Power is off from here until the first prepare powers on again, or the user does.
    setPower (false);
    bool firstCall = false;
    {
        // Taken under the playback lock, so no block renders while the voices and notes are
        // prepared.
        const juce::SpinLock::ScopedLockType lock (sampleSet.playbackLock());
        firstCall = audioBlock.prepare (sampleRate);
    }
    // MIDI storage is reserved here, off the audio thread, and later lent to the host's buffer.
    midiStorage.ensureSize (HitNotes::maxBytesPerBlock);

    // Only the first prepare powers on, and only with a valid profile.
    if (! firstCall)
        return;

    bool modelValid = false;
    {
        const std::lock_guard lock (profileLock);
        modelValid = profileModel.modelValid;
    }
    if (modelValid)
        powerOnWhenSensorReady();
}

void SensorMidiProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // The buffer starts silent, so a block whose sample set is busy outputs silence.
    if (! buffer.hasBeenCleared())
        buffer.clear();
    const bool choke = shared.choke.load();

    {
        // The access holds the sample set only when it could be locked. Otherwise render is
        // skipped, but notes are still written.
        const SampleSet::AudioAccess samples (sampleSet);
        if (samples.isLocked())
            audioBlock.render (buffer, samples, choke);
    }

    takeOverForNotes (midi, midiStorage, lentMidiStorage);
    audioBlock.writeNotes (midi, buffer.getNumSamples(), getMidiNoteSettings());
    // The listener gets the block's final MIDI, after the notes have been written.
    if (auto* listener = midiListener.load())
        listener->midiBlockRendered (midi, shared.sampleRate.load());
}

void SensorMidiProcessor::seedRandom (std::uint32_t seed) noexcept
{
    // Seeding under the playback lock keeps it from overlapping a render, which draws from the
    // same random source.
    const juce::SpinLock::ScopedLockType lock (sampleSet.playbackLock());
    audioBlock.seed (seed);
}

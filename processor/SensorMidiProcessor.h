#pragma once

#include "calibration/CalibrationOutcome.h"
#include "calibration/CalibrationProcedure.h"
#include "core/EngineClock.h"
#include "diagnostics/DiagnosticSession.h"
#include "diagnostics/StrikeCapture.h"
#include "engine/HitDetector.h"
#include "engine/HitQueue.h"
#include "engine/ModelHandOver.h"
#include "engine/SampleSet.h"
#include "engine/VelocityCurve.h"
#include "packs/CustomPackLoader.h"
#include "processor/AudioBlock.h"
#include "processor/HitObserver.h"
#include "processor/HostFacingProcessor.h"
#include "processor/MidiBlockListener.h"
#include "processor/ProcessorState.h"
#include "processor/ProcessorStatus.h"
#include "sensor/SensorReader.h"
#include "state/RestoreHandOver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The one object the sensor thread, the audio thread and the message thread all touch: it owns the
// shared settings and telemetry, the locks and the threads' meeting points, and wires the engine's
// units together. Operations run on the message thread unless they say otherwise.
//
// Locks, always taken in this order, never the other way round:
//   restore hand-over   the pending restore and its message, held while a restore is applied
//   session.lock()      every change a running diagnostic session refuses
//   profileLock         the calibration profile (profileModel, curve) and the settings saved with it
//   powerLock           Power and the pending power-on, changed together
//   curveTableLock      velocityTable (the sensor thread's copy of the curve)
//   model hand-over     the model waiting for the detector on the sensor thread
//   sample set          samples, paths and label; the audio thread only ever tries it
class SensorMidiProcessor final : public bopwell::HostFacingProcessor<SensorMidiProcessor>, private juce::AsyncUpdater, private juce::Timer
{
public:
    explicit SensorMidiProcessor (bopwell::EngineClock& clock = bopwell::EngineClock::steady(),
                                  bopwell::platform::SensorPlatform& sensorPlatform = bopwell::platform::SensorPlatform::detached());
    ~SensorMidiProcessor() override;

    // Sensor thread: runs the detector on one sample and queues the hit it may fire.
    void handleSensorSample (const SensorReader::Sample& sample) noexcept;
    void replaySensorAt (double rateHz) { sensorReader.replayAt (rateHz); } // a replayed stream stands in
    // The 33 ms supervision: sensor watch, session, calibration publication and the analysis of a
    // finished capture, with or without an editor. The timer runs it in the app; tools and tests
    // without a message loop run it themselves.
    static constexpr int superviseIntervalMs = 33;
    void superviseTick();

    // The read model: every value the status loop shows, with no allocation and one lock at most.
    bopwell::ProcessorStatus readStatus() const noexcept;
    // The texts behind the status's counters; allocates, so read them when a counter moved.
    bopwell::ProcessorTexts readTexts() const;
    double takeEnvelopePeak() noexcept { return shared.envelopePeak.exchange (0.0); } // the highest since the last call

    // Settings
    void setVolumePercent (double percent);
    void setCooldownMs (double value);
    void setSensitivityPercent (double percent);
    void setChoke (bool shouldChoke);
    void setCurve (const bopwell::VelocityCurve& curve);
    bopwell::VelocityCurve getCurve() const;

    // The hits' MIDI notes; a value out of range (note 0 to 127, channel 1 to 16) is refused.
    bool setMidiNote (int note) noexcept;
    bool setMidiChannel (int channel) noexcept;
    bopwell::MidiNoteSettings getMidiNoteSettings() const noexcept;
    // Which crossings become hits: steady detection judges each one, off keeps every crossing.
    void setSteadyDetection (bool on) noexcept;
    // A key press on the keyboard at this engine-clock instant, from any thread: the shake it
    // gives the desk is not a tap.
    void noteKeyPress (std::uint64_t atNs) noexcept { shared.lastKeyPressNs.store (atNs); }
    void noteKeyPressNow() noexcept { noteKeyPress (clock.nowNs()); }
    // Set before audio flows, or cleared while it does not; the listener must outlive that use.
    void setMidiListener (bopwell::MidiBlockListener* listener) noexcept { midiListener.store (listener); }

    // Commands
    bool setPower (bool on);
    bool applyFactoryProfile (bool powerOnAfter);
    bool restoreFactoryCalibration(); // the command; false when it cannot be done right now
    void stopAllVoices() noexcept;
    void powerOffAndSilence();
    void retrySensor();

    // Calibration. beginCalibration returns "" or why it cannot start.
    juce::String beginCalibration();
    void pauseCalibration() { calibration.pause(); }
    void resumeCalibration() { calibration.resume(); }
    void cancelCalibration() { calibration.cancel(); }
    bool undoLastCalibrationStep() { return calibration.undoLastStep(); }
    // Analyses a finished capture and applies an accepted result; superviseTick runs it.
    void runPendingCalibrationAnalysis();
    void applyCalibrationResult(); // installs the finished calibration waiting to be applied
    void dismissCalibrationFailure(); // the user moves on; the calibration in force stays
    void discardCalibrationResult() noexcept { calibrationOutcome.clearFlags(); } // a result the user chose not to apply
    const bopwell::CalibrationResult& getCalibrationResult() const noexcept { return calibrationOutcome.result(); }

    // Packs. installPack leaves the previous samples in `data` for the caller to free.
    bool loadBuiltInPack (int index);
    // The pack menu's choice: nothing happens while a session records or a custom pack loads. A
    // pack taken is a new state to save, and no longer the one a restore warning was about.
    bool chooseBuiltInPack (int index);
    void installPack (bopwell::samplepack::Data& data, const juce::String& label, int index);
    void clearPack (const juce::String& label, const juce::StringArray& paths);

    // Custom packs load on the loader's pool; the read model publishes the outcome.
    bool startCustomPackLoad (const juce::String& path) { return packLoader.start (path); }
    void requestPackLoadCancel() noexcept { packLoader.requestCancel(); }
    PackLoadResult prepareCustomPack (const juce::File& source, bopwell::samplepack::Data& pack);
    PackLoadResult loadSamplesInternal (const juce::Array<juce::File>& files, const juce::String& label);

    // Diagnostic sessions; a start is refused (false) while busy, without a sensor, or unwritable.
    bool startScriptedSession (const juce::File& file);
    bool startFreeRunSession (const juce::File& file, const juce::String& scenario);
    void stopSession();
    // How far the writer lags behind, for tools that feed faster than a sensor.
    std::uint32_t sessionBacklog() const noexcept { return session.recorder().backlog(); }

    // The last strike capture, once it is complete.
    bool takeStrikeCapture (bopwell::StrikeCaptureSnapshot& snapshot) noexcept { return strikeCapture.takeOver (snapshot); }
    void seedRandom (std::uint32_t seed) noexcept; // for reproducible renders
    // Set before samples flow; the observer must outlive the processor's use of it.
    void setHitObserver (bopwell::HitObserver* observer) noexcept { hitObserver.store (observer); }

    bopwell::StateRecord captureState() const;
    // The decoding half of setStateInformation, any thread: "" and the record, or why not.
    juce::String decodeState (const void* data, std::size_t size, bopwell::StateRecord& record) const;
    // Applies the pending restore; posted by setStateInformation, run directly without a message loop.
    void applyPendingRestore();

    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "Bopwell"; }
    // The setup container of the current state, or nothing when it cannot be encoded.
    void getStateInformation (juce::MemoryBlock& destination) override;
    // Decodes the bytes and parks the record for applyPendingRestore.
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    void timerCallback() override { superviseTick(); }
    void handleAsyncUpdate() override { applyPendingRestore(); }

    void publishHit (std::uint64_t nowNs) noexcept; // sensor thread
    void passOnKeyPress (std::uint64_t nowNs) noexcept; // sensor thread

    void forcePowerOff() noexcept;
    void powerOnWhenSensorReady();
    void watchSensor();
    bool sensorIsLost() const noexcept;
    void startSensor();
    void installProfile (const bopwell::RingingModel& ringing, double thresholdK, double background, double liveReference, bool isFactory);
    void superviseCalibration();

    PackLoadResult loadAndInstallCustomPack (const juce::String& path, bopwell::samplepack::Data& pack);
    bool startSession (const juce::File& file, const std::optional<juce::String>& scenario);
    juce::String restorePack (const bopwell::StateRecord& record);
    void applyRestoredSettings (const bopwell::StateRecord& record);

    bopwell::EngineClock& clock;
    bopwell::ProcessorState shared;
    bopwell::RestoreHandOver restore;
    bopwell::DiagnosticSession session;
    SensorReader sensorReader;

    mutable std::mutex profileLock;
    std::mutex powerLock;
    std::mutex curveTableLock;
    bopwell::VelocityCurve curve;            // profileLock
    bopwell::RingingModel profileModel;      // profileLock
    bopwell::VelocityTable velocityTable {}; // curveTableLock
    bopwell::ModelHandOver model;

    bopwell::CalibrationProcedure calibration;
    bopwell::CalibrationOutcome calibrationOutcome;

    // Sensor thread only
    bopwell::HitDetector detector;
    std::uint64_t keyPressPassedOnNs = 0; // sensor thread
    bopwell::StrikeCapture strikeCapture;
    std::atomic<bool> stallFlag { false };
    std::atomic<bopwell::HitObserver*> hitObserver { nullptr };

    bopwell::HitQueue hitQueue;
    bopwell::SampleSet sampleSet;
    bopwell::AudioBlock audioBlock { clock, shared, hitQueue };
    // Storage for the block's MIDI, made in prepareToPlay and handed to the host's buffer when
    // that one has less, so that writing notes never grows a buffer on the audio thread.
    juce::MidiBuffer midiStorage;
    const juce::uint8* lentMidiStorage = nullptr; // what the host's buffer holds since we gave it
    std::atomic<bopwell::MidiBlockListener*> midiListener { nullptr };
    bopwell::samplepack::CustomPackLoader packLoader;

    // Lets tests create and see states no public operation can: a busy sample set, a guard mid-trip.
    friend struct SensorMidiProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorMidiProcessor)
};

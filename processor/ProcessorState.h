#pragma once

#include "engine/HitDetector.h"
#include "engine/HitNotes.h"

#include <atomic>
#include <cstdint>

namespace bopwell
{

// The settings and telemetry that the sensor, audio and message threads share without locks.
// Every field is atomic; the processor writes them, everyone else only loads them. Fields that
// change together with others (the profile, Power) are written under the processor's locks on the
// message thread. One write takes no lock: the audio thread's output guard turns powerOn off as it
// trips, since it may never wait; it brackets the write with guardSequence so that a power-on
// racing the trip can tell.
struct ProcessorState
{
    // User settings
    std::atomic<float> masterGain { 0.7f };
    std::atomic<std::int32_t> cooldownMs { 25 };
    std::atomic<bool> choke { true };
    std::atomic<double> inputMax { 0.08 };

    // The hits' MIDI notes: app settings, never part of the saved state
    std::atomic<std::int32_t> midiNote { MidiNoteSettings::defaultNote };
    std::atomic<std::int32_t> midiChannel { MidiNoteSettings::defaultChannel };
    // Steady detection, an app setting too; off is the detector every setup describes.
    std::atomic<bool> steadyDetection { false };
    // The last key press on the keyboard, on the engine clock, 0 before the first.
    std::atomic<std::uint64_t> lastKeyPressNs { 0 };

    // Calibration profile
    std::atomic<double> thresholdK { 2.0 };
    std::atomic<double> calBackground { 0.0 };
    std::atomic<double> calLiveRef { 0.0 };
    std::atomic<double> detectionThreshold { 1.0 };
    std::atomic<bool> modelValid { true }; // mirror of the profile's flag for lock-free readers
    std::atomic<bool> profileIsFactory { true };

    // Power and playback
    std::atomic<bool> powerOn { false };
    std::atomic<bool> powerOnPending { false };
    std::atomic<std::int32_t> powerSerial { 0 };
    std::atomic<bool> guardTripped { false };
    std::atomic<std::int32_t> guardSequence { 0 };
    std::atomic<std::int32_t> playbackGeneration { 0 };
    std::atomic<std::uint64_t> lastHitOnsetNs { 0 };
    std::atomic<bool> flushHitsRequest { false };
    std::atomic<bool> stopAllRequest { false };
    std::atomic<double> sampleRate { 0.0 };

    // Sensor watch
    std::atomic<std::uint64_t> lastSampleNs { 0 };
    std::atomic<double> appliedRateHz { HitDetector::nominalRateHz };
    std::atomic<bool> sensorOk { false };
    std::atomic<bool> sensorStalled { false };
    std::atomic<std::uint64_t> sensorWatchStartNs { 0 };

    // Published telemetry
    std::atomic<double> envelope { 0.0 };
    std::atomic<double> envelopePeak { 0.0 };
    std::atomic<double> residualLevel { 0.0 };
    std::atomic<double> liveBackground { 0.0 };
    std::atomic<double> lastHitStrength { 0.0 };
    std::atomic<double> lastHitInput { 0.0 };
    std::atomic<double> lastHitLevel { 0.0 };
    std::atomic<std::int32_t> hitsAccepted { 0 };
    std::atomic<std::int32_t> hitsDropped { 0 };
    std::atomic<std::int32_t> activeVoiceCount { 0 };
    std::atomic<std::int32_t> voicesStarted { 0 };
    std::atomic<std::int32_t> stateRevision { 0 };
    std::atomic<std::int32_t> calibrationRevision { 0 };
    // Moves when the user changes one setting (volume, cooldown, sensitivity, mode, curve), so the
    // window saves it without re-reading every control as a whole new state would.
    std::atomic<std::int32_t> settingsRevision { 0 };
};

} // namespace bopwell

#pragma once

#include "calibration/CalibrationProcedure.h"
#include "packs/SamplePack.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace bopwell
{

// Everything the editor's status loop and the tools read of the processor at one instant, as
// plain values. Filling it allocates nothing, so it can be read every tick.
struct ProcessorStatus
{
    // Power and playback
    bool powerOn = false;
    bool powerOnPending = false;
    bool guardTripped = false;
    int activeVoiceCount = 0;
    int voicesStarted = 0;
    double sampleRate = 0.0;

    // Hits
    int hitsAccepted = 0;
    int hitsDropped = 0;
    double lastHitStrength = 0.0;
    double lastHitInput = 0.0;
    double lastHitLevel = 0.0;
    std::uint64_t lastHitOnsetNs = 0; // of the last hit accepted to play

    // Counters that move when something the editor shows changed; the texts are re-read only then.
    int stateRevision = 0;
    int calibrationRevision = 0;
    int settingsRevision = 0;
    int playbackGeneration = 0;
    int sampleSetRevision = 0;
    int packResultGeneration = 0;
    int restoreRevision = 0;
    int sessionRevision = 0;

    // Settings
    double thresholdK = 0.0;
    float masterGain = 0.0f;
    int cooldownMs = 0;
    bool choke = false;
    bool steadyDetection = false;

    // Detector and profile
    double detectionThreshold = 0.0;
    double envelope = 0.0;
    double residualLevel = 0.0;
    double liveBackground = 0.0;
    double calBackground = 0.0;
    double calLiveRef = 0.0;
    double inputMax = 0.0;
    double appliedRateHz = 0.0;
    bool modelValid = false;
    bool profileIsFactory = false;

    // Sensor
    bool sensorRunning = false;
    bool sensorFailed = false;
    bool sensorOk = false;
    bool sensorStalled = false;
    bool gyroPresent = false;
    double sensorRateHz = 0.0;
    std::uint64_t lastSampleNs = 0;
    const char* sensorErrorMessage = ""; // a static text: reading it allocates nothing

    // Custom pack loading
    bool packLoadBusy = false;
    double packLoadProgress = 0.0;

    // Calibration
    bool calibrationRequestedOrRunning = false;
    bool calibrationRunning = false;
    bool calibrationPaused = false;
    bool calibrationAnalysisRequested = false;
    CalibrationPhase calibrationPhase = CalibrationPhase::idle;
    double calibrationProgress = 0.0;
    int calibrationTapCount = 0;
    bool calibrationReadyForTap = false;
    bool calibrationTapInReview = false;
    bool calibrationResultReady = false;
    bool calibrationFailureShown = false;
    int calibrationResultCode = 0;

    // Diagnostic session
    bool sessionRunning = false;
    bool sessionFinishing = false;
    bool sessionFreeRun = false;
    int sessionStatus = 0;
    int sessionCue = -1;
    double sessionCueSeconds = 0.0;
    std::uint32_t sessionRowsWritten = 0;
    std::uint32_t sessionDroppedRows = 0;
    int sessionIoStatus = 0;
};

// What the status loop reads only when one of the counters above moved, since it allocates.
struct ProcessorTexts
{
    juce::String packLabel;
    juce::StringArray samplePaths;
    int builtInPack = 0;
    int sampleCount = 0;
    float panSpread = 0.0f;
    PackLoadResult packResult;
    juce::String restoreMessage;
    juce::String sessionScenario;
    juce::String sessionErrorText;
};

} // namespace bopwell

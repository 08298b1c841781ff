// Saving and restoring the processor's state: capture, the setup container, and the two-step
// restore (decode anywhere, apply on the message thread).

#include "processor/SensorMidiProcessor.h"

#include "calibration/FactoryProfile.h"
#include "engine/ControlRules.h"
#include "engine/SensitivityScale.h"
#include "state/SetupContainer.h"
#include "state/StateDecoding.h"

#include <algorithm>
#include <optional>

using namespace bopwell;

namespace
{
// The sample set's label when the saved pack cannot be loaded; the saved paths are kept with it.
constexpr const char* missingPackLabel = "Missing/unreadable pack";

// Joins notes with "; " and skips empty ones: "" then "a" gives "a", and adding "b" gives "a; b".
void appendNote (juce::String& message, const juce::String& note)
{
    if (note.isEmpty())
        return;
    if (message.isNotEmpty())
        message << "; ";
    message << note;
}

// The profile a restored record ends up with: its own calibration when it carries a usable one,
// the factory profile otherwise.
struct ChosenProfile
{
    RingingModel model;
    double thresholdK = 0.0;
    double calBackground = 0.0;
    double calLiveRef = 0.0;
    bool isFactory = true;
};

// The record's own calibration is used only when it is not marked factory, its model is valid and
// its background is positive; the negated comparison also sends a NaN background to the factory
// profile.
ChosenProfile chooseProfile (const StateRecord& record)
{
    if (record.profileIsFactory || ! record.modelValid || ! (record.calBackground > 0.0))
        return { factory::ringingModel(), factory::thresholdK, factory::calBackground, factory::calLiveRef, true };

    RingingModel model;
    model.coefs = record.coefs;
    model.modelValid = true;
    return { model, record.thresholdK, record.calBackground, record.calLiveRef, false };
}
} // namespace

StateRecord SensorMidiProcessor::captureState() const
{
    StateRecord record;
    // profileLock keeps the curve, the model and the settings saved with them consistent with each
    // other while the record is filled.
    const std::lock_guard lock (profileLock);

    record.coefs = profileModel.coefs;
    record.modelValid = profileModel.modelValid;
    record.curve = curve;
    record.thresholdK = shared.thresholdK.load();
    record.calBackground = shared.calBackground.load();
    record.calLiveRef = shared.calLiveRef.load();
    record.inputMax = shared.inputMax.load();
    record.masterGain = static_cast<double> (shared.masterGain.load());
    record.cooldownMs = shared.cooldownMs.load();
    record.choke = shared.choke.load();
    record.samplePaths = sampleSet.paths();
    record.builtInPack = sampleSet.builtInPack();

    record.profileIsFactory = shared.profileIsFactory.load();
    // The factory id is recorded only for a factory profile; applyPendingRestore compares it with
    // the current one.
    if (record.profileIsFactory)
        record.factoryProfileId = factory::profileId;
    return record;
}

void SensorMidiProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A state that cannot be encoded saves nothing rather than something half-written.
    if (encodeSetupContainer (captureState(), destination).isNotEmpty())
        destination.reset();
}

juce::String SensorMidiProcessor::decodeState (const void* data, std::size_t size, StateRecord& record) const
{
    // captureState is passed as a callback, so the current state is captured only if the decoder
    // calls it.
    return decodeStateBytes (
        data, size, [this] { return captureState(); }, record);
}

void SensorMidiProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateRecord record;
    // A negative size becomes 0 before the conversion, so it cannot turn into a huge unsigned
    // size.
    auto error = decodeState (data, static_cast<std::size_t> (std::max (sizeInBytes, 0)), record);
    // The session is checked again when the restore is applied, because a session can start in
    // between.
    if (error.isEmpty() && session.isRunning())
        error = "State restore is blocked while recording a session";

    // A failed decode offers no record, only the error; the revision bump lets the status loop
    // pick up the message.
    restore.offer (error.isEmpty() ? std::optional<StateRecord> (std::move (record)) : std::nullopt, error);
    shared.stateRevision.fetch_add (1);

    // A good record is applied later through handleAsyncUpdate; an error cancels any update still
    // posted.
    if (error.isEmpty())
        triggerAsyncUpdate();
    else
        cancelPendingUpdate();
}

void SensorMidiProcessor::applyPendingRestore()
{
    // Nothing is pending when the record was already taken, for example by a second run, so it
    // returns.
    auto pending = restore.take();
    if (! pending)
        return;

    // When the guard does not own the lock for this record's generation, the record is dropped
    // without applying anything.
    const auto restoreGuard = restore.holdIfCurrent (pending->generation);
    if (! restoreGuard.owns_lock())
        return;

    // The locks are taken in the header's order: restore, session, profile, then power.
    const std::lock_guard sessionGuard (session.lock());
    if (session.isRunning())
    {
        restore.setMessageWhileHeld ("State restore was cancelled because a session started");
        shared.stateRevision.fetch_add (1);
        return;
    }

    const std::lock_guard profileGuard (profileLock);
    {
        const std::lock_guard lock (powerLock);
        // Power goes off before the pack and settings change, and powerOnWhenSensorReady brings it
        // back at the end.
        forcePowerOff();
    }

    const auto& record = pending->record;
    auto message = restorePack (record);
    applyRestoredSettings (record);

    // A saved factory profile whose id differs from the current one gets a note that the factory
    // calibration changed.
    if (record.profileIsFactory && record.factoryProfileId.isNotEmpty() && record.factoryProfileId != factory::profileId)
        appendNote (message, juce::String ("Factory calibration was updated to ") + factory::profileId);
    appendNote (message, record.importNotice);
    restore.setMessageWhileHeld (message);

    powerOnWhenSensorReady();
    shared.stateRevision.fetch_add (1);
}

juce::String SensorMidiProcessor::restorePack (const StateRecord& record)
{
    // With no saved paths, a negative built-in index becomes 0; if even that pack fails to load,
    // the set is cleared to the empty label.
    if (record.samplePaths.isEmpty())
    {
        if (! loadBuiltInPack (std::max (record.builtInPack, 0)))
            clearPack (SampleSet::emptyLabel, {});
        return {};
    }

    packLoader.forgetCancelWhenIdle();

    juce::Array<juce::File> files;
    std::optional<juce::String> missingPath;
    for (const auto& path : record.samplePaths)
    {
        const juce::File file (path);
        // Only the first missing path is kept, and an empty path counts as missing: with ["a.wav",
        // "", "c.wav"] and a.wav present, missingPath is "".
        if (! missingPath && (path.isEmpty() || ! file.exists()))
            missingPath = path;
        files.add (file);
    }

    PackLoadResult result;
    if (! missingPath)
    {
        // A single directory or .bopwellpack file loads as a pack; any other list is imported as
        // loose files with an empty label.
        if (files.size() == 1 && (files[0].isDirectory() || files[0].hasFileExtension (".bopwellpack")))
        {
            samplepack::Data data;
            result = prepareCustomPack (files[0], data);
            if (result.ok)
                installPack (data, data.name, -1);
        }
        else
        {
            result = loadSamplesInternal (files, {});
        }
        if (result.ok)
            return {};
    }

    // The paths stay with the processor so that saving again keeps them.
    clearPack (missingPackLabel, record.samplePaths);
    // The loader's message is used when every path existed; otherwise the message names the
    // missing path, or the first saved path if the loader gave no message.
    if (! missingPath && result.message.isNotEmpty())
        return result.message;
    return "Saved sample pack is missing or unreadable: " + missingPath.value_or (record.samplePaths[0]);
}

void SensorMidiProcessor::applyRestoredSettings (const StateRecord& record)
{
    // The table is built before the lock, so curveTableLock is held only for the swap.
    const auto table = buildVelocityTable (record.curve);
    curve = record.curve;

    const auto profile = chooseProfile (record);
    // The clamped value is used both by the profile and by the detection threshold below.
    const double thresholdK = sensitivity::clampThresholdK (profile.thresholdK);
    installProfile (profile.model, thresholdK, profile.calBackground, profile.calLiveRef, profile.isFactory);
    // A restored model is valid whenever it comes with a background to measure against.
    shared.modelValid.store (profile.calBackground > 0.0);
    shared.inputMax.store (record.inputMax);
    shared.masterGain.store (static_cast<float> (std::clamp (record.masterGain, 0.0, 1.0)));
    // Gain is clamped to 0 to 1 and cooldown to 0 to 150, whatever the record holds.
    shared.cooldownMs.store (std::clamp (record.cooldownMs, 0, 150));
    shared.lastHitOnsetNs.store (0);
    shared.choke.store (record.choke);

    {
        const std::lock_guard lock (curveTableLock);
        velocityTable = table;
    }

    // Any calibration in progress and any result still waiting are dropped along with the old
    // profile.
    calibration.reset();
    calibrationOutcome.discard();
    shared.liveBackground.store (0.0);

    // The detector on the sensor thread adopts the published model with its next sample.
    model.publish (profile.model);
    shared.detectionThreshold.store (controls::detectionThresholdFor (thresholdK, profile.calBackground));
    shared.playbackGeneration.fetch_add (1);
}

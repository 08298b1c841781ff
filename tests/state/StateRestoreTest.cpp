/*
 * Tests restoring a processor's saved state through its two steps. setStateInformation only takes
 * the bytes and keeps them waiting; applyPendingRestore applies what waits. The bytes may be the
 * setup container or JSON, including older JSON shapes. Refused bytes leave the settings as they
 * were and set restoreMessage, which also gathers the notes of a successful restore. Each test
 * builds its own ProcessorHarness and reads results back through captureState, readStatus and
 * readTexts.
 */
#include "calibration/FactoryProfile.h"
#include "packs/PackFixtures.h"
#include "state/SetupContainer.h"
#include "state/StateJson.h"
#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

// Encoding reports problems as text, so an empty string means the container was written.
juce::MemoryBlock containerOf (const StateRecord& record)
{
    juce::MemoryBlock bytes;
    EXPECT_EQ (encodeSetupContainer (record, bytes), "");
    return bytes;
}

// The JSON text's UTF-8 bytes, without a terminator, as a host would hand them back.
juce::MemoryBlock jsonOf (const StateRecord& record)
{
    const auto text = juce::JSON::toString (stateToJson (record));
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void setState (SensorMidiProcessor& processor, const juce::MemoryBlock& bytes)
{
    processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
}

// Setting the state alone changes nothing readable until the pending restore is applied, so most
// tests take both steps.
void restore (SensorMidiProcessor& processor, const juce::MemoryBlock& bytes)
{
    setState (processor, bytes);
    processor.applyPendingRestore();
}

// A user calibration: some coefficients, its own background and reference.
StateRecord userCalibrated()
{
    // Distinct coefficients, 0.01 times their position plus one, so a swapped or dropped value
    // shows in the comparisons.
    StateRecord record;
    for (size_t i = 0; i < record.coefs.size(); ++i)
        record.coefs[i] = 0.01 * static_cast<double> (i + 1);
    record.modelValid = true;
    record.thresholdK = 3.5;
    record.calBackground = 0.0004;
    record.calLiveRef = 0.00002;
    return record;
}

// A curve that is not the identity, so a restored curve can be told from a reset one.
VelocityCurve bentCurve() { return { { { 0.0, 0.1 }, { 0.4, 0.7 }, { 1.0, 1.0 } }, { 0.3, 0.8 } }; }

} // namespace

TEST (StateRestore, ExportChangeEverythingImportRestoresEverySetting)
{
    test::ProcessorHarness rig;
    auto& p = rig.processor;
    ASSERT_TRUE (p.loadBuiltInPack (3));
    p.setVolumePercent (40.0);
    p.setCooldownMs (60.0);
    p.setChoke (false);
    p.setCurve (bentCurve());
    // Starts from the captured state, so pack 3 and the volume, cooldown, choke and curve set
    // above go into the container. It then lays the user calibration over that, with thresholdK 4
    // and no factory id.
    restore (p, containerOf (
                    [&]
                    {
                        auto record = p.captureState();
                        const auto user = userCalibrated();
                        record.coefs = user.coefs;
                        record.modelValid = true;
                        record.thresholdK = 4.0;
                        record.calBackground = user.calBackground;
                        record.calLiveRef = user.calLiveRef;
                        record.profileIsFactory = false;
                        record.factoryProfileId.clear();
                        return record;
                    }()));
    ASSERT_EQ (p.readTexts().restoreMessage, "");

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 72u);
    const auto before = p.captureState();

    // Changes every setting the record holds, including the pack and, through the factory profile,
    // the calibration. Each check below can therefore pass only if the restore brought that
    // setting back.
    p.setVolumePercent (90.0);
    p.setCooldownMs (0.0);
    p.setChoke (true);
    p.setCurve (VelocityCurve::identity());
    p.setSensitivityPercent (100.0);
    ASSERT_TRUE (p.loadBuiltInPack (7));
    ASSERT_TRUE (p.applyFactoryProfile (false));

    restore (p, saved);
    EXPECT_EQ (p.readTexts().restoreMessage, "");
    const auto after = p.captureState();
    EXPECT_EQ (after.masterGain, before.masterGain);
    EXPECT_EQ (after.cooldownMs, 60);
    EXPECT_FALSE (after.choke);
    EXPECT_EQ (after.curve, bentCurve());
    EXPECT_EQ (after.builtInPack, 3);
    EXPECT_FALSE (after.profileIsFactory);
    EXPECT_EQ (after.coefs, userCalibrated().coefs);
    EXPECT_EQ (after.thresholdK, 4.0);
    EXPECT_EQ (after.calBackground, userCalibrated().calBackground);
    EXPECT_EQ (after.calLiveRef, userCalibrated().calLiveRef);
    // Worked number: thresholdK times the calibration background, 4.0 × 0.0004 = 0.0016.
    EXPECT_DOUBLE_EQ (p.readStatus().detectionThreshold, 4.0 * userCalibrated().calBackground);
}

TEST (StateRestore, OnlyTheLastOfTwoCallsIsApplied)
{
    test::ProcessorHarness rig;
    auto& p = rig.processor;
    auto first = p.captureState();
    first.cooldownMs = 100;
    auto second = first;
    second.cooldownMs = 45;

    // The container, with cooldown 100, waits and is replaced by the JSON, with cooldown 45; the
    // single apply then uses only the JSON.
    setState (p, containerOf (first));
    setState (p, jsonOf (second));
    p.applyPendingRestore();
    EXPECT_EQ (p.readStatus().cooldownMs, 45);

    // A refused call also drops the record waiting before it.
    setState (p, containerOf (first));
    // Three bytes of a JSON array: valid JSON, but not an object.
    setState (p, juce::MemoryBlock ("[1]", 3));
    p.applyPendingRestore();
    EXPECT_EQ (p.readStatus().cooldownMs, 45);
    EXPECT_EQ (p.readTexts().restoreMessage, "State is not a JSON object");
}

TEST (StateRestore, RefusedBytesLeaveTheEngineUntouched)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* message;
    };
    juce::MemoryBlock tooLarge;
    // One byte more than 1 MiB (1,048,576 bytes).
    tooLarge.setSize (1'048'577, true);
    const Case cases[] = {
        { "no bytes", {}, "State is empty" },
        { "over 1 MiB", tooLarge, "Bopwell setup exceeds the 1 MiB file limit." },
        { "a truncated container", juce::MemoryBlock ("BWSETUP", 8), "Bopwell setup is truncated." },
        { "text that is not JSON", juce::MemoryBlock ("volume=3", 8), "State is not a JSON object" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::ProcessorHarness rig;
        auto& p = rig.processor;
        const auto before = p.captureState();
        const auto revision = p.readStatus().stateRevision;
        // Even a refused restore raises stateRevision, while the cooldown and the pack keep their
        // values.
        restore (p, c.bytes);
        EXPECT_EQ (p.readTexts().restoreMessage, c.message);
        EXPECT_GT (p.readStatus().stateRevision, revision);
        EXPECT_EQ (p.captureState().cooldownMs, before.cooldownMs);
        EXPECT_EQ (p.readTexts().builtInPack, before.builtInPack);
    }
}

TEST (StateRestore, ADeletedPackFolderKeepsItsPathAndSettings)
{
    bopwell::testing::ScratchFolder scratch;
    const auto folder = scratch.folder ("kit");
    bopwell::testing::writeAudioFile (folder.getChildFile ("kick.wav"), bopwell::testing::testClip (1, 480), 48000.0);

    test::ProcessorHarness rig;
    auto& p = rig.processor;
    samplepack::Data pack;
    // A custom pack from a folder holding one short WAV file; captureState then records the
    // folder's path.
    ASSERT_TRUE (p.prepareCustomPack (folder, pack).ok);
    p.installPack (pack, pack.name, -1);
    auto record = p.captureState();
    ASSERT_EQ (record.samplePaths, juce::StringArray (folder.getFullPathName()));
    record.cooldownMs = 80;
    const auto saved = containerOf (record);

    // Deleting the folder leaves the saved path unreadable when the state is restored.
    ASSERT_TRUE (folder.deleteRecursively());
    restore (p, saved);

    EXPECT_EQ (p.readTexts().restoreMessage, "Saved sample pack is missing or unreadable: " + folder.getFullPathName());
    EXPECT_EQ (p.readTexts().packLabel, "Missing/unreadable pack");
    EXPECT_EQ (p.readTexts().sampleCount, 0);
    // The missing pack costs only the samples; the cooldown saved beside it is still restored.
    EXPECT_EQ (p.readStatus().cooldownMs, 80);

    // Saving again keeps the missing folder's path, with builtInPack -1, so the setup still names
    // that folder and not a built-in pack.
    juce::MemoryBlock savedAgain;
    p.getStateInformation (savedAgain);
    StateRecord reread;
    ASSERT_EQ (decodeSetupContainer (savedAgain.getData(), savedAgain.getSize(), reread), "");
    EXPECT_EQ (reread.samplePaths, juce::StringArray (folder.getFullPathName()));
    EXPECT_EQ (reread.builtInPack, -1);
}

TEST (StateRestore, ChoosesTheProfileAndNotesWhatChanged)
{
    struct Case
    {
        const char* what;
        StateRecord record;
        bool expectFactory;
        double expectThresholdK;
        juce::String message;
    };
    auto userWithoutModel = userCalibrated();
    userWithoutModel.modelValid = false;
    auto oldFactory = userCalibrated();
    oldFactory.profileIsFactory = true;
    oldFactory.factoryProfileId = "factory-mag-2025-01-01-r0";
    auto currentFactory = oldFactory;
    currentFactory.factoryProfileId = factory::profileId;
    auto lowK = userCalibrated();
    lowK.thresholdK = 0.5;

    // A user origin with no valid model falls back to the factory profile. An older factory id is
    // replaced by the current one, with a note. The current id restores without a note. A user
    // thresholdK of 0.5 is raised to 1.0, and the user's coefficients stay.
    const Case cases[] = {
        { "user origin without a valid model", userWithoutModel, true, factory::thresholdK, "" },
        { "an older factory profile", oldFactory, true, factory::thresholdK,
          "Factory calibration was updated to factory-mag-2026-08-04-r1" },
        { "the current factory profile", currentFactory, true, factory::thresholdK, "" },
        { "a user threshold below 1", lowK, false, 1.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::ProcessorHarness rig;
        auto& p = rig.processor;
        restore (p, containerOf (c.record));
        EXPECT_EQ (p.readTexts().restoreMessage, c.message);
        EXPECT_EQ (p.readStatus().profileIsFactory, c.expectFactory);
        EXPECT_EQ (p.readStatus().thresholdK, c.expectThresholdK);
        // Coefficients follow the chosen profile: the factory model's when the factory profile is
        // chosen, the record's own otherwise.
        EXPECT_EQ (p.captureState().coefs, c.expectFactory ? factory::ringingModel().coefs : c.record.coefs);
    }
}

TEST (StateRestore, ALegacyJsonStateJoinsItsNotesAfterThePackMessage)
{
    test::ProcessorHarness rig;
    auto& p = rig.processor;
    const char* legacy = R"({"thresholdK":3,"calBackground":0.001,"calLiveRef":0,"inputMax":0.05,"choke":false,"modelValid":true,
                            "curve":[2,0,0,1,1,0.5],"samplePath":"/no/such/folder/bopwell-kit"})";
    restore (p, juce::MemoryBlock (legacy, std::strlen (legacy)));

    // The pack message comes first, and the version 1 note follows after a semicolon and a space.
    EXPECT_EQ (p.readTexts().restoreMessage, "Saved sample pack is missing or unreadable: /no/such/folder/bopwell-kit; "
                                      "Imported v1 settings - detection profile requires recalibration");
    EXPECT_TRUE (p.readStatus().profileIsFactory); // a version 1 model is never trusted
    EXPECT_EQ (p.readStatus().inputMax, 0.05);
    EXPECT_FALSE (p.readStatus().choke);
    // The gain comes out at 0.7 although the text names no volume, unlike the first-generation
    // case below, where an unnamed volume is kept.
    EXPECT_EQ (p.readStatus().masterGain, 0.7f);
}

TEST (StateRestore, AFirstGenerationFileKeepsEverythingItDoesNotName)
{
    test::ProcessorHarness rig;
    auto& p = rig.processor;
    p.setVolumePercent (35.0);
    p.setCooldownMs (90.0);
    ASSERT_TRUE (p.loadBuiltInPack (5));
    // The text names only the threshold, input range, choke and curve, so the volume, cooldown and
    // pack set just above must survive.
    const char* firstGeneration = R"({"thresholdK":6,"inputMax":0.12,"choke":false,"curve":[2,0,0.2,1,1,0.4]})";
    restore (p, juce::MemoryBlock (firstGeneration, std::strlen (firstGeneration)));

    EXPECT_EQ (p.readTexts().restoreMessage, "");
    EXPECT_EQ (p.readStatus().masterGain, 0.35f);
    EXPECT_EQ (p.readStatus().cooldownMs, 90);
    EXPECT_EQ (p.readTexts().builtInPack, 5);
    EXPECT_EQ (p.readStatus().inputMax, 0.12);
    EXPECT_FALSE (p.readStatus().choke);
    // The array [2, 0, 0.2, 1, 1, 0.4] comes back as the points (0, 0.2) and (1, 1) with 0.4.
    EXPECT_EQ (p.getCurve(), (VelocityCurve { { { 0.0, 0.2 }, { 1.0, 1.0 } }, { 0.4 } }));
    // The factory profile was current, so it stays, with its own threshold.
    EXPECT_TRUE (p.readStatus().profileIsFactory);
    EXPECT_EQ (p.readStatus().thresholdK, factory::thresholdK);
}

TEST (StateRestore, RestoreTurnsPowerOffAndBackOnWithTheSensor)
{
    test::ProcessorHarness rig;
    auto& p = rig.processor;
    DeskModel desk;
    ASSERT_TRUE (rig.powerOn (desk));
    // Restoring while powered passes through power off; afterwards the power is on again, with
    // nothing left pending.
    restore (p, containerOf (p.captureState()));
    EXPECT_TRUE (p.readStatus().powerOn);
    EXPECT_FALSE (p.readStatus().powerOnPending);
}

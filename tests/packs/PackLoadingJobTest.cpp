/*
 * Tests the processor's background pack loading. startCustomPackLoad returns at once, and the test
 * polls readStatus until packLoadBusy clears, then reads the outcome, label and sample count
 * through readTexts. A folder of generated WAV clips serves as the pack. The cases cover refusing
 * a second start, cancelling through requestPackLoadCancel, rejecting a non-audio file,
 * processBlock running during a load, and the synchronous loadSamplesInternal.
 */
#include "PackFixtures.h"
#include "processor/SensorMidiProcessor.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

using namespace bopwell;
using bopwell::testing::ScratchFolder;

namespace
{
// A folder of 44.1 kHz stereo clips: decoding and resampling them takes a moment.
juce::File folderOfClips (const ScratchFolder& scratch, int count, int frames = 44100)
{
    // The folder is named "clips", which the first test expects back as the pack label.
    const auto folder = scratch.folder ("clips");
    const auto clip = bopwell::testing::testClip (2, frames);
    // Every file gets the same clip, written at 44100 Hz with writeAudioFile's default bit depth.
    for (int i = 1; i <= count; ++i)
        bopwell::testing::writeAudioFile (folder.getChildFile ("clip" + juce::String (i) + ".wav"), clip, 44100.0);
    return folder;
}

bool finished (const SensorMidiProcessor& p)
{
    // Returns false if eventually gives up while the load is still busy, so the ASSERT_TRUE around
    // it fails instead of hanging.
    return test::eventually ([&] { return ! p.readStatus().packLoadBusy; });
}
} // namespace

TEST (PackLoadingJob, LoadsAFolderInTheBackgroundAndReportsProgress)
{
    ScratchFolder scratch;
    const auto folder = folderOfClips (scratch, 3);
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    // Both counters are read before the load so the test can require each to advance by exactly
    // one for one successful load.
    const auto generation = p.readStatus().packResultGeneration;
    const auto revision = p.readStatus().stateRevision;

    ASSERT_TRUE (p.startCustomPackLoad (folder.getFullPathName()));
    ASSERT_TRUE (finished (p));
    const auto status = p.readTexts().packResult;
    EXPECT_TRUE (status.ok) << status.message;
    EXPECT_EQ (status.code, 0);
    EXPECT_EQ (p.readStatus().packResultGeneration, generation + 1);
    EXPECT_EQ (p.readStatus().packLoadProgress, 1.0);
    EXPECT_EQ (p.readTexts().sampleCount, 3);
    EXPECT_EQ (p.readTexts().packLabel, "clips");
    EXPECT_EQ (p.readTexts().builtInPack, -1);
    EXPECT_EQ (p.readStatus().stateRevision, revision + 1);
}

TEST (PackLoadingJob, ASecondStartIsRefusedWhileTheFirstRuns)
{
    ScratchFolder scratch;
    // Forty one-second clips keep the first load busy long enough for the second start to arrive
    // while it runs.
    const auto folder = folderOfClips (scratch, 40);
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);

    ASSERT_TRUE (p.startCustomPackLoad (folder.getFullPathName()));
    // The refused start returns false and writes code 5 into packResult. The first load then
    // finishes and overwrites packResult with its own ok result.
    EXPECT_FALSE (p.startCustomPackLoad (folder.getFullPathName()));
    const auto refused = p.readTexts().packResult;
    EXPECT_EQ (refused.code, 5);
    EXPECT_EQ (refused.message, "Another sample pack is already loading.");

    ASSERT_TRUE (finished (p));
    EXPECT_TRUE (p.readTexts().packResult.ok);
    EXPECT_EQ (p.readTexts().sampleCount, 40);
}

TEST (PackLoadingJob, CancellingKeepsTheOldPackPlaying)
{
    ScratchFolder scratch;
    const auto folder = folderOfClips (scratch, 40, 3 * 44100);
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);

    ASSERT_TRUE (p.startCustomPackLoad (folder.getFullPathName()));
    // Waiting for progress above zero makes the cancel land in the middle of the load rather than
    // before it starts.
    ASSERT_TRUE (test::eventually ([&] { return p.readStatus().packLoadProgress > 0.0; }));
    p.requestPackLoadCancel();
    ASSERT_TRUE (finished (p));

    const auto status = p.readTexts().packResult;
    EXPECT_FALSE (status.ok);
    EXPECT_EQ (status.code, 6);
    EXPECT_EQ (status.message, "Sample pack loading was cancelled.");
    // The pack in place before the load, "Chocolate" with 13 samples, must still be installed
    // after the cancel.
    EXPECT_EQ (p.readTexts().packLabel, "Chocolate");
    EXPECT_EQ (p.readTexts().sampleCount, 13);
    EXPECT_LT (p.readStatus().packLoadProgress, 1.0);
}

TEST (PackLoadingJob, RefusesWhatIsNotAPack)
{
    ScratchFolder scratch;
    const auto text = scratch.file ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);

    // The path is accepted as a start (true); the rejection arrives only as the asynchronous
    // result with code 7.
    ASSERT_TRUE (p.startCustomPackLoad (text.getFullPathName()));
    ASSERT_TRUE (finished (p));
    const auto status = p.readTexts().packResult;
    EXPECT_EQ (status.code, 7);
    EXPECT_EQ (status.message, "Choose one supported audio sample, folder, or .bopwellpack file.");
    EXPECT_EQ (p.readTexts().packLabel, "Chocolate");
}

TEST (PackLoadingJob, PlaybackGoesOnWhileAPackLoadsAndSwapsIn)
{
    ScratchFolder scratch;
    const auto folder = folderOfClips (scratch, 20);
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    p.replaySensorAt (802.5);
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    ASSERT_TRUE (p.startCustomPackLoad (folder.getFullPathName()));
    int blocks = 0;
    // The cap of 100000 blocks keeps a stuck load from hanging the test. Each processBlock call
    // must return while the loader is still working.
    while (p.readStatus().packLoadBusy && blocks < 100000)
    {
        p.processBlock (block, midi);
        ++blocks;
    }
    EXPECT_GT (blocks, 0);
    ASSERT_TRUE (finished (p));
    EXPECT_EQ (p.readTexts().sampleCount, 20);
    // One more block runs with the newly installed pack.
    p.processBlock (block, midi);
}

TEST (PackLoadingJob, LoadSamplesInternalInstallsTheFilesUnderTheirLabel)
{
    ScratchFolder scratch;
    const auto folder = folderOfClips (scratch, 2, 4800);
    ManualEngineClock clock;
    SensorMidiProcessor p (clock);
    const juce::Array<juce::File> files { folder.getChildFile ("clip1.wav"), folder.getChildFile ("clip2.wav") };

    // This path runs synchronously and returns its result directly, so no polling is needed. The
    // label comes from the file count.
    const auto result = p.loadSamplesInternal (files, {});
    EXPECT_TRUE (result.ok) << result.message;
    EXPECT_EQ (p.readTexts().packLabel, "2 samples (shuffle)");
    EXPECT_EQ (p.readTexts().samplePaths.size(), 2);
}

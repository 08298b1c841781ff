/*
 * Exercises SensorMidiProcessor's built-in and custom sample packs, its audio and MIDI playback,
 * and its loudness guard. It does this by replaying a synthetic desk stream of taps through a
 * ReplayRig and rendering it offline with StreamRender. Each PlaybackRig turns tap times into
 * desk-model rows at 800 Hz with arrival times; its render feeds the first row, prepares a 48 kHz
 * stereo processor and renders the stream. Onsets are read back from the audio as silence-to-sound
 * edges, which works because every test clip holds a constant nonzero level. The allocation tests
 * instead step processBlock by hand, feeding each row that arrives before the block's end and
 * moving the clock there.
 */
#include "cli/StreamRender.h"
#include "packs/BuiltInPacks.h"
#include "sensor/platform/DeskModel.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorAccess.h"

#include "BopwellAssets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bopwell;
using cli::StreamRender;

namespace
{
// Desk rows per second; at 48 kHz one row spans 48000 / 800 = 60 audio frames.
constexpr double deskRate = 800.0;

// A stereo clip that is silent for silentLeadIn frames and holds value for the rest. Its constant
// level makes each voice show up as a single onset in onsetFrames.
samplepack::PackSample clip (const juce::String& name, int frames, float value, int silentLeadIn = 0)
{
    samplepack::PackSample sample;
    sample.audio.setSize (2, frames);
    sample.audio.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (sample.audio.getWritePointer (c, silentLeadIn), value, frames - silentLeadIn);
    sample.name = name;
    return sample;
}

samplepack::Data packOf (std::initializer_list<samplepack::PackSample> samples)
{
    samplepack::Data data;
    for (const auto& s : samples)
        data.samples.push_back (s);
    return data;
}

// A desk stream with taps at the given times, and the engine that plays it offline.
struct PlaybackRig
{
    // Adds a tap at each time to a desk model and records seconds × 800 of its rows, each arriving
    // 1.25 ms after the last, e.g. 4.6 s gives 3680 rows. The fixed seed makes any random choice
    // among samples repeat from run to run.
    explicit PlaybackRig (const std::vector<double>& tapTimes, double seconds)
    {
        DeskModel desk;
        for (double t : tapTimes)
            desk.addTap ({ t });
        for (int i = 0; i < static_cast<int> (seconds * deskRate); ++i)
        {
            stream.samples.push_back (desk.nextSample());
            stream.arrivalMs.push_back (i * 1000.0 / deskRate);
        }
        processor.seedRandom (7);
    }

    juce::AudioBuffer<float> render()
    {
        // Row 0 is fed before the stereo 48 kHz, 512-frame setup and prepareToPlay, as the
        // hand-stepped tests below also do.
        replay.feed (0);
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        return StreamRender (replay, {}).renderAll (1);
    }

    // stream must be declared before replay, which is built from it; processor and clock are
    // references into the replay rig.
    SampleStream stream;
    ReplayRig replay { stream, HitDetector::nominalRateHz };
    SensorMidiProcessor& processor = replay.processor;
    ManualEngineClock& clock = replay.clock;
};

// Returns the frames where channel 0 rises above 1e-6 after a silent frame. Voices that sound back
// to back with no silent frame between them merge into one onset, so the tests that count onsets
// space their taps wider than their clips.
std::vector<int> onsetFrames (const juce::AudioBuffer<float>& audio)
{
    std::vector<int> onsets;
    bool sounding = false;
    for (int k = 0; k < audio.getNumSamples(); ++k)
    {
        const bool now = std::abs (audio.getSample (0, k)) > 1e-6f;
        if (now && ! sounding)
            onsets.push_back (k);
        sounding = now;
    }
    return onsets;
}

// Gives count times starting at first, spacing apart, e.g. evenly (3, 0.3, 0.3) gives 0.3, 0.6 and
// 0.9.
std::vector<double> evenly (int count, double first, double spacing)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back (first + spacing * i);
    return times;
}
} // namespace

// A null or empty name returns null and sets size to 0, an unknown name returns null, and only an
// exact asset name finds data. The display names come back as these nine, in this order.
TEST (BuiltInPacks, AssetsAreFoundByTheirExactNameOnly)
{
    int size = -1;
    EXPECT_EQ (BopwellAssets::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = -1;
    EXPECT_EQ (BopwellAssets::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BopwellAssets::getNamedResource ("wax_20_wav", size), nullptr);
    EXPECT_NE (BopwellAssets::getNamedResource ("wax_19_wav", size), nullptr);
    EXPECT_GT (size, 44);

    EXPECT_EQ (samplepack::getBuiltInPackDisplayNames(), juce::StringArray ({ "Chocolate", "Wax", "Sticky Keyboard", "Keyboard",
                                                                              "Bubble Wrap", "Nailgun", "Driver", "Whiplash", "Man" }));
}

// A new processor starts on pack 0, Chocolate, with 13 samples. Each successful load must report
// the table's sample count and display name, a pan spread of 0.2 for pack 4 alone, and a
// playbackGeneration bumped by exactly one.
TEST (BuiltInPacks, ConstructionInstallsChocolateAndEveryPackLoads)
{
    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    EXPECT_EQ (processor.readTexts().packLabel, "Chocolate");
    EXPECT_EQ (processor.readTexts().builtInPack, 0);
    EXPECT_EQ (processor.readTexts().sampleCount, 13);

    for (int i = 0; i < samplepack::builtInPackCount; ++i)
    {
        const auto& info = samplepack::builtInPackTable[static_cast<size_t> (i)];
        const auto generation = processor.readStatus().playbackGeneration;
        ASSERT_TRUE (processor.loadBuiltInPack (i)) << info.id;
        EXPECT_EQ (processor.readTexts().sampleCount, info.sampleCount);
        EXPECT_EQ (processor.readTexts().packLabel, info.displayName); // Whiplash: the label wins over "Whiplash 1"
        EXPECT_EQ (processor.readTexts().panSpread, i == 4 ? 0.2f : 0.0f);
        EXPECT_EQ (processor.readStatus().playbackGeneration, generation + 1);
    }

    // Out-of-range indices on both sides are refused and leave the last loaded pack, index 8, in
    // place.
    for (int index : { 9, -1 })
    {
        EXPECT_FALSE (processor.loadBuiltInPack (index));
        EXPECT_EQ (processor.readTexts().packLabel, "Man");
        EXPECT_EQ (processor.readTexts().builtInPack, 8);
    }
}

TEST (BuiltInPacks, CustomPackLabelsAndClearing)
{
    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    processor.loadBuiltInPack (4);

    auto one = packOf ({ clip ("kick.wav", 100, 0.5f) });
    // A one-sample pack takes its sample's name as its label, and a custom pack's pan spread is 0,
    // even right after pack 4's 0.2.
    processor.installPack (one, {}, -1);
    EXPECT_EQ (processor.readTexts().packLabel, "kick.wav");
    EXPECT_EQ (processor.readTexts().panSpread, 0.0f);
    EXPECT_EQ (one.samples.size(), 15u); // the caller is left holding the previous pack

    auto three = packOf ({ clip ("a", 10, 0.1f), clip ("b", 10, 0.1f), clip ("c", 10, 0.1f) });
    three.sourcePaths.add ("/packs/three");
    // A pack of several samples gets a count label marked shuffle, and its source paths become
    // samplePaths.
    processor.installPack (three, {}, -1);
    EXPECT_EQ (processor.readTexts().packLabel, "3 samples (shuffle)");
    EXPECT_EQ (processor.readTexts().samplePaths, juce::StringArray ("/packs/three"));

    // clearPack leaves no samples, shows the given label and paths, and marks the built-in pack as
    // -1.
    processor.clearPack ("Missing/unreadable pack", juce::StringArray ("/gone"));
    EXPECT_EQ (processor.readTexts().sampleCount, 0);
    EXPECT_EQ (processor.readTexts().packLabel, "Missing/unreadable pack");
    EXPECT_EQ (processor.readTexts().builtInPack, -1);
    EXPECT_EQ (processor.readTexts().samplePaths, juce::StringArray ("/gone"));
}

TEST (Playback, TenTapsRenderTenOnsetsAtTheirTimes)
{
    const auto taps = evenly (10, 0.5, 0.4);
    PlaybackRig rig (taps, 4.6);
    auto pack = packOf ({ clip ("tick", 2400, 0.5f), clip ("tock", 2400, 0.4f) });
    // Two clips of 2400 frames (50 ms) against taps 0.4 s apart, so each tap gives its own
    // separate onset.
    rig.processor.installPack (pack, {}, -1);

    const auto audio = rig.render();
    const auto onsets = onsetFrames (audio);
    ASSERT_EQ (onsets.size(), 10u);
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        // Row 0 arrives at frame 0 and a row every 60 frames. The hit reaches the audio thread 3
        // rows after its onset: in time for the block that holds the onset, which then starts the
        // voice exactly there, or else the voice starts at the beginning of the next block.
        const int tapRow = static_cast<int> (std::lround (taps[i] * deskRate));
        // For the first tap at 0.5 s: row 400, onset frame 24000 in the block ending at 24064,
        // detection at frame 24180, which is too late, so the voice starts at 24064. For the
        // second tap at 0.9 s: row 720, onset 43200, detection at 43380, before the block end at
        // 43520, so the voice starts at 43200.
        const int onsetFrame = tapRow * 60;
        const int detectedFrame = (tapRow + 3) * 60;
        const int blockEnd = (onsetFrame / 512 + 1) * 512;
        if (detectedFrame <= blockEnd)
            EXPECT_NEAR (onsets[i], onsetFrame, 1) << i;
        else
            EXPECT_EQ (onsets[i], blockEnd) << i;
    }
    EXPECT_EQ (rig.processor.readStatus().voicesStarted, 10);
}

TEST (Playback, PowerOffConsumesHitsSilently)
{
    PlaybackRig rig (evenly (3, 0.3, 0.3), 1.2);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 512);
    // prepareToPlay turns Power on once the sensor is ready, so Power is switched off after it.
    // The hits are still taken from the queue but start no voice.
    rig.processor.setPower (false);
    const auto audio = StreamRender (rig.replay, {}).renderAll (1);
    EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
    EXPECT_EQ (rig.processor.readStatus().voicesStarted, 0);
    EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 0u);
}

TEST (Playback, TheGuardTripsOnSixtyAudibleOnsetsWithinTwoSeconds)
{
    struct Case
    {
        const char* what;
        int taps;
        double spacing;
        float volume;
        bool trips;
    };
    // 60 audible onsets inside two seconds trip the guard. 59 taps never reach the count; 60 taps
    // 30 ms apart span 59 × 0.03 = 1.77 s and trip; 60 taps spaced to span 2.1 s don't. At gain 0
    // no onset is audible, so none counts.
    const Case cases[] = {
        { "59 in one second", 59, 1.0 / 59, 0.7f, false },
        { "60 in 1.8 s", 60, 0.03, 0.7f, true },
        { "60 over 2.1 s", 60, 2.1 / 59, 0.7f, false },
        { "60 in 1.8 s at gain 0", 60, 0.03, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        // The stream ends 0.3 s plus one spacing after the last tap, e.g. 0.6 + 0.03 × 60 = 2.4 s
        // against a last tap at 2.07 s.
        PlaybackRig rig (evenly (c.taps, 0.3, c.spacing), 0.6 + c.spacing * c.taps);
        auto pack = packOf ({ clip ("blip", 240, 0.3f) });
        rig.processor.installPack (pack, {}, -1);
        // A cooldown of 0 lets taps as close as 1/59 s ≈ 17 ms each fire.
        rig.processor.setCooldownMs (0);
        rig.processor.setVolumePercent (c.volume * 100);
        rig.render();
        const auto& s = SensorMidiProcessorTestAccess::state (rig.processor);
        // A trip starts the 60th voice and no more, leaves the sequence at 2 for one finished
        // trip, and turns Power off. A later power-on lowers the banner.
        EXPECT_EQ (s.voicesStarted.load(), c.trips ? 60 : c.taps) << c.what;
        EXPECT_EQ (s.guardTripped.load(), c.trips) << c.what;
        EXPECT_EQ (s.powerOn.load(), ! c.trips) << c.what;
        EXPECT_EQ (s.guardSequence.load(), c.trips ? 2 : 0) << c.what;
        if (c.trips)
        {
            EXPECT_TRUE (rig.processor.setPower (true));
            EXPECT_FALSE (s.guardTripped.load());
        }
    }
}

TEST (Playback, ProcessingABlockAllocatesNothing)
{
    // Taps every 25 ms at 44.1 kHz with Overlap: voices pile up to all sixteen, hits land mid-block,
    // voices are stolen, the guard trips at the 60th onset, a Stop fades everything, and another
    // thread keeps swapping packs while the audio thread plays.
    PlaybackRig rig (evenly (70, 0.2, 0.025), 2.5);
    rig.processor.setCooldownMs (0);
    rig.processor.setChoke (false);
    auto longClips = packOf ({ clip ("long", 48000, 0.05f), clip ("longer", 48000, 0.04f) });
    rig.processor.installPack (longClips, {}, -1);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (44100.0, 256);

    // From block 450 the second thread installs the spare pack over and over. Each call hands the
    // processor's current pack back into spare, so the two packs keep trading places while blocks
    // are processed.
    std::atomic<bool> swapping { false };
    std::atomic<bool> done { false };
    std::thread swapper (
        [&]
        {
            auto spare = packOf ({ clip ("spare", 48000, 0.03f), clip ("other", 48000, 0.02f) });
            while (! done.load())
                if (swapping.load())
                    rig.processor.installPack (spare, {}, -1);
        });

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    size_t row = 1;
    int mostVoices = 0;
    size_t allocations = 0;
    // 600 blocks of 256 frames at 44.1 kHz last about 3.48 s, past the 2.5 s stream. The Stop
    // lands at block 400, about 2.32 s in.
    for (int b = 0; b < 600; ++b)
    {
        if (b == 400)
            rig.processor.stopAllVoices();
        swapping.store (b >= 450);

        const test::AllocationCounter counter; // the sensor and audio threads' share of the work
        // This is the end of block b on the replay clock, e.g. block 0 ends 256 / 44100 s ≈ 5.8 ms
        // after the origin. Rows arriving by then are fed, and the clock is set there, before
        // processBlock runs.
        const auto blockEndNs = ReplayRig::originNs + static_cast<std::uint64_t> ((b + 1) * 256 * 1e9 / 44100.0);
        for (; row < rig.replay.rowCount() && rig.replay.arrivalNs (row) <= blockEndNs; ++row)
            rig.replay.feed (row);
        rig.clock.setNs (blockEndNs);
        rig.processor.processBlock (block, midi);
        mostVoices = std::max (mostVoices, rig.processor.readStatus().activeVoiceCount);
        allocations += counter.allocations();
    }
    done.store (true);
    swapper.join();

    EXPECT_EQ (allocations, 0u);
    // The pile of 1 s clips must reach 16 voices at once and no more.
    EXPECT_EQ (mostVoices, 16);
    EXPECT_TRUE (rig.processor.readStatus().guardTripped);
}

TEST (Playback, ABusySampleSetGivesASilentBlockAndKeepsTheHits)
{
    PlaybackRig rig (evenly (2, 0.2, 0.1), 0.5);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    rig.processor.processBlock (block, midi); // takes the flush that prepareToPlay asked for
    for (size_t row = 1; row < rig.replay.rowCount(); ++row)
        rig.replay.feed (row);
    // Feeding every remaining row at once leaves both taps as pending hits, with no block
    // processed in between.
    ASSERT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 2u);

    {
        const juce::SpinLock::ScopedLockType busy (SensorMidiProcessorTestAccess::sampleSetLock (rig.processor));
        // While someone else holds the sample-set lock, processBlock yields silence, even over a
        // nonzero input sample, and keeps both hits for later.
        block.setSample (0, 10, 1.0f);
        rig.processor.processBlock (block, midi);
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
        EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 2u);
    }

    // Once the lock is free, the next block plays both held hits.
    rig.processor.processBlock (block, midi);
    EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 0u);
    EXPECT_EQ (rig.processor.readStatus().voicesStarted, 2);
    EXPECT_GT (block.getMagnitude (0, 512), 0.0f);
}

TEST (Playback, AMidBlockTripKeepsTheTrippingVoiceAndDropsTheOnesAfterIt)
{
    // 2048-frame blocks (42.7 ms): taps 60 and 61 land in one block, 20 ms apart.
    constexpr double block = 2048.0 / 48000.0;
    // Tap 60 falls 2 ms into the block that starts at frame 40 × 2048, and tap 61 lands 20 ms
    // later in the same block. The 59 taps before it are 25 ms apart, and the last of them comes
    // 25 ms before tap 60.
    const double sixtieth = 40 * block + 0.002;
    auto taps = evenly (59, sixtieth - 59 * 0.025, 0.025);
    taps.push_back (sixtieth);
    taps.push_back (sixtieth + 0.02);

    PlaybackRig rig (taps, sixtieth + 0.5);
    auto pack = packOf ({ clip ("blip", 240, 0.3f) });
    rig.processor.installPack (pack, {}, -1);
    rig.processor.setCooldownMs (0);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 2048);
    const auto audio = StreamRender (rig.replay, { 48000.0, 2048, 10.0 }).renderAll (1);

    // Both voices in the tripping block start, 61 in all, but only the 60th is heard. The one
    // after it is dropped, and nothing is left sounding at the end.
    EXPECT_TRUE (rig.processor.readStatus().guardTripped);
    EXPECT_EQ (rig.processor.readStatus().voicesStarted, 61);
    EXPECT_EQ (onsetFrames (audio).size(), 60u);
    EXPECT_EQ (rig.processor.readStatus().activeVoiceCount, 0);
}

TEST (Playback, StopDiscardsHitsNotYetPlayedAndLeavesPowerOn)
{
    PlaybackRig rig (evenly (2, 0.2, 0.1), 0.5);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    rig.processor.processBlock (block, midi);
    for (size_t row = 1; row < rig.replay.rowCount(); ++row)
        rig.replay.feed (row);
    ASSERT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 2u);

    // Stop discards both hits before they play but, unlike a guard trip, leaves Power on.
    rig.processor.stopAllVoices();
    rig.processor.processBlock (block, midi);
    EXPECT_TRUE (rig.processor.readStatus().powerOn);
    EXPECT_EQ (rig.processor.readStatus().voicesStarted, 0);
    EXPECT_EQ (SensorMidiProcessorTestAccess::pendingHits (rig.processor).size(), 0u);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
}

//==============================================================================
// The hits' MIDI notes

namespace
{
// The note-ons, or with ons false the note-offs, in the buffer's order.
std::vector<juce::MidiMessageMetadata> notesIn (const juce::MidiBuffer& midi, bool ons = true)
{
    std::vector<juce::MidiMessageMetadata> found;
    for (const auto event : midi)
        if (ons ? event.getMessage().isNoteOn() : event.getMessage().isNoteOff())
            found.push_back (event);
    return found;
}

// Remembers the curve level of every hit that fires.
struct LevelLog final : HitObserver
{
    // hitFired runs for every detected hit, even one that Power or a cooldown keeps silent, as the
    // test below counts.
    void hitFired (const FiredHit& hit) noexcept override { levels.push_back (hit.level); }
    std::vector<double> levels;
};
} // namespace

TEST (PlaybackMidi, EveryVoiceSendsItsNoteWhereItStartsWithTheCurvesVelocity)
{
    struct Case
    {
        const char* what;
        VelocityCurve curve;
        int velocity; // 0: the hit's own level × 127
    };
    // A one-point curve fixes the velocity: 0.25 × 127 = 31.75 gives 32, 1 gives 127, and 0.002 ×
    // 127 ≈ 0.25 still gives 1 rather than 0. With the straight curve, the velocity must match
    // midiVelocityFor of the logged level.
    const Case cases[] = {
        { "level 0.25", { { { 0.0, 0.25 } }, {} }, 32 },
        { "level 1", { { { 0.0, 1.0 } }, {} }, 127 },
        { "level near 0", { { { 0.0, 0.002 } }, {} }, 1 },
        { "the straight curve", VelocityCurve::identity(), 0 },
    };
    for (const auto& c : cases)
    {
        PlaybackRig rig (evenly (4, 0.3, 0.25), 1.5);
        auto pack = packOf ({ clip ("tick", 480, 0.5f) });
        rig.processor.installPack (pack, {}, -1);
        rig.processor.setCurve (c.curve);
        LevelLog log;
        rig.processor.setHitObserver (&log);
        rig.replay.feed (0);
        rig.processor.prepareToPlay (48000.0, 512);
        StreamRender render (rig.replay, {});
        const auto audio = render.renderAll (1);
        // Detaches the observer before log is destroyed at the end of the iteration.
        rig.processor.setHitObserver (nullptr);

        const auto ons = notesIn (render.midi());
        const auto offs = notesIn (render.midi(), false);
        const auto onsets = onsetFrames (audio);
        ASSERT_EQ (ons.size(), onsets.size()) << c.what;
        ASSERT_EQ (offs.size(), onsets.size()) << c.what;
        ASSERT_EQ (log.levels.size(), onsets.size()) << c.what;
        for (size_t i = 0; i < ons.size(); ++i)
        {
            const auto on = ons[i].getMessage();
            // Each note-on sits on its voice's onset frame, using the default channel 10 and note
            // 38.
            EXPECT_EQ (ons[i].samplePosition, onsets[i]) << c.what << " " << i;
            EXPECT_EQ (on.getVelocity(), c.velocity != 0 ? c.velocity : midiVelocityFor (log.levels[i])) << c.what << " " << i;
            EXPECT_EQ (on.getChannel(), 10) << c.what;
            EXPECT_EQ (on.getNoteNumber(), 38) << c.what;
            EXPECT_EQ (offs[i].samplePosition, onsets[i] + 1440) << c.what << " " << i; // 30 ms
        }
    }
}

TEST (PlaybackMidi, WhatHoldsASoundBackHoldsItsNoteBack)
{
    struct Case
    {
        const char* what;
        std::vector<double> taps;
        bool powerOn;
        int cooldownMs;
        int notes;
    };
    // Power off and a cooldown hold back the note as well as the sound. The observer still logs
    // every tap, while only the taps that get through start a voice and send a note-on.
    const Case cases[] = {
        { "Power off", evenly (3, 0.3, 0.3), false, 25, 0 },
        { "a tap 120 ms after another, within a 150 ms cooldown", evenly (2, 0.3, 0.12), true, 150, 1 },
    };
    for (const auto& c : cases)
    {
        PlaybackRig rig (c.taps, 1.2);
        rig.processor.setCooldownMs (c.cooldownMs);
        LevelLog fired;
        rig.processor.setHitObserver (&fired);
        rig.replay.feed (0);
        rig.processor.prepareToPlay (48000.0, 512);
        // Power is set after prepareToPlay, so the case's value is the one that holds during the
        // render.
        rig.processor.setPower (c.powerOn);
        StreamRender render (rig.replay, {});
        render.renderAll (1);
        rig.processor.setHitObserver (nullptr);

        EXPECT_EQ (fired.levels.size(), c.taps.size()) << c.what;
        EXPECT_EQ (static_cast<int> (notesIn (render.midi()).size()), c.notes) << c.what;
        EXPECT_EQ (rig.processor.readStatus().voicesStarted, c.notes) << c.what;
    }
}

TEST (PlaybackMidi, ABusySampleSetHoldsTheNotesForTheNextBlock)
{
    PlaybackRig rig (evenly (1, 0.2, 0.1), 0.5);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    rig.processor.processBlock (block, midi);
    for (size_t row = 1; row < rig.replay.rowCount(); ++row)
        rig.replay.feed (row);

    {
        const juce::SpinLock::ScopedLockType busy (SensorMidiProcessorTestAccess::sampleSetLock (rig.processor));
        // With the lock held, the block sends no MIDI; the held note goes out in the next block.
        rig.processor.processBlock (block, midi);
        EXPECT_TRUE (midi.isEmpty());
    }
    rig.processor.processBlock (block, midi);
    EXPECT_EQ (notesIn (midi).size(), 1u);
}

TEST (PlaybackMidi, StopSendsAllNotesOffOnTheChannel)
{
    PlaybackRig rig (evenly (1, 0.2, 0.1), 0.5);
    ASSERT_TRUE (rig.processor.setMidiChannel (3));
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    rig.processor.processBlock (block, midi); // takes the flush that prepareToPlay asked for
    for (size_t row = 1; row < rig.replay.rowCount(); ++row)
        rig.replay.feed (row);
    rig.processor.processBlock (block, midi);
    ASSERT_EQ (notesIn (midi).size(), 1u);

    // After Stop, the block carries exactly one event: All Notes Off at frame 0 on the chosen
    // channel, with no separate note-off for the voice it silenced.
    rig.processor.stopAllVoices();
    rig.processor.processBlock (block, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto event = *midi.begin();
    EXPECT_EQ (event.samplePosition, 0);
    EXPECT_TRUE (event.getMessage().isAllNotesOff());
    EXPECT_EQ (event.getMessage().getChannel(), 3);
}

TEST (PlaybackMidi, NoteAndChannelRefuseValuesOutsideMidi)
{
    ManualEngineClock clock;
    SensorMidiProcessor processor (clock);
    // Notes outside 0–127 and channels outside 1–16 are refused, leaving the defaults of note 38
    // on channel 10. The edge values 0 and 16 are accepted.
    for (int note : { -1, 128 })
        EXPECT_FALSE (processor.setMidiNote (note)) << note;
    for (int channel : { 0, 17 })
        EXPECT_FALSE (processor.setMidiChannel (channel)) << channel;
    EXPECT_EQ (processor.getMidiNoteSettings().note, 38);
    EXPECT_EQ (processor.getMidiNoteSettings().channel, 10);

    EXPECT_TRUE (processor.setMidiNote (0));
    EXPECT_TRUE (processor.setMidiChannel (16));
    EXPECT_EQ (processor.getMidiNoteSettings().note, 0);
    EXPECT_EQ (processor.getMidiNoteSettings().channel, 16);
}

TEST (PlaybackMidi, ATripDropsTheNotesOfTheVoicesItDrops)
{
    // As in the mid-block trip above: tap 61 lands in the tripping block after tap 60.
    constexpr double block = 2048.0 / 48000.0;
    const double sixtieth = 40 * block + 0.002;
    auto taps = evenly (59, sixtieth - 59 * 0.025, 0.025);
    taps.push_back (sixtieth);
    taps.push_back (sixtieth + 0.02);

    PlaybackRig rig (taps, sixtieth + 0.5);
    auto pack = packOf ({ clip ("blip", 240, 0.3f) });
    rig.processor.installPack (pack, {}, -1);
    rig.processor.setCooldownMs (0);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (48000.0, 2048);
    StreamRender render (rig.replay, { 48000.0, 2048, 10.0 });
    const auto audio = render.renderAll (1);

    ASSERT_TRUE (rig.processor.readStatus().guardTripped);
    const auto ons = notesIn (render.midi());
    const auto onsets = onsetFrames (audio);
    ASSERT_EQ (ons.size(), onsets.size());
    // Notes match onsets one for one, and the last note-on belongs to the 60th voice, so the
    // dropped 61st sent none.
    EXPECT_EQ (ons.back().samplePosition, onsets.back());
}

TEST (PlaybackMidi, ProcessingABlockWithNotesAllocatesNothing)
{
    // Taps every 25 ms with Overlap at 44.1 kHz: notes start and end within blocks and across them.
    PlaybackRig rig (evenly (30, 0.2, 0.025), 1.2);
    rig.processor.setCooldownMs (0);
    rig.processor.setChoke (false);
    rig.replay.feed (0);
    rig.processor.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi; // the host's buffer, as the standalone player keeps one
    size_t row = 1;
    size_t allocations = 0;
    bool sentNotes = false;
    for (int b = 0; b < 200; ++b)
    {
        {
            const test::AllocationCounter counter;
            const auto blockEndNs = ReplayRig::originNs + static_cast<std::uint64_t> ((b + 1) * 256 * 1e9 / 44100.0);
            for (; row < rig.replay.rowCount() && rig.replay.arrivalNs (row) <= blockEndNs; ++row)
                rig.replay.feed (row);
            rig.clock.setNs (blockEndNs);
            rig.processor.processBlock (block, midi);
            allocations += counter.allocations();
        }
        sentNotes = sentNotes || ! notesIn (midi).empty();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (sentNotes);
}

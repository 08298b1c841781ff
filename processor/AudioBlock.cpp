/*
 * Renders one audio block. render first times the block on the engine clock and answers any flush
 * or stop request. It then turns queued hits into voices at sample offsets, keeps a copy of the
 * voices, renders them, and applies the gain ramp and soft clipping. Finally it hands the block to
 * the output guard. When the guard trips, the block is rendered again from that copy, keeping only
 * the voices heard up to the trip. stoppedThisBlock and droppedThisBlock carry from render to
 * writeNotes, which passes each to the notes once and then clears it.
 */
#include "processor/AudioBlock.h"

#include <algorithm>
#include <utility>

namespace bopwell
{

namespace
{
    // Both the normal render and the replay after a trip finish through here, so a replayed block
    // gets the same gain ramp and clipping as the first pass. Gain comes first, so the clipper
    // acts on the scaled signal.
    void finish (juce::AudioBuffer<float>& buffer, const GainRamp& gain) noexcept
    {
        applyGain (buffer, gain);
        softClip (buffer);
    }

    // Clears onsetPending for each voice whose bit is set, so heard = 0b101 clears voices 0 and 2.
    // Bits at or above voiceCount are ignored.
    void markHeard (VoiceEngine::Voices& voices, std::uint16_t heard) noexcept
    {
        for (int i = 0; i < VoiceEngine::voiceCount; ++i)
            if ((heard & (1u << i)) != 0)
                voices[static_cast<size_t> (i)].onsetPending = false;
    }
} // namespace

AudioBlock::AudioBlock (EngineClock& engineClock, ProcessorState& sharedState, HitQueue& hits) noexcept :
    clock (engineClock), shared (sharedState), hitQueue (hits)
{
}

bool AudioBlock::prepare (double sampleRate) noexcept
{
    // Also sets flushHitsRequest, so the first render after a prepare discards hits that were
    // queued before it.
    shared.sampleRate.store (sampleRate);
    voiceEngine.prepare (sampleRate);
    notes.prepare (sampleRate);
    stoppedThisBlock = false;
    droppedThisBlock = 0;
    shared.activeVoiceCount.store (0);
    shared.flushHitsRequest.store (true);
    // exchange returns the old flag, so this is true only on the first call, while prepared is
    // still false.
    return ! std::exchange (prepared, true);
}

void AudioBlock::resetPlayback() noexcept
{
    voiceEngine.resetVoices();
    voiceEngine.shuffle.reset();
}

void AudioBlock::render (juce::AudioBuffer<float>& buffer, const SampleSet::AudioAccess& sampleSet, bool choke) noexcept
{
    const auto timing = timeBlock (buffer.getNumSamples());
    outputGuard.followPowerSerial (shared.powerSerial.load());

    // exchange consumes each request, so exactly one block acts on it.
    if (shared.flushHitsRequest.exchange (false))
        hitQueue.discardAll();
    stoppedThisBlock = shared.stopAllRequest.exchange (false);
    if (stoppedThisBlock)
        voiceEngine.fadeOutActiveVoices (0);

    startQueuedHits (buffer, sampleSet, timing, choke);

    const auto& samples = sampleSet.samples();
    // A copy taken after the new voices start and before rendering. The guard compares against it,
    // and the replay restores from it.
    const auto atBlockStart = voiceEngine.voices();
    voiceEngine.render (buffer, samples);
    // The ramp is taken once per block and reused by the replay, so a second take cannot advance
    // it twice.
    const auto gain = voiceEngine.takeGainRamp (shared.masterGain.load(), buffer.getNumSamples());
    finish (buffer, gain);
    droppedThisBlock = guardOutput (buffer, samples, atBlockStart, gain, timing);

    shared.activeVoiceCount.store (voiceEngine.activeCount());
}

void AudioBlock::writeNotes (juce::MidiBuffer& midi, int numSamples, MidiNoteSettings settings) noexcept
{
    notes.write (midi, numSamples, settings, std::exchange (stoppedThisBlock, false),
                 std::exchange (droppedThisBlock, std::uint16_t { 0 }));
}

// The block is called when its last frame is due to leave, so it started one block earlier.
AudioBlock::Timing AudioBlock::timeBlock (int numSamples) const noexcept
{
    // Example: at 48000 Hz nsPerSample is about 20833.3, and 480 samples give blockNs =
    // 10,000,000, so the block started 10 ms before now. An unknown rate of 0 makes the start now.
    // A clock earlier than blockNs clamps the start to 0.
    const auto nowNs = clock.nowNs();
    const double rate = voiceEngine.sampleRate();
    const double nsPerSample = rate > 0.0 ? 1e9 / rate : 0.0;
    const auto blockNs = static_cast<std::uint64_t> (nsPerSample * numSamples);
    return { nowNs > blockNs ? nowNs - blockNs : 0, nsPerSample };
}

void AudioBlock::startQueuedHits (const juce::AudioBuffer<float>& buffer, const SampleSet::AudioAccess& sampleSet, const Timing& timing,
                                  bool choke) noexcept
{
    const auto generation = shared.playbackGeneration.load();
    const bool powered = shared.powerOn.load();
    const int numSamples = buffer.getNumSamples();
    const bool stereo = buffer.getNumChannels() >= 2;
    const auto& samples = sampleSet.samples();
    const float panSpread = sampleSet.panSpread();

    hitQueue.drain (
        [&] (const HitRecord& hit)
        {
            // Hits from an older playbackGeneration, or any hit while Power is off, are consumed
            // by the drain without sounding.
            if (hit.generation != generation || ! powered)
                return;

            // Example: with startNs 1,000,000, onset 1,500,000 and 20833.3 ns per sample, the
            // offset is 24. Onsets at or before the block start play at 0. The result is clamped
            // to the last frame, and max(numSamples, 1) keeps the range valid for an empty buffer.
            int offset = 0;
            if (timing.nsPerSample > 0.0 && hit.onsetNs > timing.startNs)
                offset = std::clamp (static_cast<int> (static_cast<double> (hit.onsetNs - timing.startNs) / timing.nsPerSample), 0,
                                     std::max (numSamples, 1) - 1);

            const int pick = voiceEngine.shuffle.pick (static_cast<int> (samples.size()), voiceEngine.random);
            // A pick outside the sample list, or a sample with no audio, drops the hit without
            // starting a voice.
            if (pick < 0 || pick >= static_cast<int> (samples.size()) || samples[static_cast<size_t> (pick)].audio.getNumSamples() < 1)
                return;

            // Choking fades the playing voices at the new hit's offset before the new voice
            // exists, so the new voice is not faded.
            if (choke)
                voiceEngine.fadeOutActiveVoices (offset);

            auto& voice = voiceEngine.startVoice (pick, offset);
            if (stereo && panSpread > 0.0f)
                spreadPan (voice, panSpread, voiceEngine.random);
            shared.voicesStarted.fetch_add (1);
            // The voice's index comes from its position in the voice array.
            notes.noteStarted (offset, static_cast<int> (&voice - voiceEngine.voices().data()), hit.level);
        });
}

std::uint16_t AudioBlock::guardOutput (juce::AudioBuffer<float>& buffer, const VoiceEngine::Samples& samples,
                                       const VoiceEngine::Voices& atBlockStart, const GainRamp& gain, const Timing& timing) noexcept
{
    const auto onsets = OutputGuard::findOnsets (voiceEngine, atBlockStart, samples, buffer, gain);
    if (onsets.count == 0)
        return 0;

    const int tripAt = outputGuard.log (onsets, timing.startNs, timing.nsPerSample, shared.powerSerial.load());
    // tripAt is the index of the tripping onset event, and -1 means no trip. Example: with three
    // events and a trip at 1, events 0 and 1 count as heard.
    const int logged = tripAt < 0 ? onsets.count : tripAt + 1;

    std::uint16_t heard = 0;
    for (int e = 0; e < logged; ++e)
        heard |= onsets.events[static_cast<size_t> (e)].voices;

    // Without a trip, every voice heard this block stops being pending and nothing is dropped.
    if (tripAt < 0)
    {
        markHeard (voiceEngine.voices(), heard);
        return 0;
    }

    // guardSequence is odd while the trip is under way, so a power-on racing it can tell.
    shared.guardSequence.fetch_add (1);
    shared.guardTripped.store (true);
    shared.powerOn.store (false);
    shared.guardSequence.fetch_add (1);

    replayUpToTrip (buffer, samples, atBlockStart, heard, gain);

    // The dropped voices are those pending at block start that the replay did not let sound.
    std::uint16_t dropped = 0;
    for (int i = 0; i < VoiceEngine::voiceCount; ++i)
        if (atBlockStart[static_cast<size_t> (i)].onsetPending && (heard & (1u << i)) == 0)
            dropped = static_cast<std::uint16_t> (dropped | (1u << i));
    return dropped;
}

// Plays the block again as it would have sounded had the guard stopped at the tripping onset: the
// voices heard so far stay, the ones that would have followed are dropped.
void AudioBlock::replayUpToTrip (juce::AudioBuffer<float>& buffer, const VoiceEngine::Samples& samples, const VoiceEngine::Voices& atBlockStart,
                                 std::uint16_t heard, const GainRamp& gain) noexcept
{
    auto& voices = voiceEngine.voices();
    // Restores the pre-render voices, so the replay starts from the same state as the first pass.
    voices = atBlockStart;
    markHeard (voices, heard);
    buffer.clear();
    voiceEngine.render (buffer, samples,
                        [&atBlockStart, &voices] (int i)
                        { return ! atBlockStart[static_cast<size_t> (i)].onsetPending || ! voices[static_cast<size_t> (i)].onsetPending; });
    finish (buffer, gain);

    // Voices still pending are emptied, so their onsets never sound in a later block.
    for (auto& voice : voices)
        if (voice.onsetPending)
            voice = Voice {};
}

} // namespace bopwell

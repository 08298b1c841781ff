#pragma once

#include "packs/PackLoadProgress.h"
#include "packs/SamplePack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <mutex>

struct SensorMidiProcessorTestAccess;

namespace bopwell::samplepack
{

// Decodes packs, built-in and custom, one at a time, and runs custom loads in the background on a
// pool of their own: the busy flag, the cancel request, the progress and the published outcome of
// the load under way. What a finished load is installed into is the owner's business, told through
// the two functions it hands in.
class CustomPackLoader
{
public:
    // Runs on the loader's thread: loads the path and installs the pack, or says why not.
    using LoadAndInstall = std::function<PackLoadResult (const juce::String& path, Data& pack)>;
    // Runs on the loader's thread after a successful load has been published.
    using Installed = std::function<void()>;

    CustomPackLoader (LoadAndInstall loadAndInstall, Installed installed);
    // Cancels a load under way and waits for it.
    ~CustomPackLoader();

    // Starts a background load; false (with the refusal published) when one is already running or
    // the job could not be created.
    bool start (const juce::String& path);
    void requestCancel() noexcept;
    // Cancels a load under way and waits for it to end; for owners going away.
    void cancelAndWait();
    bool isCancelRequested() const noexcept { return cancelRequested.load(); }
    // A load that is not running forgets an old cancel, so a synchronous load can proceed.
    void forgetCancelWhenIdle() noexcept;

    bool isBusy() const noexcept { return busy.load(); }
    double progress() const noexcept { return progressValue.load(); }
    // Moves with every published outcome.
    int statusGeneration() const noexcept { return generation.load(); }
    PackLoadResult status() const;

    // Synchronous decodes, serialised with each other and with the background load's.
    PackLoadResult prepare (const juce::File& source, Data& pack);
    PackLoadResult importFiles (const juce::Array<juce::File>& files, const juce::String& label, Data& pack);
    bool decodeBuiltIn (int index, Data& pack);

private:
    class Job;
    void run (const juce::String& path);
    void publish (const PackLoadResult& result);
    PackLoadProgress progressReporter();

    LoadAndInstall loadAndInstall;
    Installed installed;

    std::mutex decodeMutex;
    juce::AudioFormatManager formats;

    std::atomic<bool> busy { false };
    std::atomic<bool> cancelRequested { false };
    std::atomic<double> progressValue { 0.0 };
    mutable std::mutex statusMutex;
    PackLoadResult lastStatus;
    std::atomic<int> generation { 0 };
    juce::ThreadPool pool;

    // Tests stand in for a load under way.
    friend struct ::SensorMidiProcessorTestAccess;
};

} // namespace bopwell::samplepack

/*
 * Runs one custom pack load at a time on a pool owned by the loader, and serialises every decode
 * it offers behind one mutex. start claims the busy flag, resets the cancel flag and the progress,
 * and queues a Job whose runJob calls run. run hands the path to the owner's loadAndInstall,
 * publishes the outcome, calls installed on success and only then clears busy. publish stores the
 * outcome under statusMutex before it bumps generation, so a poller that sees the generation move
 * finds that outcome or a later one.
 */
#include "packs/CustomPackLoader.h"

#include "packs/BuiltInPacks.h"
#include "packs/PackContainerReader.h"
#include "packs/SourceImport.h"
#include "packs/SourceScan.h"

namespace bopwell::samplepack
{

// One custom pack load on the loader's pool; the pool deletes it when it returns.
class CustomPackLoader::Job final : public juce::ThreadPoolJob
{
public:
    Job (CustomPackLoader& owner, juce::String pathToLoad) :
        juce::ThreadPoolJob ("Bopwell sample pack loader"), loader (owner), path (std::move (pathToLoad))
    {
    }

    // One call per job: the job reports itself finished after a single run, and the pool then
    // deletes it.
    JobStatus runJob() override
    {
        loader.run (path);
        return jobHasFinished;
    }

private:
    CustomPackLoader& loader;
    juce::String path;
};

CustomPackLoader::CustomPackLoader (LoadAndInstall load, Installed onInstalled) :
    loadAndInstall (std::move (load)), installed (std::move (onInstalled))
{
    // Every decode below, background or synchronous, reads through this one set of formats.
    formats.registerBasicFormats();
}

CustomPackLoader::~CustomPackLoader() { cancelAndWait(); }

void CustomPackLoader::cancelAndWait()
{
    // The flag goes up before the wait so that a running load, polling it through its progress
    // reporter, stops early; -1 waits with no time limit.
    cancelRequested.store (true);
    pool.removeAllJobs (true, -1);
}

bool CustomPackLoader::start (const juce::String& path)
{
    // The compare-exchange succeeds only while busy is false, so of two starts racing, only one
    // queues a job.
    bool idle = false;
    if (! busy.compare_exchange_strong (idle, true))
    {
        publish ({ false, packLoadAlreadyRunning, "Another sample pack is already loading.", 0 });
        return false;
    }

    // These resets come only after the flag has been won, so a refused start never clears a
    // running load's cancel or progress.
    cancelRequested.store (false);
    progressValue.store (0.0);
    try
    {
        pool.addJob (new Job (*this, path), true);
    }
    catch (const std::bad_alloc&)
    {
        // Releasing busy lets a later start try again.
        busy.store (false);
        publish ({ false, packLoadOutOfMemory, "Bopwell could not start the sample loader.", 0 });
        return false;
    }
    return true;
}

void CustomPackLoader::requestCancel() noexcept
{
    // While idle the request is dropped, so it cannot cancel the next load before it begins.
    if (busy.load())
        cancelRequested.store (true);
}

void CustomPackLoader::forgetCancelWhenIdle() noexcept
{
    if (! busy.load())
        cancelRequested.store (false);
}

void CustomPackLoader::run (const juce::String& path)
{
    Data pack;
    const auto result = loadAndInstall (path, pack);

    publish (result);
    if (result.ok)
    {
        // busy is cleared only after installed returns, so a new start cannot begin while the pack
        // is still being installed; a failed load leaves the progress where it stopped.
        installed();
        progressValue.store (1.0);
    }
    busy.store (false);
}

void CustomPackLoader::publish (const PackLoadResult& result)
{
    {
        const std::lock_guard lock (statusMutex);
        lastStatus = result;
    }
    generation.fetch_add (1);
}

PackLoadResult CustomPackLoader::status() const
{
    const std::lock_guard lock (statusMutex);
    return lastStatus;
}

PackLoadProgress CustomPackLoader::progressReporter()
{
    // A total below 1 reports 0 instead of dividing by zero; done 3 of total 4 reports 0.75.
    return PackLoadProgress (cancelRequested,
                             [this] (int done, int total) { progressValue.store (total < 1 ? 0.0 : static_cast<double> (done) / total); });
}

PackLoadResult CustomPackLoader::prepare (const juce::File& source, Data& pack)
{
    // Held for the whole decode, so the synchronous decodes never share formats with each other.
    const std::lock_guard lock (decodeMutex);
    const auto progress = progressReporter();

    // Order matters: a folder named x.bopwellpack is imported as a folder, since the directory
    // test runs before the extension test.
    if (source.getFullPathName().isNotEmpty() && source.isDirectory())
        return importFolder (source, formats, progress, pack);
    if (source.getFileExtension().equalsIgnoreCase (".bopwellpack"))
        return readPackContainer (source, progress, pack);
    if (isSupportedAudioFile (source))
        return importFile (source, formats, progress, pack);
    return { false, packLoadUnsupportedPath, "Choose one supported audio sample, folder, or .bopwellpack file.", 0 };
}

PackLoadResult CustomPackLoader::importFiles (const juce::Array<juce::File>& files, const juce::String& label, Data& pack)
{
    const std::lock_guard lock (decodeMutex);
    return importFileList (files, label, formats, progressReporter(), pack);
}

bool CustomPackLoader::decodeBuiltIn (int index, Data& pack)
{
    const std::lock_guard lock (decodeMutex);
    return decodeBuiltInPack (index, formats, pack);
}

} // namespace bopwell::samplepack

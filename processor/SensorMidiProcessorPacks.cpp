// The processor's packs: built-in choices, installing and clearing the sample set, and the custom
// loads that the loader runs in the background.

#include "processor/SensorMidiProcessor.h"

#include "packs/BuiltInPackTable.h"

using namespace bopwell;

bool SensorMidiProcessor::loadBuiltInPack (int index)
{
    if (index < 0 || index >= samplepack::builtInPackCount)
        return false;

    samplepack::Data pack;
    if (! packLoader.decodeBuiltIn (index, pack))
        return false;
    installPack (pack, pack.name, index);
    return true;
}

bool SensorMidiProcessor::chooseBuiltInPack (int index)
{
    {
        const std::lock_guard sessionGuard (session.lock());
        if (session.isRunning() || packLoader.isBusy())
            return false;
        const std::lock_guard lock (profileLock);
        if (! loadBuiltInPack (index))
            return false;
    }
    // A warning about a pack that could not be restored is out of date once the user picks another.
    // Its lock is taken before the session's and the profile's, so only once they are let go.
    restore.clearMessage();
    shared.stateRevision.fetch_add (1);
    return true;
}

void SensorMidiProcessor::installPack (samplepack::Data& data, const juce::String& label, int index)
{
    sampleSet.install (data, label, index, [this] { audioBlock.resetPlayback(); });
    shared.playbackGeneration.fetch_add (1);
}

void SensorMidiProcessor::clearPack (const juce::String& label, const juce::StringArray& paths)
{
    sampleSet.clear (label, paths, [this] { audioBlock.resetPlayback(); });
    shared.playbackGeneration.fetch_add (1);
}

PackLoadResult SensorMidiProcessor::prepareCustomPack (const juce::File& source, samplepack::Data& pack)
{
    return packLoader.prepare (source, pack);
}

PackLoadResult SensorMidiProcessor::loadSamplesInternal (const juce::Array<juce::File>& files, const juce::String& label)
{
    samplepack::Data pack;
    auto result = packLoader.importFiles (files, label, pack);
    if (result.ok)
        installPack (pack, label, -1);
    return result;
}

// Runs on the loader's thread.
PackLoadResult SensorMidiProcessor::loadAndInstallCustomPack (const juce::String& path, samplepack::Data& pack)
{
    if (session.isRunning())
        return { false, packLoadBlockedBySession, "Sample changes are blocked while recording.", 0 };

    auto result = prepareCustomPack (juce::File (path), pack);
    if (! result.ok)
        return result;
    // A cancel that came after the last progress report still wins.
    if (packLoader.isCancelRequested())
        return { false, packLoadCancelled, "Sample pack loading was cancelled.", 0 };

    const std::lock_guard sessionGuard (session.lock());
    if (session.isRunning())
        return { false, packLoadBlockedBySession, "Sample loading finished, but a recording session started. The previous pack was kept.",
                 0 };
    const std::lock_guard lock (profileLock);
    installPack (pack, pack.name, -1);
    return result;
}

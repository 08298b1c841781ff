/*
 * Drives the sample-pack drop box: the user's files, built-in pack choice or cancel go to the
 * processor, and each status tick brings back the pack label, load progress, enabling and the
 * outcome of the last load. Three counters, seeded in the constructor, ensure the label is redrawn
 * and a load result is reported only once per change. Results reach the user through
 * transientStatus and, when they carry a message, a high-priority announcement.
 */
#include "ui/panels/PackPanel.h"

#include "packs/BuiltInPackTable.h"
#include "packs/BuiltInPacks.h"
#include "ui/ControlHelp.h"
#include "ui/StatusRules.h"
#include "ui/TabStops.h"

namespace bopwellui
{

namespace
{
    // Made once: the status loop hands one of them to the box every tick.
    const juce::String chooseDescription =
        "Choose a built-in pack, load one audio sample or a custom pack, or drop one audio sample, sample folder, or Bopwell pack";
    const juce::String loadingDescription = "Sample pack loading; press Return or Space to cancel";
} // namespace

PackPanel::PackPanel (EditorServices& servicesToUse) : services (servicesToUse)
{
    describeControl (dropBox, "samplePackControl", {}, chooseDescription);
    setControlHelp (dropBox, ControlHelp::samplePack);
    setTabStop (dropBox, TabStop::samplePack);
    dropBox.setPackNames (bopwell::samplepack::getBuiltInPackDisplayNames());
    dropBox.onFilesChosen = [this] (const SampleDropBox::Files& files) { filesChosen (files); };
    dropBox.onPackChosen = [this] (int index) { builtInPackChosen (index); };
    dropBox.onCancelLoad = [this] { cancelLoad(); };
    addControls (*this, { &dropBox });
    dropBox.setVisible (true);

    const auto status = services.processor.readStatus();
    lastSampleSetRevision = status.sampleSetRevision;
    lastStateRevision = status.stateRevision;
    lastPackResultGeneration = status.packResultGeneration;
    showPack (services.processor.readTexts());
}

std::vector<EditorPanel::Placement> PackPanel::layout() { return { { &dropBox, { 172, 349, 196, 37 } } }; }

void PackPanel::show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double)
{
    // Either a new sample set or a changed processor state can change the pack shown, so both
    // revisions are watched.
    if (status.sampleSetRevision != lastSampleSetRevision || status.stateRevision != lastStateRevision)
    {
        lastSampleSetRevision = status.sampleSetRevision;
        lastStateRevision = status.stateRevision;
        showPack (texts);
    }
    // Progress is clamped before it reaches the box, so a reported 1.2 shows as full and -0.1 as
    // empty.
    dropBox.setLoading (status.packLoadBusy, std::clamp (status.packLoadProgress, 0.0, 1.0));
    showPackResult (status, texts);
    dropBox.setEnabled (controlEnabling (status, false).dropBox);
    dropBox.setDescription (status.packLoadBusy ? loadingDescription : chooseDescription);
}

void PackPanel::showPack (const bopwell::ProcessorTexts& texts)
{
    dropBox.setTitle ("Sample Pack: " + texts.packLabel);
    // Any index outside 0 to builtInPackCount - 1 is passed on as -1.
    dropBox.setPack (texts.packLabel,
                     texts.builtInPack >= 0 && texts.builtInPack < bopwell::samplepack::builtInPackCount ? texts.builtInPack : -1);
}

void PackPanel::showPackResult (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts)
{
    // Each result is handled once: a tick with the same generation does nothing here.
    if (status.packResultGeneration == lastPackResultGeneration)
        return;
    lastPackResultGeneration = status.packResultGeneration;
    const auto& result = texts.packResult;
    // A successful load clears any earlier error and refreshes the label; a failure leaves its
    // message on the status line.
    if (result.ok)
    {
        services.transientStatus.clear();
        showPack (texts);
    }
    else
    {
        services.transientStatus.set (result.message);
    }
    if (result.message.isNotEmpty())
        services.announce (result.message, AnnouncementPriority::high);
}

void PackPanel::filesChosen (const SampleDropBox::Files& files)
{
    // Zero files, or more than one, are rejected before anything reaches the processor.
    if (files.size() != 1)
    {
        services.transientStatus.set ("Choose exactly one audio sample, sample folder, or .bopwellpack file.");
        return;
    }
    // A true return means a load is under way; its outcome is reported by showPackResult on a
    // later tick once packResultGeneration moves.
    if (services.processor.startCustomPackLoad (files.getFirst().getFullPathName()))
    {
        services.transientStatus.set ("Loading sample pack...");
        return;
    }
    // When the load could not start, the label is redrawn from the processor and the processor's
    // pack result message is shown instead.
    showCurrentPack();
    services.transientStatus.set (services.processor.readTexts().packResult.message);
}

void PackPanel::builtInPackChosen (int index)
{
    // The status line is cleared only on success, but the label is redrawn either way so the box
    // matches the processor's current pack.
    if (services.processor.chooseBuiltInPack (index))
        services.transientStatus.clear();
    showCurrentPack();
}

void PackPanel::cancelLoad()
{
    // Cancel does nothing while no load is running, so the status line keeps whatever it showed.
    if (! services.processor.readStatus().packLoadBusy)
        return;
    services.processor.requestPackLoadCancel();
    services.transientStatus.set ("Cancelling sample pack load...");
}

void PackPanel::showCurrentPack() { showPack (services.processor.readTexts()); }

} // namespace bopwellui

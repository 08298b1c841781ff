// The editor's side of the drop box: built-in packs chosen from its menu, custom packs dropped on
// it or picked in its chooser, and a load under way cancelled by pressing it.
#include "ui/SensorMidiEditor.h"

#include "packs/BuiltInPacks.h"

void SensorMidiEditor::attachPackHandlers()
{
    dropBox.setPackNames (bopwell::samplepack::getBuiltInPackDisplayNames());
    dropBox.onFilesChosen = [this] (const bopwellui::SampleDropBox::Files& files) { packFilesChosen (files); };
    dropBox.onPackChosen = [this] (int index) { builtInPackChosen (index); };
    dropBox.onCancelLoad = [this] { cancelPackLoad(); };
}

void SensorMidiEditor::packFilesChosen (const bopwellui::SampleDropBox::Files& files)
{
    if (files.size() != 1)
    {
        transientStatus = "Choose exactly one audio sample, sample folder, or .bopwellpack file.";
        return;
    }
    if (processor.startCustomPackLoad (files.getFirst().getFullPathName()))
    {
        transientStatus = "Loading sample pack...";
        return;
    }
    showCurrentPack();
    transientStatus = texts.packResult.message;
}

void SensorMidiEditor::builtInPackChosen (int index)
{
    if (processor.chooseBuiltInPack (index))
        transientStatus.clear();
    showCurrentPack();
}

void SensorMidiEditor::cancelPackLoad()
{
    if (! processor.readStatus().packLoadBusy)
        return;
    processor.requestPackLoadCancel();
    transientStatus = "Cancelling sample pack load...";
}

// Without waiting for the next tick, so that the box never names a pack that is no longer in use.
void SensorMidiEditor::showCurrentPack()
{
    const auto status = processor.readStatus();
    refreshTexts (status);
    showPack (status);
}

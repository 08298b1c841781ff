#pragma once

#include "ui/EditorServices.h"
#include "ui/panels/EditorPanel.h"
#include "ui/views/SampleDropBox.h"

namespace bopwellui
{

// The sample pack box: its menu of built-in packs, custom packs dropped on it or chosen in its
// chooser, a load's progress, and a press that cancels it.
class PackPanel final : public EditorPanel
{
public:
    explicit PackPanel (EditorServices& services);

    void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) override;

private:
    std::vector<Placement> layout() override;

    void filesChosen (const SampleDropBox::Files& files);
    void builtInPackChosen (int index);
    void cancelLoad();
    void showPack (const bopwell::ProcessorTexts& texts);
    void showPackResult (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts);
    // Without waiting for the next tick, so that the box never names a pack that is no longer in use.
    void showCurrentPack();

    EditorServices& services;
    SampleDropBox dropBox;
    int lastSampleSetRevision;
    int lastStateRevision;
    int lastPackResultGeneration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackPanel)
};

} // namespace bopwellui

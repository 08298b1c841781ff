#pragma once

#include "ui/EditorServices.h"
#include "ui/panels/EditorPanel.h"
#include "ui/views/LevelMeter.h"
#include "ui/widgets/CooldownControl.h"
#include "ui/widgets/ModeButton.h"
#include "ui/widgets/RotaryControl.h"

#include <functional>

namespace bopwellui
{

// How the desk plays: Volume and Sensitivity with its live level meter, the Cooldown dial, and
// the Choke and Overlap pair.
class KnobsPanel final : public EditorPanel
{
public:
    explicit KnobsPanel (EditorServices& services);

    void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) override;

    // Which of the pair shows as on; the shell drawn behind them follows it.
    std::function<void (bool choke)> onModeShown;

private:
    std::vector<Placement> layout() override;

    void showSettings (const bopwell::ProcessorStatus& status);
    void showValues (const bopwell::ProcessorStatus& status);
    void showMeters (const bopwell::ProcessorStatus& status);
    void modePressed (bool choke);
    void showMode (bool choke);

    // A value from the processor, shown without handing it back to the processor.
    template <typename Dial>
    static void showQuietly (Dial& dial, double value)
    {
        if (dial.getValue() == value)
            return;
        dial.setValue (value, juce::dontSendNotification);
        dial.showValue();
    }

    EditorServices& services;
    RotaryControl sensitivityControl { RotaryControl::Kind::sensitivity };
    CooldownControl cooldownDial;
    RotaryControl volumeControl { RotaryControl::Kind::volume };
    ModeButton chokeButton { "Choke" }, overlapButton { "Overlap" };
    LevelMeter levelMeter;
    PeakHold peakHold;
    int lastStateRevision;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobsPanel)
};

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The badge (180 x 15) that appears while the output guard has turned Power off: the crayon word
// GUARD and a short caption. The why and what-now is in its tooltip, which the editor gives it.
class GuardAlert final : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float designWidth = 180.0f;
    static constexpr float designHeight = 15.0f;

    GuardAlert();

    void paint (juce::Graphics& g) override;

private:
    const juce::Image crayonWord;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuardAlert)
};

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The paper panel behind the Choke and Overlap tabs and the sample pack box: two cells over the
// box, the chosen mode's cell inked in, with a heavy stroke round its outer corner.
class SampleShellBackground final : public juce::Component
{
public:
    static constexpr float designWidth = 200.0f;
    static constexpr float designHeight = 78.0f;

    void setChoke (bool shouldChoke);
    bool isChoke() const noexcept { return choke; }

    void paint (juce::Graphics& g) override;

private:
    bool choke = true;
};

} // namespace bopwellui

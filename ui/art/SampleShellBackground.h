#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The paper panel behind the playback mode tabs and the sample pack box.
class SampleShellBackground final : public juce::Component
{
public:
    void setChoke (bool shouldChoke);
    bool isChoke() const noexcept { return choke; }

    void paint (juce::Graphics& g) override;

private:
    bool choke = true;
};

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The box that names the current sample pack, with a bar while a custom pack loads.
class SampleDropBox final : public juce::Component
{
public:
    SampleDropBox();

    // The pack shown and the built-in pack it is, or -1 for none.
    void setPack (const juce::String& name, int builtInIndex);
    void setLoading (bool isLoading, double progress);

    const juce::String& packName() const noexcept { return name; }
    int currentBuiltInPack() const noexcept { return builtInPack; }
    bool isLoading() const noexcept { return loading; }

    void paint (juce::Graphics& g) override;

private:
    juce::String name;
    int builtInPack = -1;
    bool loading = false;
    double loadProgress = 0.0;
};

} // namespace bopwellui

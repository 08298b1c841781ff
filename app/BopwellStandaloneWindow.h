#pragma once

#include "app/StandaloneHosting.h"

class SensorMidiProcessor;

// The main window: JUCE's standalone window under the native title bar, opening where the user
// left it, and saving the processor's state soon after every change so that a crash loses little.
class BopwellStandaloneWindow final : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff191d20;
    static constexpr int autosaveIntervalMs = 200;

    // The settings stay the application's; the window only reads and writes them.
    explicit BopwellStandaloneWindow (juce::PropertySet& settings);

    SensorMidiProcessor* processor() const;

private:
    void placeFromSettings (juce::PropertySet& settings);
    void timerCallback() override;

    // The processor's state and settings counters when the state was last saved.
    std::pair<int, int> savedRevisions;
};

#pragma once

#include "ui/lookandfeel/DialogLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The Audio Settings dialog's content: a title, a line on what to choose, and JUCE's device
// selector with its MIDI output choice (where the hits' notes go), on blush paper. The selector grows when the user shows its advanced options, and the
// content, and with it the dialog, grows along.
class BopwellAudioSettingsContent final : public juce::Component, private juce::ComponentListener
{
public:
    static constexpr int width = 500;
    static constexpr int selectorWidth = 468;
    static constexpr int selectorStartHeight = 550;
    static constexpr int heightAroundSelector = 91;

    BopwellAudioSettingsContent (juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels);
    ~BopwellAudioSettingsContent() override;

    // Opens the dialog over the device manager; every call opens one more. The dialog owns its
    // content and closes with its close button or Escape.
    static juce::DialogWindow* launchDialog (juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels);

    // The selector at its starting size and the content around it; from now on the content
    // follows the selector's own growing.
    void sizeForDialog();

    juce::AudioDeviceSelectorComponent& deviceSelector() noexcept { return selector; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void fitToSelector();

    juce::SharedResourcePointer<bopwellui::DialogLookAndFeel> lookAndFeel;
    juce::Label title, subtitle;
    juce::AudioDeviceSelectorComponent selector;
    bool sizedOnce = false;
    bool insideLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BopwellAudioSettingsContent)
};

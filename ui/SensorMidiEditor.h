#pragma once

#include "processor/SensorMidiProcessor.h"
#include "ui/VirtualDesk.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The window's content: for now the sensor's status line, the Power key and, when the app has no
// real sensor, a virtual desk played with the keys 1 to 9 or a click on empty space. Everything it
// shows it reads through the processor's read model on its 33 ms status loop.
class SensorMidiEditor final : public juce::AudioProcessorEditor, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int designWidth = 540;
    static constexpr int designHeight = 474;
    static constexpr int statusIntervalMs = 33;

    // The desk may be null (a real sensor); when given, it must outlive the editor.
    SensorMidiEditor (SensorMidiProcessor& processorToShow, bopwellui::VirtualDesk* deskToPlay);
    ~SensorMidiEditor() override;

    // One tick of the status loop; the timer runs it.
    void refreshStatus();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override { refreshStatus(); }

    SensorMidiProcessor& processor;
    bopwellui::VirtualDesk* desk;
    juce::Label statusLine;
    juce::TextButton powerKey { "Power" };
    juce::TooltipWindow tooltips { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SensorMidiEditor)
};

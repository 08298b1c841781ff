#include "ui/SensorMidiEditor.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace
{
constexpr double ordinaryTap = 1.0;

juce::String statusText (const bopwell::ProcessorStatus& status)
{
    const auto sensor = status.sensorFailed         ? juce::String ("Sensor failed")
                        : status.sensorRateHz > 0.0 ? "Sensor: " + juce::String (status.sensorRateHz, 1) + " Hz"
                                                    : juce::String ("Sensor: starting");
    return sensor + "   Power " + (status.powerOn ? "on" : "off") + "   Hits: " + juce::String (status.hitsAccepted);
}
} // namespace

SensorMidiEditor::SensorMidiEditor (SensorMidiProcessor& processorToShow, bopwellui::VirtualDesk* deskToPlay) :
    juce::AudioProcessorEditor (processorToShow), processor (processorToShow), desk (deskToPlay)
{
    statusLine.setFont (bopwellui::makeFont (bopwellui::FontFace::monospaced, 15.0f, false));
    statusLine.setColour (juce::Label::textColourId, bopwellui::palette::paper);
    statusLine.setJustificationType (juce::Justification::centred);
    // Clicks and hover pass through the text to the desk behind it.
    statusLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLine);

    powerKey.setClickingTogglesState (false);
    powerKey.setColour (juce::TextButton::buttonColourId, bopwellui::palette::powerKey);
    powerKey.setColour (juce::TextButton::buttonOnColourId, bopwellui::palette::blue);
    powerKey.setColour (juce::TextButton::textColourOffId, bopwellui::palette::paper);
    powerKey.setColour (juce::TextButton::textColourOnId, bopwellui::palette::paper);
    powerKey.setWantsKeyboardFocus (false);
    powerKey.onClick = [this] { processor.setPower (! processor.readStatus().powerOn); };
    addAndMakeVisible (powerKey);

    if (desk != nullptr)
        setTooltip ("Tap your desk, press 1 to 9 (light to firm), or click here to play.");
    setWantsKeyboardFocus (true);
    setSize (designWidth, designHeight);
    refreshStatus();
    startTimer (statusIntervalMs);
}

SensorMidiEditor::~SensorMidiEditor() { stopTimer(); }

void SensorMidiEditor::refreshStatus()
{
    const auto status = processor.readStatus();
    statusLine.setText (statusText (status), juce::dontSendNotification);
    powerKey.setToggleState (status.powerOn, juce::dontSendNotification);
}

void SensorMidiEditor::paint (juce::Graphics& g) { g.fillAll (bopwellui::palette::window); }

void SensorMidiEditor::resized()
{
    auto area = getLocalBounds().reduced (20);
    statusLine.setBounds (area.removeFromBottom (28));
    powerKey.setBounds (area.removeFromTop (44).removeFromLeft (96));
}

bool SensorMidiEditor::keyPressed (const juce::KeyPress& key)
{
    const auto strength = bopwellui::virtualDeskStrengthForKey (key.getTextCharacter());
    if (desk == nullptr || ! strength)
        return false;
    desk->tap (*strength);
    return true;
}

void SensorMidiEditor::mouseDown (const juce::MouseEvent&)
{
    if (desk != nullptr)
        desk->tap (ordinaryTap);
}

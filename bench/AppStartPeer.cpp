// The app that app-start measures Bopwell against: the plainest desktop app that JUCE's own
// standalone wrapper makes, one processor with one parameter under JUCE's generic editor. It is
// built from the same JUCE library with the same flags as Bopwell, so what differs is our own code.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

class PlainProcessor final : public juce::AudioProcessor
{
public:
    PlainProcessor() : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override { juce::MemoryOutputStream (destination, false).writeFloat (*gain); }
    void setStateInformation (const void* data, int size) override
    {
        juce::MemoryInputStream state (data, static_cast<size_t> (size), false);
        *gain = state.readFloat();
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PlainProcessor(); }

// JUCE's own application, window and entry point for a standalone plug-in.
#include <juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp>

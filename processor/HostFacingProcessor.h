#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace bopwell
{

// What a host asks of every processor that this one answers the same way always: one unnamed
// program, no MIDI coming in, MIDI going out, no tail after the input stops, and an editor only
// where the app says how to make one (the editor sits above the processor, which cannot name it;
// tools and tests have none).
template <typename Processor>
class HostFacingProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    using EditorFactory = std::function<juce::AudioProcessorEditor*(Processor&)>;
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }
    bool hasEditor() const override { return editorFactory != nullptr; }
    juce::AudioProcessorEditor* createEditor() override
    {
        return editorFactory != nullptr ? editorFactory (static_cast<Processor&> (*this)) : nullptr;
    }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

private:
    EditorFactory editorFactory;
};

} // namespace bopwell

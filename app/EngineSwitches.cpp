/*
 * Carries the steady-detection switch between the settings file and the processor: applyTo reads
 * it, and store writes the processor's current state back as "1" or "0".
 */
#include "app/EngineSwitches.h"

#include "engine/SteadyDetection.h"
#include "processor/SensorMidiProcessor.h"

namespace bopwell
{

namespace
{
    bool switchOr (const juce::PropertySet& settings, const juce::Identifier& key, bool fallback)
    {
        const auto text = settings.getValue (key.toString()).trim();
        // Only these two exact texts count once trimmed; "true", "yes" or "2" give the fallback.
        return text == "1" ? true : text == "0" ? false : fallback;
    }
} // namespace

void EngineSwitches::applyTo (const juce::PropertySet& settings, SensorMidiProcessor& processor)
{
    processor.setSteadyDetection (switchOr (settings, steadyDetectionKey, SteadyDetection::onByDefault));
}

void EngineSwitches::store (juce::PropertySet& settings, const SensorMidiProcessor& processor)
{
    settings.setValue (steadyDetectionKey.toString(), processor.readStatus().steadyDetection ? "1" : "0");
}

} // namespace bopwell

#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SensorMidiProcessor;

namespace bopwell
{

// How the engine plays beyond what a setup holds: switches kept in the settings file beside the
// window's place, so that the setup's format stays as it is. A value missing or not "1" or "0"
// gives the switch's default.
struct EngineSwitches
{
    static inline const juce::Identifier steadyDetectionKey { "steadyDetection" };

    static void applyTo (const juce::PropertySet& settings, SensorMidiProcessor& processor);
    static void store (juce::PropertySet& settings, const SensorMidiProcessor& processor);
};

} // namespace bopwell

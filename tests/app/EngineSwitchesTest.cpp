/*
 * Checks that the steady-detection switch read from the settings reaches the processor and is
 * written back. Among these cases, only the text 0, with spaces around it allowed, turns it off; a
 * missing key or any other text leaves it on.
 */
#include "app/EngineSwitches.h"
#include "processor/ReplayRig.h"

#include <gtest/gtest.h>

using bopwell::EngineSwitches;

TEST (EngineSwitches, SteadyDetectionIsOnUnlessTheSettingsSayOffAndIsStoredAsItStands)
{
    struct Case
    {
        const char* stored; // nullptr: not in the file
        bool expected;
    };
    const Case cases[] = { { nullptr, true }, { "1", true }, { "0", false }, { " 0 ", false }, { "off", true }, { "", true }, { "2", true } };
    for (const auto& c : cases)
    {
        juce::PropertySet settings;
        if (c.stored != nullptr)
            settings.setValue (EngineSwitches::steadyDetectionKey.toString(), c.stored);
        bopwell::ReplayRig rig;
        EngineSwitches::applyTo (settings, rig.processor);
        EXPECT_EQ (rig.processor.readStatus().steadyDetection, c.expected) << (c.stored != nullptr ? c.stored : "none");

        juce::PropertySet written;
        // The value written is what the processor now reports, so stored text such as off or 2
        // comes back as 1.
        EngineSwitches::store (written, rig.processor);
        EXPECT_EQ (written.getValue (EngineSwitches::steadyDetectionKey.toString()), c.expected ? "1" : "0");
    }
}

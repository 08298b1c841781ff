/*
 * Decides whether the settings file can be read safely, and when not, moves it to a sibling named
 * with ".bad" so the app starts on defaults. A missing file and an empty stored state both count
 * as usable. Otherwise the state text goes through the size-bounded reader and then the state
 * decoder, with a throwaway record.
 */
#include "app/SettingsCheck.h"

#include "app/FrameworkBase64.h"
#include "state/SetupContainer.h"
#include "state/StateDecoding.h"

namespace bopwell
{

namespace
{
    constexpr const char* setAsideSuffix = ".bad";

    bool storedStateIsUsable (const juce::String& text)
    {
        if (text.isEmpty())
            return true;
        const auto bytes = decodeFrameworkBase64 (text, setupcontainer::maxContainerBytes);
        if (! bytes)
            return false;
        // JUCE's holder leaves an empty block alone, as it does no value at all.
        if (bytes->isEmpty())
            return true;
        StateRecord record;
        // Usable only when the decoder reports no error text.
        return decodeStateBytes (
                   bytes->getData(), bytes->getSize(), [] { return StateRecord {}; }, record)
            .isEmpty();
    }

    juce::File setAsideFileFor (const juce::File& settingsFile)
    {
        return settingsFile.getSiblingFile (settingsFile.getFileName() + setAsideSuffix);
    }
} // namespace

bool settingsAreUsable (const juce::PropertiesFile& settings)
{
    if (! settings.getFile().existsAsFile())
        return true;
    return settings.isValidFile() && storedStateIsUsable (settings.getValue (storedStateKey));
}

juce::String setAsideUnusableSettings (juce::ApplicationProperties& properties)
{
    auto* settings = properties.getUserSettings();
    if (settingsAreUsable (*settings))
        return {};

    const auto file = settings->getFile();
    const auto setAside = setAsideFileFor (file);
    // Closing the files ends the old settings object before its file is moved, so the pointer is
    // fetched again afterwards, when getUserSettings makes a new one for the same path.
    properties.closeFiles();
    const auto moved = file.moveFileTo (setAside);
    // Should the file stay where it was, none of its values may be read all the same.
    settings = properties.getUserSettings();
    if (! moved)
    {
        settings->clear();
        return "Bopwell could not read its settings in " + file.getFullPathName() + " and started with its defaults.";
    }
    return "Bopwell could not read its settings and started with its defaults. The old settings file is now " + setAside.getFullPathName()
           + ".";
}

} // namespace bopwell

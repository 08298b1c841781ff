#include "app/AppPlaces.h"

namespace bopwell
{

namespace
{
    constexpr const char* applicationName = "Bopwell";
    constexpr const char* settingsSuffix = ".settings";
    constexpr const char* markerName = "onboarding_v3_seen";
    constexpr const char* lockName = "motion-sensor.lock";
    constexpr const char* socketName = "instance.socket";

    // XDG treats a relative value as if it were unset.
    juce::File xdgFolderOr (const juce::String& value, const juce::File& fallback)
    {
        return value.startsWithChar ('/') ? juce::File (value) : fallback;
    }
} // namespace

XdgVariables XdgVariables::ofThisProcess()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory),
             juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}),
             juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}),
             juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}) };
}

AppPlaces AppPlaces::forXdg (const XdgVariables& variables)
{
    const auto config = xdgFolderOr (variables.configHome, variables.home.getChildFile (".config")).getChildFile (applicationName);
    const auto cache = xdgFolderOr (variables.cacheHome, variables.home.getChildFile (".cache"));
    const auto sessionFolder = xdgFolderOr (variables.runtimeDir, cache).getChildFile (applicationName);
    return { config.getChildFile (juce::String (applicationName) + settingsSuffix), config.getChildFile (markerName),
             sessionFolder.getChildFile (lockName), sessionFolder.getChildFile (socketName) };
}

AppPlaces AppPlaces::forLibrary (const juce::File& library)
{
    const auto support = library.getChildFile ("Application Support");
    const auto caches = library.getChildFile ("Caches").getChildFile (applicationName);
    return { support.getChildFile (juce::String (applicationName) + settingsSuffix),
             support.getChildFile (applicationName).getChildFile (markerName), caches.getChildFile (lockName),
             caches.getChildFile (socketName) };
}

AppPlaces AppPlaces::forThisUser()
{
#if JUCE_MAC
    return forLibrary (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
#else
    return forXdg (XdgVariables::ofThisProcess());
#endif
}

juce::PropertiesFile::Options settingsFileOptions (const AppPlaces& places)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = settingsSuffix;
    // An absolute folder name puts the file exactly where the places say, on every platform.
    options.folderName = places.settingsFile.getParentDirectory().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // The file never saves itself: its own timer would drop the result, so the app's saver writes
    // it, settingsSaveDelayMs after a change, and says when that fails.
    options.millisecondsBeforeSaving = -1;
    return options;
}

} // namespace bopwell

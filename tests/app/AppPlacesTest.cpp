#include "app/AppPlaces.h"
#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

struct Places
{
    const char* settings;
    const char* marker;
    const char* lock;
};

void expectPlaces (const AppPlaces& places, const Places& expected, const char* what)
{
    EXPECT_EQ (places.settingsFile.getFullPathName(), expected.settings) << what;
    EXPECT_EQ (places.onboardingMarker.getFullPathName(), expected.marker) << what;
    EXPECT_EQ (places.sensorLock.getFullPathName(), expected.lock) << what;
}

} // namespace

TEST (AppPlaces, OnLinuxTheXdgFoldersHoldEverythingWithDefaultsUnderHome)
{
    struct Case
    {
        const char* what;
        const char* configHome;
        const char* cacheHome;
        const char* runtimeDir;
        Places expected;
    };
    const Case cases[] = {
        { "nothing set: ~/.config, and ~/.cache for the lock", "", "", "",
          { "/home/ana/.config/Bopwell/Bopwell.settings", "/home/ana/.config/Bopwell/onboarding_v3_seen",
            "/home/ana/.cache/Bopwell/motion-sensor.lock" } },
        { "all set: the lock goes to the runtime folder", "/cfg", "/cache", "/run/user/1000",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/run/user/1000/Bopwell/motion-sensor.lock" } },
        { "no runtime folder: the lock goes to the cache", "/cfg", "/cache", "",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/cache/Bopwell/motion-sensor.lock" } },
        { "relative values count as unset", "cfg", "cache", "run/user/1000",
          { "/home/ana/.config/Bopwell/Bopwell.settings", "/home/ana/.config/Bopwell/onboarding_v3_seen",
            "/home/ana/.cache/Bopwell/motion-sensor.lock" } },
        { "a trailing slash changes nothing", "/cfg/", "", "/run/user/1000/",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/run/user/1000/Bopwell/motion-sensor.lock" } },
    };
    for (const auto& c : cases)
        expectPlaces (AppPlaces::forXdg ({ juce::File ("/home/ana"), c.configHome, c.cacheHome, c.runtimeDir }), c.expected, c.what);
}

TEST (AppPlaces, OnMacOsTheLibraryFolderHoldsEverything)
{
    expectPlaces (AppPlaces::forLibrary (juce::File ("/Users/ana/Library")),
                  { "/Users/ana/Library/Application Support/Bopwell.settings",
                    "/Users/ana/Library/Application Support/Bopwell/onboarding_v3_seen",
                    "/Users/ana/Library/Caches/Bopwell/motion-sensor.lock" },
                  "library");
}

TEST (AppPlaces, TheSettingsOptionsOpenTheSettingsFileAsXml)
{
    for (const auto& places : { AppPlaces::forXdg ({ juce::File ("/home/ana"), "", "", "" }),
                                AppPlaces::forLibrary (juce::File ("/Users/ana/Library")) })
        EXPECT_EQ (settingsFileOptions (places).getDefaultFile(), places.settingsFile);

    bopwell::testing::ScratchFolder scratch;
    const auto places = AppPlaces::forXdg ({ scratch.root(), scratch.root().getChildFile ("config").getFullPathName(), "", "" });
    {
        juce::PropertiesFile settings (settingsFileOptions (places));
        settings.setValue ("windowX", 120);
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    const auto xml = juce::parseXML (places.settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (juce::PropertiesFile (settingsFileOptions (places)).getIntValue ("windowX"), 120);
}

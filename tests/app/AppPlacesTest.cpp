/*
 * Checks where the app puts its settings file, onboarding marker, sensor lock and instance socket,
 * both under the XDG folders and under a Library folder, and that the settings options save and
 * reload the file as XML.
 */
#include "app/AppPlaces.h"
#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

// Expected full path names, one for each of the four places that expectPlaces compares.
struct Places
{
    const char* settings;
    const char* marker;
    const char* lock;
    const char* socket;
};

// Each mismatch is reported with the case's description, so a failing table row can be told apart
// from the others.
void expectPlaces (const AppPlaces& places, const Places& expected, const char* what)
{
    EXPECT_EQ (places.settingsFile.getFullPathName(), expected.settings) << what;
    EXPECT_EQ (places.onboardingMarker.getFullPathName(), expected.marker) << what;
    EXPECT_EQ (places.sensorLock.getFullPathName(), expected.lock) << what;
    EXPECT_EQ (places.instanceSocket.getFullPathName(), expected.socket) << what;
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
    // Worked cases: with all three folders empty, everything falls back under the home folder, the
    // settings and marker in .config and the lock and socket in .cache; with the runtime folder
    // set, only the lock and socket move there; relative values are treated as if they were empty;
    // trailing slashes produce no doubled separators.
    const Case cases[] = {
        { "nothing set: ~/.config, and ~/.cache for the lock and the socket", "", "", "",
          { "/home/ana/.config/Bopwell/Bopwell.settings", "/home/ana/.config/Bopwell/onboarding_v3_seen",
            "/home/ana/.cache/Bopwell/motion-sensor.lock", "/home/ana/.cache/Bopwell/instance.socket" } },
        { "all set: the lock and the socket go to the runtime folder", "/cfg", "/cache", "/run/user/1000",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/run/user/1000/Bopwell/motion-sensor.lock",
            "/run/user/1000/Bopwell/instance.socket" } },
        { "no runtime folder: the lock and the socket go to the cache", "/cfg", "/cache", "",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/cache/Bopwell/motion-sensor.lock",
            "/cache/Bopwell/instance.socket" } },
        { "relative values count as unset", "cfg", "cache", "run/user/1000",
          { "/home/ana/.config/Bopwell/Bopwell.settings", "/home/ana/.config/Bopwell/onboarding_v3_seen",
            "/home/ana/.cache/Bopwell/motion-sensor.lock", "/home/ana/.cache/Bopwell/instance.socket" } },
        { "a trailing slash changes nothing", "/cfg/", "", "/run/user/1000/",
          { "/cfg/Bopwell/Bopwell.settings", "/cfg/Bopwell/onboarding_v3_seen", "/run/user/1000/Bopwell/motion-sensor.lock",
            "/run/user/1000/Bopwell/instance.socket" } },
    };
    // The home folder is the same for every case, so each fallback path can be written out in
    // full.
    for (const auto& c : cases)
        expectPlaces (AppPlaces::forXdg ({ juce::File ("/home/ana"), c.configHome, c.cacheHome, c.runtimeDir }), c.expected, c.what);
}

TEST (AppPlaces, OnMacOsTheLibraryFolderHoldsEverything)
{
    // Unlike the XDG layout, the settings file sits directly in Application Support, while the
    // marker sits in a subfolder there.
    expectPlaces (AppPlaces::forLibrary (juce::File ("/Users/ana/Library")),
                  { "/Users/ana/Library/Application Support/Bopwell.settings",
                    "/Users/ana/Library/Application Support/Bopwell/onboarding_v3_seen",
                    "/Users/ana/Library/Caches/Bopwell/motion-sensor.lock", "/Users/ana/Library/Caches/Bopwell/instance.socket" },
                  "library");
}

TEST (AppPlaces, TheSettingsOptionsOpenTheSettingsFileAsXml)
{
    // For both layouts the options must point at the same file that the places report.
    for (const auto& places : { AppPlaces::forXdg ({ juce::File ("/home/ana"), "", "", "" }),
                                AppPlaces::forLibrary (juce::File ("/Users/ana/Library")) })
        EXPECT_EQ (settingsFileOptions (places).getDefaultFile(), places.settingsFile);

    // A scratch folder lets the test write a real file; the config home is given as an absolute
    // path inside it, so the XDG rules accept it.
    bopwell::testing::ScratchFolder scratch;
    const auto places = AppPlaces::forXdg ({ scratch.root(), scratch.root().getChildFile ("config").getFullPathName(), "", "" });
    {
        juce::PropertiesFile settings (settingsFileOptions (places));
        settings.setValue ("windowX", 120);
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    const auto xml = juce::parseXML (places.settingsFile);
    ASSERT_NE (xml, nullptr);
    // The root tag shows the file was saved as XML and not in a binary format.
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // A fresh PropertiesFile built from the same options reads the value back, closing the round
    // trip.
    EXPECT_EQ (juce::PropertiesFile (settingsFileOptions (places)).getIntValue ("windowX"), 120);
}

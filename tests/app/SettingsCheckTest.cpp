/*
 * Checks setAsideUnusableSettings, which looks at the settings file before the app uses it. A file
 * that parses and whose stored processor state decodes is left byte for byte as it was, with an
 * empty message. A missing file, or a folder at that path, also gives an empty message. Anything
 * else is renamed to Bopwell.settings.bad beside it, replacing whatever an earlier start set
 * aside, and the in-memory settings start empty. The returned message then names the set-aside
 * path. SettingsRig points the app's places at a scratch folder so that each test works on a file
 * of its own.
 */
#include "app/SettingsCheck.h"
#include "app/AppPlaces.h"
#include "packs/PackFixtures.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace bopwell;
using bopwell::testing::readBytes;
using bopwell::testing::writeBytes;

namespace
{

// The settings file of a user whose configuration folder is the scratch folder, opened the way the
// app opens it.
struct SettingsRig
{
    // The properties are opened with the same storage options the app uses, so they read the file
    // the rig writes.
    SettingsRig() { properties.setStorageParameters (settingsFileOptions (places)); }

    void writeSettings (const juce::String& storedState)
    {
        juce::XmlElement root ("PROPERTIES");
        // Entries use the VALUE element with name and val attributes, as juce::PropertiesFile
        // stores XML, with windowX as an ordinary setting beside the stored state.
        for (const auto& [name, value] : { std::pair<juce::String, juce::String> { "windowX", "240" }, { storedStateKey, storedState } })
        {
            auto* entry = root.createNewChildElement ("VALUE");
            entry->setAttribute ("name", name);
            entry->setAttribute ("val", value);
        }
        writeText (root.toString());
    }

    void writeText (const juce::String& text)
    {
        places.settingsFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (places.settingsFile.replaceWithText (text));
    }

    juce::File setAside() const { return places.settingsFile.getSiblingFile ("Bopwell.settings.bad"); }

    bopwell::testing::ScratchFolder scratch;
    // Built from the scratch folder, so the settings file and its set-aside sibling both lie under
    // it.
    AppPlaces places = AppPlaces::forXdg ({ scratch.root(), scratch.root().getFullPathName(), {}, {} });
    juce::ApplicationProperties properties;
};

// A real processor's state, encoded as JUCE writes a MemoryBlock to text, so it is a stored state
// known to be usable.
juce::String encodedState()
{
    test::ProcessorHarness harness;
    juce::MemoryBlock state;
    harness.processor.getStateInformation (state);
    return state.toBase64Encoding();
}

} // namespace

TEST (SettingsCheck, UsableSettingsAreLeftAsTheyAre)
{
    const auto state = encodedState();
    // Usable covers both a file with a valid stored state and a file with no stored state at all.
    for (const bool withState : { true, false })
    {
        SettingsRig rig;
        if (withState)
            rig.writeSettings (state);
        else
            rig.writeText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"240\"/></PROPERTIES>");
        const auto before = readBytes (rig.places.settingsFile);

        EXPECT_EQ (setAsideUnusableSettings (rig.properties), "") << withState;
        EXPECT_EQ (rig.properties.getUserSettings()->getValue (storedStateKey), withState ? state : juce::String()) << withState;
        EXPECT_EQ (rig.properties.getUserSettings()->getIntValue ("windowX"), 240) << withState;
        // The file must not be rewritten, not even reformatted.
        EXPECT_EQ (readBytes (rig.places.settingsFile), before) << withState;
        EXPECT_FALSE (rig.setAside().exists()) << withState;
    }
}

TEST (SettingsCheck, NoSettingsFileIsUsable)
{
    SettingsRig rig;
    EXPECT_EQ (setAsideUnusableSettings (rig.properties), "");
    EXPECT_FALSE (rig.setAside().exists());
}

TEST (SettingsCheck, AnUnusableStoredStateSetsTheFileAsideAndTheAppStartsFromDefaults)
{
    // Its encoding is well formed, so only what it holds or its size can make it unusable.
    juce::MemoryBlock twoMiB (2 * 1024 * 1024);
    twoMiB.fillWith ('{');
    struct Case
    {
        const char* what;
        juce::String storedState;
    };
    // The first four cases are not valid encodings; the last two are valid encodings that do not
    // hold a usable state.
    const Case cases[] = {
        { "negative size", "-1.AAAAAAAA" },
        { "huge size", "3000000000.AAAA" },
        { "size larger than its text", "100.AAAA" },
        { "garbage characters", "3.A*B$" },
        { "valid base64 of garbage", juce::MemoryBlock ("not a state at all", 18).toBase64Encoding() },
        { "2 MiB", twoMiB.toBase64Encoding() },
    };
    for (const auto& c : cases)
    {
        SettingsRig rig;
        rig.writeSettings (c.storedState);
        // What an earlier start set aside makes way for this one.
        writeBytes (rig.setAside(), juce::MemoryBlock ("older", 5));
        const auto unusable = readBytes (rig.places.settingsFile);

        EXPECT_EQ (setAsideUnusableSettings (rig.properties),
                   "Bopwell could not read its settings and started with its defaults. The old settings file is now "
                       + rig.setAside().getFullPathName() + ".")
            << c.what;
        // The set-aside file now holds the unusable bytes, so the older file was replaced, not
        // kept.
        EXPECT_EQ (readBytes (rig.setAside()), unusable) << c.what;
        EXPECT_FALSE (rig.places.settingsFile.exists()) << c.what;
        auto& settings = *rig.properties.getUserSettings();
        // Nothing from the unusable file survives in memory, not even the ordinary windowX entry.
        EXPECT_FALSE (settings.containsKey (storedStateKey)) << c.what;
        EXPECT_FALSE (settings.containsKey ("windowX")) << c.what;
    }
}

TEST (SettingsCheck, AFileThatIsNotSettingsAtAllIsSetAsideToo)
{
    SettingsRig rig;
    // The PROPERTIES element is never closed, so the text is not well-formed XML.
    rig.writeText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"240\"/>");
    EXPECT_TRUE (setAsideUnusableSettings (rig.properties).endsWith (rig.setAside().getFullPathName() + "."));
    EXPECT_TRUE (rig.setAside().existsAsFile());
    EXPECT_FALSE (rig.properties.getUserSettings()->containsKey ("windowX"));
}

TEST (SettingsCheck, APathThatIsAFolderIsNotSetAside)
{
    // Nothing was read from it; the saving side says that the settings cannot be kept there.
    SettingsRig rig;
    ASSERT_TRUE (rig.places.settingsFile.createDirectory());
    EXPECT_EQ (setAsideUnusableSettings (rig.properties), "");
    EXPECT_TRUE (rig.places.settingsFile.isDirectory());
    EXPECT_FALSE (rig.setAside().exists());
}

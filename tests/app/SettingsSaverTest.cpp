/*
 * Tests the saver that writes the app's settings file. It writes a change on its own some time
 * later. It finds and names a place where no file can be written. It reports a failure once, and
 * again only after a save has worked in between. The rig opens the settings the way the app does
 * and collects each message the saver reports.
 */
#include "app/SettingsSaver.h"
#include "app/AppPlaces.h"
#include "packs/PackFixtures.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace bopwell;

namespace
{

// The settings file of a user whose configuration folder is the scratch folder, opened the way the
// app opens it, and what its saver reported.
struct SaverRig
{
    juce::File file() const { return places.settingsFile; }
    // Reads through a second PropertiesFile opened fresh from disk, so it sees only what has been
    // written, not the in-memory values of settings.
    juce::String savedValue (const juce::String& key) const { return juce::PropertiesFile (settingsFileOptions (places)).getValue (key); }

    // Members are built in the order declared: places needs scratch, settings needs places, and
    // the saver holds settings, so reordering them would use one before it exists.
    bopwell::testing::ScratchFolder scratch;
    AppPlaces places = AppPlaces::forXdg ({ scratch.root(), scratch.root().getFullPathName(), {}, {} });
    juce::PropertiesFile settings { settingsFileOptions (places) };
    juce::StringArray reported;
    SettingsSaver saver { settings, [this] (const juce::String& message) { reported.add (message); } };
};

} // namespace

TEST (SettingsSaver, AChangeIsWrittenAWhileAfterItWithoutBeingAsked)
{
    SaverRig rig;
    rig.settings.setValue ("windowX", 120);
    EXPECT_EQ (rig.savedValue ("windowX"), "");
    // No saveIfNeeded call is made; the write comes later through the message loop, and the test
    // waits for it there.
    ASSERT_TRUE (test::messagesEventually ([&rig] { return rig.savedValue ("windowX") == "120"; }));
    EXPECT_TRUE (rig.reported.isEmpty());
    EXPECT_EQ (rig.saver.failure(), "");
}

TEST (SettingsSaver, WhyAFileCannotBeWrittenWhereTheSettingsGo)
{
    bopwell::testing::ScratchFolder scratch;
    scratch.folder ("folder in the way/Bopwell.settings");
    ASSERT_TRUE (scratch.file ("file in the way").replaceWithText ("not a folder"));
    struct Case
    {
        const char* settingsPath;
        juce::String reason;
    };
    const Case cases[] = {
        { "writable/Bopwell.settings", "" },
        { "folder in the way/Bopwell.settings", "Is a directory" },
        { "file in the way/Bopwell/Bopwell.settings", "Not a directory" },
    };
    for (const auto& c : cases)
    {
        // A usable folder gives an empty reason. A folder at the file's own path gives the
        // system's "Is a directory", and a file where a parent folder should be gives "Not a
        // directory".
        EXPECT_EQ (whySettingsCannotBeSaved (scratch.file (c.settingsPath), 100000), c.reason) << c.settingsPath;
        // What the check wrote to find out is gone again.
        EXPECT_EQ (scratch.file (c.settingsPath).getParentDirectory().findChildFiles (juce::File::findFiles, false, ".Bopwell*").size(), 0)
            << c.settingsPath;
    }
}

TEST (SettingsSaver, AFolderInPlaceOfTheFileIsReportedAtStartOnceAndEveryChangeTriesAgain)
{
    SaverRig rig;
    ASSERT_TRUE (rig.file().createDirectory());
    const auto message = "Bopwell could not save its settings to " + rig.file().getFullPathName() + ": Is a directory";

    rig.saver.checkPlace();
    EXPECT_EQ (rig.reported, juce::StringArray (message));
    rig.settings.setValue ("windowX", 120);
    // The failed save returns false but adds nothing to reported, because checkPlace already made
    // this failure known.
    EXPECT_FALSE (rig.saver.saveIfNeeded());
    EXPECT_EQ (rig.reported, juce::StringArray (message));
    EXPECT_EQ (rig.saver.failure(), message);

    // Once the way is clear the next try saves what the failed ones could not.
    ASSERT_TRUE (rig.file().deleteRecursively());
    rig.settings.setValue ("windowY", 80);
    // windowX, set while saving failed, is still pending and is written together with windowY.
    EXPECT_TRUE (rig.saver.saveIfNeeded());
    EXPECT_EQ (rig.saver.failure(), "");
    EXPECT_EQ (rig.savedValue ("windowX"), "120");
    EXPECT_EQ (rig.savedValue ("windowY"), "80");

    // A failure after a save that worked is news again.
    ASSERT_TRUE (rig.file().deleteFile());
    ASSERT_TRUE (rig.file().createDirectory());
    rig.settings.setValue ("windowY", 90);
    EXPECT_FALSE (rig.saver.saveIfNeeded());
    // Because the save above worked, this failure counts as new and is reported a second time.
    EXPECT_EQ (rig.reported, juce::StringArray (message, message));
}

TEST (SettingsSaver, AUsablePlaceIsNotReported)
{
    SaverRig rig;
    rig.saver.checkPlace();
    EXPECT_TRUE (rig.reported.isEmpty());
    EXPECT_TRUE (rig.saver.saveIfNeeded());
}

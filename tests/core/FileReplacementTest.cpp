/*
 * Checks that FileReplacement writes into a temporary file and puts it in place of the target only
 * on commit. The target must stay as it was when the replacement is dropped uncommitted, when its
 * stream cannot open, or when the target is not a regular file, and replaceFileWith must fail in
 * the same cases. namesIn lets each test show which plain files remain in the folder, and so that
 * no temporary file is left beside the target.
 */
#include "core/FileReplacement.h"
#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bopwell;

namespace
{
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // This lists files only, not subfolders, and does not descend into folders.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());
    // false means the sort is case-sensitive.
    names.sort (false);
    return names;
}
} // namespace

TEST (FileReplacement, WritesAsItGoesAndPublishesTheFileOnlyAtCommit)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto target = scratch.file ("out.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));

    FileReplacement replacement (target);
    {
        auto stream = replacement.openStream();
        ASSERT_NE (stream, nullptr);
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (stream->writeText ("row\n", false, false, nullptr));
        stream->flush();
        // 1000 rows of 4 bytes each make 4000 bytes in the temporary file, while the target still
        // reads "old".
        EXPECT_EQ (replacement.temporaryFile().getSize(), 4000);
    }
    EXPECT_EQ (target.loadFileAsString(), "old");
    ASSERT_TRUE (replacement.commit());
    EXPECT_EQ (target.getSize(), 4000);
    // After commit, the target holds the new 4000 bytes and it is the only file left.
    EXPECT_EQ (namesIn (scratch.root()), juce::StringArray ("out.txt"));
}

TEST (FileReplacement, AnUncommittedOrFailedWriteLeavesTheTargetAsItWas)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto target = scratch.file ("out.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));
    {
        FileReplacement abandoned (target);
        // The replacement is destroyed without commit, which must leave the target and the folder
        // as they were.
        abandoned.openStream()->writeText ("new", false, false, nullptr);
    }
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (namesIn (scratch.root()), juce::StringArray ("out.txt"));

    // The target's parent folder does not exist: no stream opens, commit fails and replaceFileWith
    // fails too.
    FileReplacement inMissingFolder (scratch.file ("missing/out.txt"));
    EXPECT_EQ (inMissingFolder.openStream(), nullptr);
    EXPECT_FALSE (inMissingFolder.commit());
    EXPECT_FALSE (replaceFileWith (scratch.file ("missing/out.txt"), "x", 1));
    EXPECT_EQ (namesIn (scratch.root()), juce::StringArray ("out.txt"));
}

TEST (FileReplacement, ATargetThatIsNotARegularFileIsLeftAlone)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto fifo = scratch.file ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = scratch.file ("folder");
    ASSERT_TRUE (folder.createDirectory());

    // A FIFO and a directory are each refused before any write, both by the class and by
    // replaceFileWith.
    for (const auto& target : { fifo, folder })
    {
        FileReplacement replacement (target);
        EXPECT_FALSE (replacement.canReplaceTarget()) << target.getFileName();
        EXPECT_EQ (replacement.openStream(), nullptr) << target.getFileName();
        EXPECT_FALSE (replacement.commit()) << target.getFileName();
        EXPECT_FALSE (replaceFileWith (target, "x", 1)) << target.getFileName();
    }
    struct stat info
    {
    };
    // Afterwards the FIFO is still a FIFO and the folder is still a directory. namesIn lists
    // "pipe" but not the directory.
    ASSERT_EQ (::stat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (namesIn (scratch.root()), juce::StringArray ("pipe"));
}

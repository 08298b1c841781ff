/*
 * Checks that RegularFileInputStream reads, seeks and reports its end as a file stream does on a
 * regular file. It must also refuse FIFOs, folders, device files and missing paths with a status
 * that says which, and every read on such a stream must return 0.
 */
#include "core/RegularFile.h"
#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bopwell;

TEST (RegularFileInputStream, ReadsSeeksAndEndsLikeAFileStream)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto file = scratch.file ("bytes.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    RegularFileInputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_EQ (stream.getTotalLength(), 10);

    char bytes[8] = {};
    EXPECT_EQ (stream.read (bytes, 4), 4);
    EXPECT_EQ (juce::String (bytes, 4), "0123");
    // Seeking to 7 leaves three bytes, "789", before the end.
    ASSERT_TRUE (stream.setPosition (7));
    EXPECT_EQ (stream.getPosition(), 7);
    // Past the end a read is short, as with JUCE's file stream.
    EXPECT_EQ (stream.read (bytes, 8), 3);
    EXPECT_EQ (juce::String (bytes, 3), "789");
    EXPECT_TRUE (stream.isExhausted());
    // A negative position is refused and the position stays at the end, 10.
    EXPECT_FALSE (stream.setPosition (-1));
    EXPECT_EQ (stream.getPosition(), 10);
}

TEST (RegularFileInputStream, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    const bopwell::testing::ScratchFolder scratch;
    // Nothing ever writes to it: an open that waited for a writer would never return.
    const auto fifo = scratch.file ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Case
    {
        juce::File file;
        RegularFile::Status status;
    };
    // /dev/zero is a character device, so it counts as not regular. A missing path is cannotOpen
    // instead.
    const Case cases[] = {
        { fifo, RegularFile::Status::notRegular },
        { scratch.folder ("folder.wav"), RegularFile::Status::notRegular },
        { juce::File ("/dev/zero"), RegularFile::Status::notRegular },
        { scratch.file ("missing.wav"), RegularFile::Status::cannotOpen },
    };
    for (const auto& c : cases)
    {
        RegularFileInputStream stream (c.file);
        EXPECT_EQ (stream.status(), c.status) << c.file.getFullPathName();
        EXPECT_FALSE (stream.openedOk()) << c.file.getFullPathName();
        char byte = 0;
        // A refused stream reads no bytes.
        EXPECT_EQ (stream.read (&byte, 1), 0) << c.file.getFullPathName();
    }
}

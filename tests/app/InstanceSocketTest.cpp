/*
 * Exercises claimInstance, which settles each start's role from a Unix socket file. The first
 * start listens on the socket inside a folder it leaves at mode 0700; a later start sends its
 * command line as one frame and is handed over. A start that can do neither either runs alone or
 * reports that the hand-over failed, and each outcome comes with a problem text. The first start's
 * receiver gets each handed command line on the message thread, so the tests wait with
 * eventuallyOnMessageThread. Raw POSIX helpers play the other side: a bare connection sending
 * chosen bytes, a socket left by a crashed start, and a listener that never accepts.
 */
#include "app/InstanceSocket.h"
#include "app/CommandLineFrame.h"
#include "packs/PackFixtures.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace bopwell;

namespace
{

// The command lines one start was handed, in order.
struct Handed
{
    // The receiver keeps a pointer to this object. Each test therefore declares its Handed before
    // the claim that may call it, so the Handed outlives that claim.
    CommandLineReceiver receiver()
    {
        return [this] (const juce::String& commandLine) { lines.add (commandLine); };
    }

    juce::StringArray lines;
};

// A connected socket to the file, or -1.
int connectTo (const juce::File& socketFile)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // copyToUTF8 is bounded by the size of sun_path, so a long path is cut short instead of
    // overrunning the address.
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // A failed socket call returns its -1 as it stands. A failed connect closes the descriptor
    // first so that none is leaked.
    if (fd >= 0 && ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// What a start that crashed leaves behind: a socket file that nothing listens on.
void leaveDeadSocket (const juce::File& socketFile)
{
    socketFile.getParentDirectory().createDirectory();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file. Closing without unlinking leaves that file behind with
    // nothing listening, so a later connect to it is refused.
    ASSERT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (fd);
    ASSERT_TRUE (socketFile.exists());
}

// What a running Bopwell that is stopped (SIGSTOP) or hung looks like from outside: its socket
// listens, and the system takes connections on its behalf, but nothing accepts them.
int listenWithoutAccepting (const juce::File& socketFile, int pending)
{
    socketFile.getParentDirectory().createDirectory();
    ::chmod (socketFile.getParentDirectory().getFullPathName().toRawUTF8(), 0700);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socketFile.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // pending is the listen backlog. With nothing calling accept, connections beyond it find the
    // queue full.
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, pending) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

mode_t permissionsOf (const juce::File& file)
{
    // The zeroed struct makes a failed stat read as mode 0, which fails every 0700 check.
    struct stat info
    {
    };
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 0777;
}

} // namespace

// The later start's command line reaches only the first start, whole and untokenized, with its
// quotes and non-ASCII letters intact. The later start's own receiver is never called, and the
// later start keeps no listener.
TEST (InstanceSocket, ALaterStartHandsItsCommandLineToTheFirstInAPrivateFolder)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socket = scratch.file ("runtime/Bopwell/instance.socket");
    Handed toFirst, toLater;

    const auto first = claimInstance (socket, "/home/ana/first.bopwellpack", toFirst.receiver());
    ASSERT_EQ (first.role, InstanceRole::first) << first.problem;
    ASSERT_NE (first.listener, nullptr);
    EXPECT_EQ (permissionsOf (socket.getParentDirectory()), 0700u);

    const auto commandLine = juce::String::fromUTF8 ("\"/home/ana/My Kits/\xc3\x89t\xc3\xa9.bopwellpack\"");
    const auto later = claimInstance (socket, commandLine, toLater.receiver());
    EXPECT_EQ (later.role, InstanceRole::handedOver) << later.problem;
    EXPECT_EQ (later.listener, nullptr);

    // The hand-over reaches the receiver later, on the message thread, so the check waits for it
    // rather than reading the lines at once.
    ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return ! toFirst.lines.isEmpty(); }));
    EXPECT_EQ (toFirst.lines, juce::StringArray (commandLine));
    EXPECT_TRUE (toLater.lines.isEmpty());
}

// Whatever sits at the socket path, the next start still becomes first. That covers a dead socket,
// a plain file, or a folder opened to everyone. The start then narrows the folder back to 0700 and
// takes a hand-over.
TEST (InstanceSocket, WhatAStartLeftBehindDoesNotStopTheNextFromListening)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> leave;
    };
    const Case cases[] = {
        { "the socket of a start that crashed", leaveDeadSocket },
        { "a plain file", [] (const juce::File& socket) { socket.create(); } },
        { "a folder left open to everyone",
          [] (const juce::File& socket)
          {
              socket.getParentDirectory().createDirectory();
              ::chmod (socket.getParentDirectory().getFullPathName().toRawUTF8(), 0777);
          } },
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh scratch folder, so what one case leaves behind cannot affect the
        // next.
        bopwell::testing::ScratchFolder scratch;
        const auto socket = scratch.file ("Bopwell/instance.socket");
        c.leave (socket);
        Handed toFirst;

        const auto first = claimInstance (socket, {}, toFirst.receiver());
        ASSERT_EQ (first.role, InstanceRole::first) << c.what << ": " << first.problem;
        EXPECT_EQ (permissionsOf (socket.getParentDirectory()), 0700u) << c.what;
        // An empty receiver is enough for a start that is expected to hand over and never listen.
        EXPECT_EQ (claimInstance (socket, "/k.bopwellpack", {}).role, InstanceRole::handedOver) << c.what;
        EXPECT_TRUE (test::eventuallyOnMessageThread ([&] { return toFirst.lines == juce::StringArray ("/k.bopwellpack"); })) << c.what;
    }
}

// Two socket paths are independent: both starts are first, and a hand-over to one reaches only
// that one's receiver.
TEST (InstanceSocket, EachRuntimeFolderHasAFirstStartOfItsOwn)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socketA = scratch.file ("run-a/Bopwell/instance.socket");
    const auto socketB = scratch.file ("run-b/Bopwell/instance.socket");
    Handed toA, toB;

    const auto a = claimInstance (socketA, {}, toA.receiver());
    const auto b = claimInstance (socketB, {}, toB.receiver());
    ASSERT_EQ (a.role, InstanceRole::first) << a.problem;
    ASSERT_EQ (b.role, InstanceRole::first) << b.problem;

    EXPECT_EQ (claimInstance (socketB, "/b.bopwellpack", {}).role, InstanceRole::handedOver);
    ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return ! toB.lines.isEmpty(); }));
    EXPECT_EQ (toB.lines, juce::StringArray ("/b.bopwellpack"));
    EXPECT_TRUE (toA.lines.isEmpty());
}

// Broken or oversized frames from bare connections never reach the receiver, and the listener
// keeps serving. The whole frame sent afterwards is the only line delivered.
TEST (InstanceSocket, WhatIsNotOneWholeFrameOpensNothingAndTheNextStartStillGetsThrough)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socket = scratch.file ("Bopwell/instance.socket");
    Handed toFirst;
    const auto first = claimInstance (socket, {}, toFirst.receiver());
    ASSERT_EQ (first.role, InstanceRole::first) << first.problem;

    const auto whole = *encodeCommandLineFrame ("/home/ana/cut.bopwellpack");
    // Only the header of the whole frame is copied in. The block therefore claims a 25-byte
    // payload while being one byte longer than the largest frame allowed; the rest is unset
    // filler.
    juce::MemoryBlock overLimit (maxCommandLineFrameBytes + 1);
    overLimit.copyFrom (whole.getData(), 0, commandLineFrameHeaderBytes);
    // In order: a connection that sends nothing, half a header, a frame one byte short, and a
    // block over the frame limit.
    const juce::MemoryBlock sent[] = {
        {},
        juce::MemoryBlock (whole.getData(), 2),
        juce::MemoryBlock (whole.getData(), whole.getSize() - 1),
        overLimit,
    };
    for (const auto& bytes : sent)
    {
        const int fd = connectTo (socket);
        ASSERT_GE (fd, 0);
        // MSG_NOSIGNAL turns a write to a peer that has closed into an error return, instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ (::send (fd, bytes.getData(), bytes.getSize(), MSG_NOSIGNAL), static_cast<ssize_t> (bytes.getSize()));
        ::close (fd);
    }

    // One byte over the limit gives handOverFailed with a problem. Nothing from it reaches the
    // receiver, as the final check shows.
    const auto tooLong = claimInstance (socket, juce::String::repeatedString ("a", static_cast<int> (maxHandedCommandLineBytes) + 1), {});
    EXPECT_EQ (tooLong.role, InstanceRole::handOverFailed);
    EXPECT_EQ (tooLong.problem, "The command line is longer than 65536 bytes; the running Bopwell cannot take it");

    EXPECT_EQ (claimInstance (socket, "/home/ana/whole.bopwellpack", {}).role, InstanceRole::handedOver);
    ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return ! toFirst.lines.isEmpty(); }));
    EXPECT_EQ (toFirst.lines, juce::StringArray ("/home/ana/whole.bopwellpack"));
}

// Destroying the claim removes the socket file, so the next start finds nothing and becomes first.
TEST (InstanceSocket, WhenTheFirstStartGoesTheNextOneIsFirst)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socket = scratch.file ("Bopwell/instance.socket");
    {
        const auto first = claimInstance (socket, {}, {});
        ASSERT_EQ (first.role, InstanceRole::first) << first.problem;
        EXPECT_TRUE (socket.exists());
    }
    EXPECT_FALSE (socket.exists());
    EXPECT_EQ (claimInstance (socket, {}, {}).role, InstanceRole::first);
}

// When the socket cannot be used, the start runs alone with no listener and a problem naming the
// cause. The causes are a path too long for a socket address, a folder reached through a symbolic
// link, or a plain file where the folder should be.
TEST (InstanceSocket, WithNoUsableSocketTheStartRunsAlone)
{
    bopwell::testing::ScratchFolder scratch;
    const auto realFolder = scratch.folder ("real");
    const auto link = scratch.file ("link");
    ASSERT_TRUE (realFolder.createSymbolicLink (link, false));
    const auto plainFile = scratch.file ("plain");
    ASSERT_TRUE (plainFile.create());
    // The hundred-letter folder plus /instance.socket already exceeds the 108 bytes of a Linux
    // sun_path, before the scratch root is counted.
    const auto tooLong = scratch.file (juce::String::repeatedString ("d", 100) + "/instance.socket");

    struct Case
    {
        juce::File socket;
        juce::String problem;
    };
    const Case cases[] = {
        { tooLong, "The socket path " + tooLong.getFullPathName() + " is too long" },
        { link.getChildFile ("instance.socket"), "The folder " + link.getFullPathName() + " is not a folder of this user's own" },
        { plainFile.getChildFile ("instance.socket"), "The folder " + plainFile.getFullPathName() + " is not a folder of this user's own" },
    };
    for (const auto& c : cases)
    {
        const auto claim = claimInstance (c.socket, {}, {});
        EXPECT_EQ (claim.role, InstanceRole::alone) << c.socket.getFullPathName();
        EXPECT_EQ (claim.listener, nullptr);
        EXPECT_EQ (claim.problem, c.problem);
    }
}

// A listener that never accepts makes every later start fail with handOverFailed, rather than
// become first or wait without end. The problem text tells the user to end the stuck process.
TEST (InstanceSocket, ARunningBopwellThatDoesNotAnswerFailsEveryLaterStart)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socket = scratch.file ("Bopwell/instance.socket");
    // Room for one waiting connection: the first start waits in it, the later ones find it full.
    const int frozen = listenWithoutAccepting (socket, 1);
    ASSERT_GE (frozen, 0);

    // The frozen listener belongs to this test process, so its pid is the one the message may
    // name. The test also accepts the wording without a process id.
    const auto pid = juce::String (::getpid());
    const juce::StringArray expected {
        "The running Bopwell (process " + pid + ") did not answer within 2 seconds. If it is stopped or hung, end it (kill " + pid
            + "), then start Bopwell again.",
        "The running Bopwell did not answer within 2 seconds. If it is stopped or hung, end it, then start Bopwell again.",
    };
    // Four starts in a row show that a full backlog gives the same failure as the connection left
    // waiting in it.
    for (int start = 0; start < 4; ++start)
    {
        const auto later = claimInstance (socket, "/home/ana/kit.bopwellpack", {});
        EXPECT_EQ (later.role, InstanceRole::handOverFailed) << start;
        EXPECT_TRUE (expected.contains (later.problem)) << start << ": " << later.problem;
    }
    EXPECT_TRUE (socket.exists()); // it is still the running one's
    ::close (frozen);
}

// A frame whose sender has closed before the reply is not delivered, so the receiver ends up
// holding only the later start's line.
TEST (InstanceSocket, AStartThatGaveUpIsNotHandedOverWhenTheRunningOneWakes)
{
    bopwell::testing::ScratchFolder scratch;
    const auto socket = scratch.file ("Bopwell/instance.socket");
    Handed toFirst;
    const auto first = claimInstance (socket, {}, toFirst.receiver());
    ASSERT_EQ (first.role, InstanceRole::first) << first.problem;

    // A whole frame whose sender leaves before the answer comes.
    const auto frame = *encodeCommandLineFrame ("/home/ana/gave-up.bopwellpack");
    const int fd = connectTo (socket);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::send (fd, frame.getData(), frame.getSize(), MSG_NOSIGNAL), static_cast<ssize_t> (frame.getSize()));
    ::close (fd);

    EXPECT_EQ (claimInstance (socket, "/home/ana/waited.bopwellpack", {}).role, InstanceRole::handedOver);
    ASSERT_TRUE (test::eventuallyOnMessageThread ([&] { return ! toFirst.lines.isEmpty(); }));
    EXPECT_EQ (toFirst.lines, juce::StringArray ("/home/ana/waited.bopwellpack"));
}

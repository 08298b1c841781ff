#include "app/InstanceSocket.h"

#include "app/CommandLineFrame.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bopwell
{

namespace
{
    // How long either end waits for the other: a start that connects and then says nothing must
    // not hold up the starts behind it, and a running app that no longer answers must not hold up
    // the start that found it.
    constexpr int exchangeTimeoutMs = 2000;
    constexpr int pendingStarts = 8;
    // What the running Bopwell sends back once it has the whole command line.
    constexpr char handOverAnswer = 'k';

    // A descriptor that is closed when it goes out of scope.
    class Descriptor
    {
    public:
        explicit Descriptor (int descriptor) noexcept : fd (descriptor) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        bool isValid() const noexcept { return fd >= 0; }
        int get() const noexcept { return fd; }
        int release() noexcept { return std::exchange (fd, -1); }

    private:
        int fd;
    };

    juce::String lastError() { return std::strerror (errno); }

    InstanceClaim runAlone (const juce::String& problem) { return { InstanceRole::alone, nullptr, problem }; }
    InstanceClaim handOverFailed (const juce::String& problem) { return { InstanceRole::handOverFailed, nullptr, problem }; }

    std::optional<sockaddr_un> addressOf (const juce::File& socketFile)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName();
        const auto length = path.getNumBytesAsUTF8();
        if (length >= sizeof (address.sun_path))
            return std::nullopt;
        std::memcpy (address.sun_path, path.toRawUTF8(), length);
        return address;
    }

    // Makes the folder when it is missing, and takes every right to it from the group and others.
    // Empty when it is this user's own private folder; otherwise why it cannot be.
    juce::String makePrivateFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        if (! folder.getParentDirectory().createDirectory() || (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST))
            return "Cannot create the folder " + path + ": " + lastError();

        struct stat info
        {
        };
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            return "The folder " + path + " is not a folder of this user's own";
        if ((info.st_mode & 077) != 0 && ::chmod (path.toRawUTF8(), 0700) != 0)
            return "Cannot make the folder " + path + " private: " + lastError();
        return {};
    }

    Descriptor newSocket (int flags = 0) { return Descriptor (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0)); }

    // poll() that carries on through signals; false on any other error.
    bool waitFor (pollfd* watched, nfds_t count, int timeoutMs)
    {
        for (;;)
        {
            if (::poll (watched, count, timeoutMs) >= 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }

    bool sendAll (int fd, const juce::MemoryBlock& bytes)
    {
        const auto* next = static_cast<const char*> (bytes.getData());
        for (auto left = bytes.getSize(); left > 0;)
        {
            const auto sent = ::send (fd, next, left, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            next += sent;
            left -= static_cast<size_t> (sent);
        }
        return true;
    }

    // A Bopwell that is stopped or hung still has its socket, and the system takes a few
    // connections and their bytes on its behalf; only its answer shows that it took them.
    InstanceClaim unanswered (std::optional<pid_t> process)
    {
        const auto seconds = juce::String (exchangeTimeoutMs / 1000);
        if (! process)
            return handOverFailed ("The running Bopwell did not answer within " + seconds
                                   + " seconds. If it is stopped or hung, end it, then start Bopwell again.");
        const auto pid = juce::String (*process);
        return handOverFailed ("The running Bopwell (process " + pid + ") did not answer within " + seconds
                               + " seconds. If it is stopped or hung, end it (kill " + pid + "), then start Bopwell again.");
    }

    // Who is at the other end of a connection, as the system saw them connect or listen.
    std::optional<ucred> peerOf (int connection)
    {
        ucred peer {};
        socklen_t size = sizeof (peer);
        if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
            return std::nullopt;
        return peer;
    }

    std::optional<pid_t> peerProcess (int connection)
    {
        const auto peer = peerOf (connection);
        return peer && peer->pid > 0 ? std::optional<pid_t> (peer->pid) : std::nullopt;
    }

    // Waits for the running Bopwell's one-byte answer.
    bool answered (int connection)
    {
        pollfd watched { connection, POLLIN, 0 };
        char answer = 0;
        return waitFor (&watched, 1, exchangeTimeoutMs) && (watched.revents & POLLIN) != 0 && ::recv (connection, &answer, 1, 0) == 1
               && answer == handOverAnswer;
    }

    InstanceClaim handOver (int connection, const juce::String& commandLine)
    {
        const auto frame = encodeCommandLineFrame (commandLine);
        if (! frame)
            return handOverFailed ("The command line is longer than " + juce::String (maxHandedCommandLineBytes)
                                   + " bytes; the running Bopwell cannot take it");
        if (! sendAll (connection, *frame))
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return unanswered (peerProcess (connection));
            return handOverFailed ("Cannot hand the command line to the running Bopwell: " + lastError());
        }
        // The end of the frame, so the running Bopwell knows it has all of it.
        ::shutdown (connection, SHUT_WR);
        if (! answered (connection))
            return unanswered (peerProcess (connection));
        return { InstanceRole::handedOver, nullptr, {} };
    }

    // Whether the connection's other end runs as this user: the private folder keeps others out,
    // and this keeps them out too should the folder ever be shared.
    bool isFromThisUser (int connection)
    {
        const auto peer = peerOf (connection);
        return peer && peer->uid == ::geteuid();
    }
} // namespace

CommandLineListener::CommandLineListener (int listeningSocket, int stopEvent, const juce::File& socketFile,
                                          CommandLineReceiver receiverToCall) :
    listening (listeningSocket),
    stop (stopEvent), socket (socketFile), receiver (std::make_shared<CommandLineReceiver> (std::move (receiverToCall))),
    thread ([this] { listen(); })
{
}

CommandLineListener::~CommandLineListener()
{
    ::eventfd_write (stop, 1);
    thread.join();
    ::close (listening);
    ::close (stop);
    ::unlink (socket.getFullPathName().toRawUTF8());
    receiver.reset();
}

void CommandLineListener::listen()
{
    pollfd watched[] = { { listening, POLLIN, 0 }, { stop, POLLIN, 0 } };
    while (waitFor (watched, 2, -1) && watched[1].revents == 0)
    {
        // The listening socket does not block, so a start that gave up before it was accepted
        // leaves nothing to wait for.
        const Descriptor connection (::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.isValid() && isFromThisUser (connection.get()))
            serve (connection.get());
    }
}

void CommandLineListener::serve (int connection)
{
    const auto frame = readFrame (connection);
    const auto commandLine = frame ? decodeCommandLineFrame (frame->getData(), frame->getSize()) : std::nullopt;
    // A start that gave up waiting has said it failed; opening its files all the same would not be
    // what it said.
    if (! commandLine || ::send (connection, &handOverAnswer, 1, MSG_NOSIGNAL) != 1)
        return;

    // The app may have let go of the listener by the time the message thread comes to this, and
    // the receiver with it.
    juce::MessageManager::callAsync (
        [weakReceiver = std::weak_ptr<CommandLineReceiver> (receiver), handed = *commandLine]
        {
            if (const auto alive = weakReceiver.lock())
                (*alive) (handed);
        });
}

std::optional<juce::MemoryBlock> CommandLineListener::readFrame (int connection) const
{
    // One byte more than a frame can hold tells a frame that is too long from one that fits.
    juce::MemoryBlock bytes (maxCommandLineFrameBytes + 1);
    size_t received = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (exchangeTimeoutMs);
    pollfd watched[] = { { connection, POLLIN, 0 }, { stop, POLLIN, 0 } };

    while (received < bytes.getSize())
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline || ! waitFor (watched, 2, static_cast<int> (deadline - now)) || watched[1].revents != 0)
            return std::nullopt;
        if (watched[0].revents == 0)
            continue;

        const auto got = ::recv (connection, static_cast<char*> (bytes.getData()) + received, bytes.getSize() - received, 0);
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            return std::nullopt;
        if (got > 0)
            received += static_cast<size_t> (got);
    }
    bytes.setSize (received);
    return bytes;
}

InstanceClaim claimInstance (const juce::File& socketFile, const juce::String& commandLine, CommandLineReceiver receiver)
{
    const auto address = addressOf (socketFile);
    if (! address)
        return runAlone ("The socket path " + socketFile.getFullPathName() + " is too long");
    const auto folder = socketFile.getParentDirectory();
    if (const auto problem = makePrivateFolder (folder); problem.isNotEmpty())
        return runAlone (problem);

    // Two starts at once would both find nothing answering and both listen; holding the folder's
    // lock from the first look to the listen makes the later of them find the earlier.
    const Descriptor folderLock (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! folderLock.isValid() || ::flock (folderLock.get(), LOCK_EX) != 0)
        return runAlone ("Cannot lock the folder " + folder.getFullPathName() + ": " + lastError());

    const auto* socketAddress = reinterpret_cast<const sockaddr*> (&*address);
    const auto connection = newSocket();
    if (! connection.isValid())
        return runAlone ("Cannot make a socket: " + lastError());
    const timeval sendTimeout { exchangeTimeoutMs / 1000, (exchangeTimeoutMs % 1000) * 1000 };
    ::setsockopt (connection.get(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));
    if (::connect (connection.get(), socketAddress, sizeof (*address)) == 0)
        return handOver (connection.get(), commandLine);
    // Every connection the system keeps for it is taken: it has not accepted one for a while.
    if (errno == EAGAIN || errno == ETIMEDOUT)
        return unanswered (std::nullopt);
    if (errno != ECONNREFUSED && errno != ENOENT)
        return handOverFailed ("Cannot reach the running Bopwell: " + lastError());

    ::unlink (socketFile.getFullPathName().toRawUTF8());
    auto listening = newSocket (SOCK_NONBLOCK);
    auto stop = Descriptor (::eventfd (0, EFD_CLOEXEC));
    if (! listening.isValid() || ! stop.isValid() || ::bind (listening.get(), socketAddress, sizeof (*address)) != 0
        || ::listen (listening.get(), pendingStarts) != 0)
        return runAlone ("Cannot listen on " + socketFile.getFullPathName() + ": " + lastError());

    std::unique_ptr<CommandLineListener> listener (
        new CommandLineListener (listening.release(), stop.release(), socketFile, std::move (receiver)));
    return { InstanceRole::first, std::move (listener), {} };
}

} // namespace bopwell

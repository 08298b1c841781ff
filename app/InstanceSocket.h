#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

namespace bopwell
{

// What the running Bopwell does with the command line of a later start; called on the message thread.
using CommandLineReceiver = std::function<void (const juce::String& commandLine)>;

struct InstanceClaim;

// The first start's end of the instance socket: a thread of its own accepts later starts one at a
// time, reads each one's frame, and passes the command lines that decode to the message thread.
// Destroying it, on the message thread, stops the thread, drops whatever was not delivered yet and
// removes the socket file, so the next start becomes the first.
class CommandLineListener
{
public:
    ~CommandLineListener();
    CommandLineListener (const CommandLineListener&) = delete;
    CommandLineListener& operator= (const CommandLineListener&) = delete;

private:
    friend InstanceClaim claimInstance (const juce::File&, const juce::String&, CommandLineReceiver);

    // Takes over both descriptors: the listening socket, and the event that stops the thread.
    CommandLineListener (int listeningSocket, int stopEvent, const juce::File& socketFile, CommandLineReceiver receiver);

    void listen();
    void serve (int connection);
    std::optional<juce::MemoryBlock> readFrame (int connection) const;

    const int listening;
    const int stop;
    const juce::File socket;
    std::shared_ptr<CommandLineReceiver> receiver;
    std::thread thread;
};

enum class InstanceRole
{
    first,          // nothing answered on the socket: this start now listens there
    handedOver,     // the running Bopwell has this start's command line
    handOverFailed, // a Bopwell listens there but did not take the command line: too long, or no answer in time
    alone,          // no socket could be made: this start runs on its own and listens for no one
};

struct InstanceClaim
{
    InstanceRole role = InstanceRole::alone;
    std::unique_ptr<CommandLineListener> listener; // the first start's
    juce::String problem;                          // why, when handing over failed or the start runs alone
};

// Hands the command line to the Bopwell that listens on the socket, or, when nothing answers
// there, makes this start the one that listens. Nothing answering means that no Bopwell runs: a
// file left there by one that crashed is replaced. The socket's folder is made first and kept to
// this user alone, since whatever can connect can open packs in the running app. Each user and
// each runtime folder has its own socket, so their Bopwells never meet.
InstanceClaim claimInstance (const juce::File& socketFile, const juce::String& commandLine, CommandLineReceiver receiver);

} // namespace bopwell

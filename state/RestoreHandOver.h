#pragma once

#include "state/StateRecord.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace bopwell
{

// Carries a decoded state from whichever thread received it to the message thread that applies
// it, and keeps the message the last restore left for the user. Only the newest offer may be
// applied: each offer moves the generation, and an application checks it under the lock it then
// holds to the end.
class RestoreHandOver
{
public:
    struct Pending
    {
        StateRecord record;
        std::uint64_t generation = 0;
    };

    // Parks the record to be applied (or, with none, drops what was parked) and sets the message.
    void offer (std::optional<StateRecord> record, const juce::String& message);
    // The parked record, once; nothing when none waits.
    std::optional<Pending> take();

    // Held while a taken record is applied, so that a newer offer waits for it to finish. Does not
    // own the lock when a newer offer came in after the take: that record is stale.
    std::unique_lock<std::mutex> holdIfCurrent (std::uint64_t generation);
    // With the hold taken.
    void setMessageWhileHeld (const juce::String& message);

    void clearMessage();
    juce::String message() const;
    // Moves with every change of the message.
    int revision() const noexcept { return revisionValue.load(); }

private:
    mutable std::mutex lock;
    std::optional<StateRecord> pending;
    std::uint64_t generation = 0;
    std::uint64_t pendingGeneration = 0;
    juce::String currentMessage;
    std::atomic<int> revisionValue { 0 };
};

} // namespace bopwell

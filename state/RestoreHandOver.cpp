/*
 * Implements the hand-over under one mutex: offer parks a record and stamps it with a new
 * generation, take removes it once, and holdIfCurrent keeps the lock only while that generation is
 * still the newest.
 */
#include "state/RestoreHandOver.h"

namespace bopwell
{

void RestoreHandOver::offer (std::optional<StateRecord> record, const juce::String& message)
{
    const std::lock_guard held (lock);
    // Moved on every offer, empty ones too, so a record already taken stops matching in
    // holdIfCurrent.
    ++generation;
    pending = std::move (record);
    if (pending)
        pendingGeneration = generation;
    setMessageWhileHeld (message);
}

std::optional<RestoreHandOver::Pending> RestoreHandOver::take()
{
    std::optional<StateRecord> record;
    const std::lock_guard held (lock);
    // Swapping leaves pending empty, so a second take returns nothing.
    record.swap (pending);
    if (! record)
        return std::nullopt;
    return Pending { std::move (*record), pendingGeneration };
}

std::unique_lock<std::mutex> RestoreHandOver::holdIfCurrent (std::uint64_t takenGeneration)
{
    std::unique_lock held (lock);
    // The lock is still returned, just not owning it, so callers test owns_lock before applying.
    if (generation != takenGeneration)
        held.unlock();
    return held;
}

void RestoreHandOver::setMessageWhileHeld (const juce::String& message)
{
    currentMessage = message;
    revisionValue.fetch_add (1);
}

void RestoreHandOver::clearMessage()
{
    const std::lock_guard held (lock);
    setMessageWhileHeld ({});
}

juce::String RestoreHandOver::message() const
{
    const std::lock_guard held (lock);
    return currentMessage;
}

} // namespace bopwell

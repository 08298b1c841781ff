/*
 * Sorts a state block by form: empty or oversized input is refused first, a setup container goes
 * to its own decoder, and anything else is read as UTF-8 JSON.
 */
#include "state/StateDecoding.h"

#include "state/SetupContainer.h"
#include "state/StateJson.h"

namespace bopwell
{

juce::String decodeStateBytes (const void* data, std::size_t size, const std::function<StateRecord()>& currentState, StateRecord& record)
{
    if (data == nullptr || size < 1)
        return "State is empty";
    if (size > setupcontainer::maxContainerBytes)
        return "Bopwell setup exceeds the 1 MiB file limit.";
    if (looksLikeSetupContainer (data, size))
        return decodeSetupContainer (data, size, record);

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (size));
    juce::String error;
    // The current state is fetched only here, for converting first-generation settings before
    // parsing.
    if (! stateFromJson (convertFirstGenerationSettings (text, currentState()), record, error))
        return error;
    return {};
}

} // namespace bopwell

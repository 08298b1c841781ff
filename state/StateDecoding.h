#pragma once

#include "state/StateRecord.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace bopwell
{

// Reads a saved state block, whichever of its forms it has: a setup container, or JSON text of any
// version, first-generation settings included. Those are read against the current state, asked
// for only then. Returns "" and fills the record, or the message that says why not.
juce::String decodeStateBytes (const void* data, std::size_t size, const std::function<StateRecord()>& currentState, StateRecord& record);

} // namespace bopwell

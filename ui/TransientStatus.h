#pragma once

#include <juce_core/juce_core.h>

namespace bopwellui
{

// What the user's last action left to say (a pack that did not load, a refused calibration, an
// export that failed): shown on the status line until the next action or pack event replaces it.
// One owner, so every panel that acts writes the same message.
class TransientStatus
{
public:
    void set (juce::String message) { text = std::move (message); }
    void clear() { text.clear(); }

    const juce::String& message() const noexcept { return text; }
    bool isShown() const noexcept { return text.isNotEmpty(); }

private:
    juce::String text;
};

} // namespace bopwellui

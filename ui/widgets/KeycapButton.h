#pragma once

#include "ui/widgets/PressableKey.h"

namespace bopwellui
{

// The small keys of the header: Power (a toggle, 34 x 37), Stop and Options (30 x 33). Each shows a
// symbol rather than its text, which the editor keeps for screen readers; the keys are too small
// for words.
class KeycapButton final : public PressableKey
{
public:
    enum class Kind
    {
        power = 0,
        stop = 1,
        options = 2,
    };

    explicit KeycapButton (Kind kindOfKey);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeycapButton)
};

} // namespace bopwellui

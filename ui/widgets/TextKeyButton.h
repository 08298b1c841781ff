#pragma once

#include "ui/widgets/PressableKey.h"

namespace bopwellui
{

// The wide keys that carry words: Calibrate (160 x 35; also the notice's Continue key) and
// Retry Sensor (116 x 33). The text is whatever the button's text is at the moment.
class TextKeyButton final : public PressableKey
{
public:
    enum class Kind
    {
        calibrate = 0,
        retrySensor = 1,
    };

    explicit TextKeyButton (Kind kindOfKey);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Paper on the dark page, where the key sits.
    FocusRingShape focusRingShape (float unit) const override;

private:
    const Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextKeyButton)
};

} // namespace bopwellui

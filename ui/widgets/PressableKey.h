#pragma once

#include "ui/widgets/FocusRing.h"
#include "ui/widgets/KeyCap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// What every key of the main screen does besides being clicked: it sinks for a moment when
// flashed (a key the keyboard or the app pressed), stays sunk while held (the Options key while its
// menu is open), and wears a ring, drawn by its panel outside the key, when Tab brought focus to it.
class PressableKey : public WithFocusRing<juce::Button>, public juce::Timer
{
public:
    static constexpr int flashMs = 90;

    explicit PressableKey (const juce::String& name);

    void flash();
    void setHeld (bool shouldBeHeld);

    bool looksPressed() const noexcept { return isDown() || flashing || held; }

protected:
    struct Face
    {
        juce::Rectangle<float> area; // the top face, for the legend
        float unit;                  // one design unit at the key's current size
    };

    // Draws the cap over the whole key, sunk when it looks pressed.
    Face paintCap (juce::Graphics& g, const KeyCapColours& colours, juce::Point<float> designSize) const;

private:
    void timerCallback() override;

    bool flashing = false;
    bool held = false;
};

} // namespace bopwellui

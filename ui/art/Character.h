#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/art/CharacterMotion.h"

#include <functional>
#include <optional>

namespace bopwellui
{

// Monotonic milliseconds; the system's high-resolution counter unless a test holds time still.
using MillisecondClock = std::function<double()>;
MillisecondClock systemMillisecondClock();

// The figure in the middle of the page: blinks now and then while nothing plays, holds its arms
// out for one voice and dances with more, bumping with every new voice and sweating at the
// busiest. It is drawn afresh every 16 ms from the time alone, so any instant can be drawn.
class Character final : public juce::Component, private juce::Timer
{
public:
    static constexpr int frameIntervalMs = 16;
    static constexpr float designWidth = 210.0f;
    static constexpr float designHeight = 250.0f;

    explicit Character (MillisecondClock clockToUse = systemMillisecondClock());

    // The clock every frame is drawn at; the next blink is timed afresh on it.
    void setClock (MillisecondClock clockToUse);

    // The status loop's reading: how lively (0 to 4) and the processor's voice start counter; a
    // counter that moved starts the bump again at nowMs, even in the middle of one.
    void show (int intensityNow, int voicesStartedNow, double nowMs);
    int intensity() const noexcept { return shownIntensity; }

    // One tick of the frame timer: a blink starts when one is due and nothing plays, and the figure
    // is drawn again if it has moved since it was last drawn. Returns whether it asked to be.
    bool advanceFrame();

    void paint (juce::Graphics& g) override;

private:
    // Everything a frame's drawing depends on.
    struct Pose
    {
        int intensity = 0;
        double bump = 0.0;
        motion::ArmAngles arms;
        bool eyesClosed = false;
        bool operator== (const Pose&) const = default;
    };

    void timerCallback() override { advanceFrame(); }
    void scheduleNextBlink (double nowMs);
    Pose poseAt (double nowMs) const;

    MillisecondClock clock;
    const juce::Image sweatMark;
    int shownIntensity = 0;
    int voicesStarted = 0;
    double lastStartMs = -1000.0;
    double blinkStartMs = -1000.0;
    double nextBlinkMs = 0.0;
    std::optional<Pose> drawnPose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Character)
};

} // namespace bopwellui

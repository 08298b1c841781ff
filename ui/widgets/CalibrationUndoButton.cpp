/*
 * Draws the round undo key and runs its pending spinner. The timer is the pending state itself:
 * setPending starts or stops it, isPending reports whether it runs, and each tick advances
 * spinnerAngle and repaints. paintButton always lays down the ink disc. It then draws either a
 * veiled disc with a turning arc while pending, or, when idle, a curved arrow with a triangular
 * head.
 */
#include "ui/widgets/CalibrationUndoButton.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"

#include <cmath>

namespace bopwellui
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float arrowRadius = 3.6f;
    constexpr float strokeWidth = 1.3f;

    // The arrow's arc runs from about one o'clock round to nine, where its head points back up.
    constexpr float arrowFrom = 0.6f;
    constexpr float arrowTo = twoPi * 0.75f;
} // namespace

CalibrationUndoButton::CalibrationUndoButton() : WithFocusRing<juce::Button> ("Undo last step") {}

CalibrationUndoButton::~CalibrationUndoButton() { stopTimer(); }

void CalibrationUndoButton::setPending (bool shouldBePending)
{
    // A repeated call with the state already in force returns here, so it neither restarts the
    // timer nor repaints.
    if (shouldBePending == isPending())
        return;
    if (shouldBePending)
        startTimer (spinnerIntervalMs);
    else
        stopTimer();
    repaint();
}

void CalibrationUndoButton::timerCallback()
{
    // fmod keeps the angle within 0..2π. At 0.25 rad per 33 ms tick, one turn takes 26 ticks, a
    // little under a second.
    spinnerAngle = std::fmod (spinnerAngle + spinnerStep, twoPi);
    repaint();
}

void CalibrationUndoButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const DesignFrame frame (getLocalBounds(), designSize, designSize);
    // The disc fills the 14-unit square less half a unit on each side.
    const auto circle = frame.rect (0.0f, 0.0f, designSize, designSize).reduced (frame.length (0.5f));
    const auto centre = circle.getCentre();
    const auto stroke = juce::PathStrokeType (frame.length (strokeWidth), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? palette::ink.brighter (0.4f) : palette::ink);
    g.fillEllipse (circle);

    if (isPending())
    {
        g.setColour (palette::paper.withAlpha (0.3f));
        g.fillEllipse (circle);
        // The arc runs 2 units inside the disc's edge. It spans pendingArc radians, starting from
        // the current spinner angle.
        const auto radius = circle.getWidth() * 0.5f - frame.length (2.0f);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, spinnerAngle, spinnerAngle + pendingArc, true);
        g.setColour (palette::paper);
        g.strokePath (arc, stroke);
        // While pending the arrow is not drawn.
        return;
    }

    const auto radius = frame.length (arrowRadius);
    g.setColour (palette::paper);
    juce::Path arrow;
    arrow.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arrowFrom, arrowTo, true);
    g.strokePath (arrow, stroke);

    // The head at the arc's end, pointing on along it.
    const auto tip = arrow.getCurrentPosition();
    // The triangle's base is 1.2 head-lengths wide and lies 0.2 below the tip; its apex is a full
    // head-length above the tip.
    const auto head = frame.length (2.2f);
    juce::Path arrowHead;
    arrowHead.addTriangle (tip.x - head * 0.6f, tip.y + head * 0.2f, tip.x + head * 0.6f, tip.y + head * 0.2f, tip.x, tip.y - head);
    g.fillPath (arrowHead);
}

FocusRingShape CalibrationUndoButton::focusRingShape (float) const
{
    // The ring sits 3 pixels outside the bounds. Its corner radius is half its width, which makes
    // it a circle when the key is square.
    const auto around = getLocalBounds().toFloat().expanded (3.0f);
    return { around, around.getWidth() / 2.0f, palette::paper };
}

} // namespace bopwellui

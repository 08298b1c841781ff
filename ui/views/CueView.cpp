/*
 * Turns a session cue into what the cue view draws, then paints it. cueFace maps the cue's kind
 * and seconds to one of five layouts, each with an optional big number and a line of text; it
 * needs no component, only the cue and the guard. CueView::show stores the cue and repaints, and
 * paint recomputes the face from the stored cue and hands it to one painter per layout. Each
 * painter sizes its fonts from the component's height, kept within fixed bounds.
 */
#include "ui/views/CueView.h"

#include "diagnostics/SessionScript.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    const juce::Colour panel { 0xff0b0f14 };
    const juce::Colour outline { 0xff39424f };
    const juce::Colour promptInk { 0xff6f7c8c };
    const juce::Colour quietInk { 0xff8b98a8 };
    const juce::Colour brightInk { 0xffdfe9f5 };
    const juce::Colour recordRed { 0xffff3b30 };

    juce::String oneDecimal (double value) { return juce::String::formatted ("%.1f", value); }

    // Any kind without text of its own falls to "Rest", including a measuring cue that cueFace has
    // sent here because it is inside the guard.
    juce::String messageFor (int kind)
    {
        switch (kind)
        {
            case bopwell::SessionStatus::leadIn: return "Get ready...";
            case bopwell::SessionStatus::finished: return "Session complete - file saved";
            case bopwell::SessionStatus::failed: return "Session failed - file is incomplete";
            default: return "Rest";
        }
    }

    // Scales a font height with the view but keeps it readable: 0.11 of a 60-pixel view is 6.6,
    // raised to 10; 0.11 of a 200-pixel view is 22, lowered to 13.
    float clampedHeight (float fraction, float of, float smallest, float largest) { return std::clamp (fraction * of, smallest, largest); }

    void write (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour ink, const juce::Font& font,
                juce::Justification justification = juce::Justification::centred)
    {
        g.setColour (ink);
        g.setFont (font);
        // The final true lets drawText shorten text with an ellipsis when it doesn't fit the area.
        g.drawText (text, area, justification, true);
    }
} // namespace

CueFace cueFace (const SessionCue& cue, double guardSeconds)
{
    using Layout = CueFace::Layout;
    switch (cue.kind)
    {
        case bopwell::SessionStatus::stoppedByUser: return { Layout::prompt, {}, "Press Record session, then hit on the red circle" };
        // Example: 2.3 seconds left shows 3, 0.4 shows 1, and 0 or less still shows 1.
        case bopwell::SessionStatus::countIn:
            // A count-in ends on 1: the window starts as the last second runs out, never on 0.
            return { Layout::countIn, juce::String (std::max (1, static_cast<int> (std::ceil (cue.secondsLeft)))), "next: " + cue.text };
        case bopwell::SessionStatus::measuring:
            // The seconds shown count down to the start of the guard, not to the window's end.
            // With the 0.15 guard, 1.0 s left shows "0.9 s". Once 0.15 s or less remain, the case
            // breaks out to the message layout, which reads "Rest".
            if (cue.secondsLeft > guardSeconds)
                return { Layout::measurement, juce::String (cue.count),
                         cue.text + "     " + oneDecimal (std::max (cue.secondsLeft - guardSeconds, 0.0)) + " s" };
            break;
        case bopwell::SessionStatus::freeRun:
            // A free run shows its seconds as they are, with no guard taken off.
            return { Layout::freeRun, {}, "REC  " + cue.text + "   " + oneDecimal (cue.secondsLeft) + " s" };
        default: break;
    }
    return { Layout::message, {}, messageFor (cue.kind) };
}

void CueView::show (const SessionCue& newCue)
{
    // Every call repaints, even when the new cue matches the one already shown.
    cue = newCue;
    guard = cueRestGuardSeconds;
    repaint();
}

void CueView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto height = bounds.getHeight();
    g.setColour (panel);
    g.fillRoundedRectangle (bounds, 4.0f);

    // The face is derived again on each paint, so the view keeps only the cue and the guard.
    const auto face = cueFace (cue, guard);
    switch (face.layout)
    {
        case CueFace::Layout::prompt:
            write (g, face.line, bounds, promptInk, juce::Font (clampedHeight (0.11f, height, 10.0f, 13.0f)));
            break;
        case CueFace::Layout::countIn: paintCountIn (g, face); break;
        case CueFace::Layout::measurement: paintMeasurement (g, face); break;
        case CueFace::Layout::freeRun: paintFreeRun (g, face); break;
        case CueFace::Layout::message:
            write (g, face.line, bounds, quietInk, juce::Font (clampedHeight (0.12f, height, 11.0f, 15.0f)));
            break;
    }

    // The outline comes last so that no layout paints over it. Reducing the bounds by half a pixel
    // puts the 1-pixel stroke inside the view.
    g.setColour (outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
}

void CueView::paintCountIn (juce::Graphics& g, const CueFace& face) const
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The number fills the top 65% of the view, in a font 45% of its height. The text line starts
    // at 62%, so the two areas overlap slightly.
    write (g, face.number, { 0.0f, 0.0f, width, 0.65f * height }, brightInk, juce::Font (0.45f * height));
    write (g, face.line, { 0.0f, 0.62f * height, width, 0.38f * height }, quietInk,
           juce::Font (clampedHeight (0.11f, height, 10.0f, 15.0f)));
}

void CueView::paintMeasurement (juce::Graphics& g, const CueFace& face) const
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The circle's diameter is 42% of the smaller side, so a 300x100 view gets a 42-pixel circle,
    // centred at 44% of the height.
    const auto diameter = 0.42f * std::min (width, height);
    const auto centreY = 0.44f * height;
    g.setColour (recordRed);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ width / 2.0f, centreY }));
    // The number's box is twice the diameter wide and 0.6 of it tall, centred on the circle. Its
    // bold font is 0.42 of the diameter, kept to 14..26: a 42-pixel circle gives 17.6.
    write (g, face.number, { width / 2.0f - diameter, centreY - 0.3f * diameter, 2.0f * diameter, 0.6f * diameter }, juce::Colours::white,
           juce::Font (clampedHeight (0.42f, diameter, 14.0f, 26.0f), juce::Font::bold));
    write (g, face.line, { 0.0f, 0.76f * height, width, 0.24f * height }, brightInk,
           juce::Font (clampedHeight (0.13f, height, 11.0f, 18.0f)));
}

void CueView::paintFreeRun (juce::Graphics& g, const CueFace& face) const
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The dot is 16% of the height, kept to 8..16 pixels. It sits 12 pixels from the left, centred
    // vertically, and the text starts 8 pixels past the dot's right edge.
    const auto dot = clampedHeight (0.16f, height, 8.0f, 16.0f);
    g.setColour (recordRed);
    g.fillEllipse (12.0f, (height - dot) / 2.0f, dot, dot);
    write (g, face.line, { dot + 20.0f, 0.0f, width - dot - 20.0f, height }, brightInk,
           juce::Font (clampedHeight (0.13f, height, 11.0f, 16.0f)), juce::Justification::centredLeft);
}

} // namespace bopwellui

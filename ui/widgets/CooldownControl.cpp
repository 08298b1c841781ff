/*
 * Provides the cooldown dial's screen-reader description, its tooltip, its drag mapping, and a
 * control that paints a caption, tick marks and a pointer dial scaled from 64 x 59 design units.
 * The slider's value is what everything shows: the constructor and valueChanged both go through
 * showValue, which rewrites the description and tooltip and repaints. A mouse press starts the
 * VerticalDrag only when it lands in the dial square. Drag and release events are handed to that
 * same VerticalDrag, which turns vertical travel into a value through cooldownDragValue.
 */
#include "ui/widgets/CooldownControl.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"
#include "ui/widgets/RotarySweep.h"
#include "ui/widgets/Sketch.h"

namespace bopwellui
{

namespace
{
    constexpr double maximumMs = 150.0;
    constexpr double stepMs = 5.0;
    constexpr double msPerPixel = 1.5;

    // Design units of the 64 x 59 control: the dial fills a 34-unit square under the caption.
    constexpr float dialLeft = 15.0f;
    constexpr float dialTop = 22.0f;
    constexpr float dialSize = 34.0f;
    // The dial's centre is at (32, 39) in design units.
    constexpr float dialCentreX = dialLeft + dialSize / 2.0f;
    constexpr float dialCentreY = dialTop + dialSize / 2.0f;
    constexpr float faceRadius = 12.0f;

    juce::Rectangle<float> dialArea (const DesignFrame& frame) { return frame.rect (dialLeft, dialTop, dialSize, dialSize); }

    void drawCaption (juce::Graphics& g, const DesignFrame& frame)
    {
        g.setColour (palette::paper);
        g.setFont (makeFont (FontFace::handwritten, frame.length (7.5f), true));
        // The caption is fitted to one line and may be squeezed to 0.8 of its width before it is
        // cut.
        g.drawFittedText ("COOLDOWN", frame.rect (0.0f, 2.0f, 64.0f, 17.0f).toNearestInt(), juce::Justification::centred, 1, 0.8f);
    }

    void drawTicks (juce::Graphics& g, const DesignFrame& frame)
    {
        g.setColour (palette::paper.withAlpha (0.75f));
        // The tick radii, 14 to 17 units, lie outside the 12-unit face.
        drawSweepTicks (g, frame.point (dialCentreX, dialCentreY), frame.length (14.0f), frame.length (16.0f), frame.length (17.0f),
                        frame.length (1.2f));
    }

    void drawDial (juce::Graphics& g, const DesignFrame& frame, double fraction)
    {
        const auto centre = frame.point (dialCentreX, dialCentreY);
        const auto face = juce::Rectangle<float> (frame.length (faceRadius * 2.0f), frame.length (faceRadius * 2.0f)).withCentre (centre);
        g.setColour (palette::paper);
        g.fillEllipse (face);
        juce::Path rim;
        rim.addEllipse (face);
        strokeSketched (g, rim, palette::ink, frame.length (1.6f));

        juce::Path pointer;
        pointer.startNewSubPath (centre);
        // The pointer stops 2.5 units short of the face's edge. sweepAngle turns the 0..1 fraction
        // into its angle.
        pointer.lineTo (centre.getPointOnCircumference (frame.length (faceRadius - 2.5f), sweepAngle (fraction)));
        strokeSketched (g, pointer, palette::ink, frame.length (2.4f));
    }
} // namespace

juce::String cooldownDescription (int cooldownMs)
{
    // A cooldown of 0 reads "Off"; a cooldown of 35 ends "35 milliseconds."
    return "Wait after each accepted tap before another tap can play. "
           + (cooldownMs != 0 ? juce::String (cooldownMs) + " milliseconds" : juce::String ("Off")) + ".";
}

juce::String cooldownTooltip (int cooldownMs)
{
    // A cooldown of 35 reads "COOLDOWN - 35 ms".
    return cooldownMs != 0 ? "COOLDOWN - " + juce::String (cooldownMs) + " ms" : juce::String ("COOLDOWN - OFF");
}

// Moving up lowers y, so pressY - currentY is positive and raises the value: from 50 ms, 20 pixels
// up gives 50 + 20 × 1.5 = 80 ms.
double cooldownDragValue (double valueAtPress, float pressY, float currentY) { return valueAtPress + (pressY - currentY) * msPerPixel; }

CooldownControl::CooldownControl() : WithFocusRing<juce::Slider> ("Cooldown")
{
    setUpForVerticalDrag (*this, maximumMs, stepMs);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Sets the description and tooltip for the starting value, before any change notification has
    // arrived.
    showValue();
}

void CooldownControl::showValue()
{
    // The slider holds a double, but the text shows whole milliseconds.
    const auto cooldownMs = juce::roundToInt (getValue());
    setDescription (cooldownDescription (cooldownMs));
    setTooltip (cooldownTooltip (cooldownMs));
    repaint();
}

void CooldownControl::valueChanged() { showValue(); }

void CooldownControl::paint (juce::Graphics& g)
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    drawCaption (g, frame);
    drawTicks (g, frame);
    // The value is turned into its 0..1 place along the slider's range, which sets the pointer's
    // angle.
    drawDial (g, frame, valueToProportionOfLength (getValue()));
}

// The caption is only a caption: presses on it leave the value alone.
void CooldownControl::mouseDown (const juce::MouseEvent& event)
{
    // event.position is in the control's pixels, the same space as the scaled dial square, so
    // presses on the caption never reach press.
    if (dialArea (DesignFrame (getLocalBounds(), designWidth, designHeight)).contains (event.position))
        verticalDrag.press (*this, event);
}

void CooldownControl::mouseDrag (const juce::MouseEvent& event) { verticalDrag.drag (*this, event); }

void CooldownControl::mouseUp (const juce::MouseEvent&) { verticalDrag.release(); }

FocusRingShape CooldownControl::focusRingShape (float) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    // The ring is blue, one unit inside the dial square, with 7-unit corners.
    return { dialArea (frame).reduced (frame.length (1.0f)), frame.length (7.0f), palette::blue };
}

} // namespace bopwellui

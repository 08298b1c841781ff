/*
 * Builds the two large knobs, Sensitivity and Volume, in 136 x 188 design units. Each has a
 * typeable value label and a vertical drag; Sensitivity alone adds a level meter and a threshold
 * tick. Painting is split in two: stillLayer caches the caption, the scale ticks and the knob face
 * in an image kept for each pixel size and tilt, and paint copies that image and draws the moving
 * meter, pointer and tick over it. The slider value drives showValue, while setMeter brings in
 * live levels. A tilt turns the drawing and the label about the control's centre.
 */
#include "ui/widgets/RotaryControl.h"

#include "engine/SensitivityScale.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"
#include "ui/widgets/EmbeddedImage.h"
#include "ui/widgets/RotarySweep.h"
#include "ui/widgets/Sketch.h"

namespace bopwellui
{

namespace
{
    // The top of both knobs' range, and the cap on typed values.
    constexpr int maximumValue = 100;
    // Dragging 440 pixels covers the whole 0..100 range.
    constexpr double pixelsForFullRange = 440.0;

    // Design units of the 136 x 188 control.
    constexpr float centreX = 68.0f;
    // The knob sits low in the control, below the caption area, which ends at 40 units.
    constexpr float centreY = 118.0f;
    constexpr float knobRadius = 56.0f;
    // With a 4-unit width, the meter band spans 61 to 65 units, just outside the 56-unit knob.
    constexpr float meterRadius = 63.0f;
    constexpr float meterWidth = 4.0f;
    // The label spans 26 to 78 units across and is right-aligned.
    constexpr float labelRight = 78.0f;
    constexpr float labelWidth = 52.0f;
    constexpr float labelHeight = 24.0f;
    constexpr float labelFontHeight = 16.0f;

    constexpr float focusRingRadius = 71.0f; // just outside the threshold tick's outer end

    juce::Path arcOnSweep (juce::Point<float> centre, float radius, double fromFraction, double toFraction)
    {
        juce::Path arc;
        // Both ends go through sweepAngle, so the arc follows the same sweep as the pointer.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, sweepAngle (fromFraction), sweepAngle (toFraction), true);
        return arc;
    }

    void strokeRadial (juce::Graphics& g, juce::Point<float> centre, float angle, float inner, float outer, float width)
    {
        // A straight segment along one angle, from the inner radius to the outer one.
        g.drawLine ({ centre.getPointOnCircumference (inner, angle), centre.getPointOnCircumference (outer, angle) }, width);
    }

    void drawScaleTicks (juce::Graphics& g, const DesignFrame& frame)
    {
        g.setColour (palette::paper.withAlpha (0.7f));
        drawSweepTicks (g, frame.point (centreX, centreY), frame.length (60.0f), frame.length (64.0f), frame.length (67.0f),
                        frame.length (1.6f));
    }

    void drawMeter (juce::Graphics& g, const DesignFrame& frame, double level)
    {
        const auto centre = frame.point (centreX, centreY);
        const auto radius = frame.length (meterRadius);
        const juce::PathStrokeType band (frame.length (meterWidth));
        // A faint full-length track is drawn first; the blue level then covers it from the start
        // of the sweep.
        g.setColour (palette::paper.withAlpha (0.18f));
        g.strokePath (arcOnSweep (centre, radius, 0.0, 1.0), band);
        // A level of zero or below draws no blue arc, only the track.
        if (level > 0.0)
        {
            g.setColour (palette::blue);
            g.strokePath (arcOnSweep (centre, radius, 0.0, level), band);
        }
    }

    void drawThresholdTick (juce::Graphics& g, const DesignFrame& frame, double threshold)
    {
        g.setColour (palette::pink);
        // The tick runs from 57 to 68.5 units, across the rim and the whole meter band.
        strokeRadial (g, frame.point (centreX, centreY), sweepAngle (threshold), frame.length (57.0f), frame.length (68.5f),
                      frame.length (3.5f));
    }

    // The knob's face and its sketched rim: they change only with the control's size.
    void drawKnobFace (juce::Graphics& g, const DesignFrame& frame)
    {
        const auto centre = frame.point (centreX, centreY);
        const auto radius = frame.length (knobRadius);

        g.setColour (palette::paper);
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

        // A worn groove inside the rim, as on a knob someone has turned a lot.
        g.setColour (palette::ink.withAlpha (0.22f));
        // The groove sits at 0.81 of the knob's radius.
        g.drawEllipse (juce::Rectangle<float> (radius * 1.62f, radius * 1.62f).withCentre (centre), frame.length (1.2f));

        juce::Path rim;
        rim.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        strokeSketched (g, rim, palette::ink, frame.length (2.5f));
    }

    void drawPointer (juce::Graphics& g, const DesignFrame& frame, double fraction)
    {
        const auto centre = frame.point (centreX, centreY);
        const auto radius = frame.length (knobRadius);
        const auto angle = sweepAngle (fraction);
        juce::Path pointer;
        // The pointer runs from 16% to 72% of the radius, and the hub dot covers its inner end.
        pointer.startNewSubPath (centre.getPointOnCircumference (radius * 0.16f, angle));
        pointer.lineTo (centre.getPointOnCircumference (radius * 0.72f, angle));
        strokeSketched (g, pointer, palette::ink, frame.length (4.5f));
        g.setColour (palette::ink);
        g.fillEllipse (juce::Rectangle<float> (frame.length (7.0f), frame.length (7.0f)).withCentre (centre));
    }
} // namespace

// Reads every digit in order and skips any other character. "7a5" gives 75; "250" gives 2, then
// 25, then 100, capped at maximumValue; text without a digit gives no value.
std::optional<int> typedKnobValue (const juce::String& typed)
{
    // Saturating as the digits come in keeps any length of digits from overflowing.
    std::optional<int> value;
    for (const auto character : typed)
        if (character >= '0' && character <= '9')
            value = std::min (value.value_or (0) * 10 + static_cast<int> (character - '0'), maximumValue);
    return value;
}

double dragValue (double valueAtPress, float pressY, float currentY)
{
    // Upward travel raises the value: 44 pixels up adds 44 × 100 / 440 = 10.
    return valueAtPress + (pressY - currentY) * maximumValue / pixelsForFullRange;
}

double thresholdMarkForValue (double value)
{
    // Maps the knob's percent through the engine's sensitivity scale to the threshold's place on
    // the meter's 0..1 sweep.
    return bopwell::sensitivity::meterThresholdFraction (bopwell::sensitivity::thresholdKForPercent (value));
}

// The caption's initialiser reads hasLevelMeter, so it relies on that member being initialised
// first.
RotaryControl::RotaryControl (Kind kindOfKnob) :
    WithFocusRing<juce::Slider> (kindOfKnob == Kind::sensitivity ? "Sensitivity" : "Volume"), hasLevelMeter (kindOfKnob == Kind::sensitivity),
    caption (embeddedImage (hasLevelMeter ? "sensitivity_crayon_png" : "volume_crayon_png"))
{
    // The range is 0..100 in whole steps.
    setUpForVerticalDrag (*this, maximumValue, 1.0);

    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setBorderSize ({});
    // A single click starts editing, and leaving the field keeps the typed text instead of
    // discarding it.
    valueLabel.setEditable (true, true, false);
    valueLabel.setColour (juce::Label::textColourId, palette::ink);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, palette::ink);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, palette::paper);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, palette::blue);
    // Committed text goes through applyTypedText, which turns it into a value or restores the
    // shown one.
    valueLabel.onTextChange = [this] { applyTypedText(); };
    addAndMakeVisible (valueLabel);
    // Fills in the label and, for Sensitivity, the threshold mark before the first change.
    showValue();
}

void RotaryControl::setMeter (double levelFraction, double thresholdFraction)
{
    // Values are stored as given; drawMeter draws no blue level while the level is zero or below.
    meterLevel = levelFraction;
    meterThreshold = thresholdFraction;
    repaint();
}

void RotaryControl::showValue()
{
    // The tick follows the knob here, so a value change replaces whatever threshold setMeter last
    // gave.
    if (hasLevelMeter)
        meterThreshold = thresholdMarkForValue (getValue());
    // Without notification, setting the text does not fire onTextChange and loop back into
    // applyTypedText.
    valueLabel.setText (juce::String (juce::roundToInt (getValue())), juce::dontSendNotification);
}

void RotaryControl::applyTypedText()
{
    // Only text that holds a digit changes the value; listeners hear of it asynchronously.
    if (const auto typed = typedKnobValue (valueLabel.getText()))
        setValue (*typed, juce::sendNotificationAsync);
    // Text that set nothing, or more than the knob takes, gives way to what the knob now holds.
    showValue();
}

void RotaryControl::valueChanged() { showValue(); }

void RotaryControl::setTilt (float degrees)
{
    // resized re-places the label with the new transform. The repaint then finds the still layer's
    // tilt out of date and renders it again.
    tiltDegrees = degrees;
    resized();
    repaint();
}

juce::AffineTransform RotaryControl::tilt() const
{
    // The rotation pivots on the centre of the bounds, not on the knob's centre.
    const auto centre = getLocalBounds().toFloat().getCentre();
    return juce::AffineTransform::rotation (juce::degreesToRadians (tiltDegrees), centre.x, centre.y);
}

void RotaryControl::paint (juce::Graphics& g)
{
    // Drawn on a 1:1 scale with the pixels it lands on, the still layer is copied, not resampled.
    g.drawImage (stillLayer (PixelLayerSize::of (g, getWidth(), getHeight())), getLocalBounds().toFloat());

    // The tilt is applied only now, because the copied still layer already carries it.
    g.addTransform (tilt());
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    // The meter's band lies outside the rim, so drawing it over the still layer hides nothing.
    if (hasLevelMeter)
        drawMeter (g, frame, meterLevel);
    // The pointer is drawn over the meter, and the threshold tick over both.
    drawPointer (g, frame, valueToProportionOfLength (getValue()));
    if (hasLevelMeter)
        drawThresholdTick (g, frame, meterThreshold);
}

const juce::Image& RotaryControl::stillLayer (const PixelLayerSize& size)
{
    // The caption's resampling and the rim's sketched strokes cost more than the rest of the knob,
    // and the meter repaints it thirty times a second: they are drawn once for each size and tilt.
    if (still.isValid() && size == stillSize && tiltDegrees == stillTilt)
        return still;

    // Recorded before rendering, so later paints at this size and tilt reuse the image.
    stillSize = size;
    stillTilt = tiltDegrees;
    still = renderPixelLayer (size, juce::Image::ARGB,
                              [this] (juce::Graphics& g)
                              {
                                  // The layer is tilted like the live parts so that the two line
                                  // up.
                                  g.addTransform (tilt());
                                  const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
                                  if (caption.isValid())
                                      g.drawImage (caption, frame.rect (8.0f, 8.0f, 120.0f, 32.0f), juce::RectanglePlacement::centred);
                                  // Only Volume has scale ticks. On Sensitivity, the meter band
                                  // takes the same ring.
                                  if (! hasLevelMeter)
                                      drawScaleTicks (g, frame);
                                  drawKnobFace (g, frame);
                              });
    return still;
}

void RotaryControl::resized()
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    // On Volume the label sits one unit lower.
    const float labelTop = hasLevelMeter ? 146.0f : 147.0f;
    valueLabel.setBounds (frame.rect (labelRight - labelWidth, labelTop, labelWidth, labelHeight).toNearestInt());
    // The font height scales with the control.
    valueLabel.setFont (makeFont (FontFace::handwritten, frame.length (labelFontHeight), false));
    // The label turns with the knob.
    valueLabel.setTransform (tilt());
}

// Presses on the value label never arrive here: the label takes them for typing.
void RotaryControl::mouseDown (const juce::MouseEvent& event) { verticalDrag.press (*this, event); }

// The drag continues from the value recorded at the press.
void RotaryControl::mouseDrag (const juce::MouseEvent& event) { verticalDrag.drag (*this, event); }

// Ends the drag, so later moves no longer change the value.
void RotaryControl::mouseUp (const juce::MouseEvent&) { verticalDrag.release(); }

FocusRingShape RotaryControl::focusRingShape (float) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    const auto radius = frame.length (focusRingRadius);
    // A 71-unit circle around the knob's centre: with the corner radius equal to half the side,
    // the rounded square is round.
    return { juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (frame.point (centreX, centreY)), radius, palette::blue };
}

} // namespace bopwellui

#pragma once

#include "ui/widgets/FocusRing.h"
#include "ui/widgets/PixelLayer.h"
#include "ui/widgets/VerticalDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace bopwellui
{

// What typing into a knob's value label sets: the digits 0-9 of the text, everything else
// dropped, limited to 0..100; nothing when no digit is left.
std::optional<int> typedKnobValue (const juce::String& typed);

// A knob's value while dragging: 440 pixels of upward travel sweep the whole 0..100 range.
double dragValue (double valueAtPress, float pressY, float currentY);

// Where the Sensitivity knob's threshold tick sits on its meter, as a fraction of full scale, for
// the knob's value.
double thresholdMarkForValue (double value);

// The Volume and Sensitivity knobs: a 0..100 slider drawn as a hand-drawn knob with its crayon
// caption and its value in a label the user can type into. The Sensitivity knob also carries the
// level meter: the live level as a blue arc and the detection threshold as a pink tick.
class RotaryControl final : public WithFocusRing<juce::Slider>
{
public:
    enum class Kind
    {
        volume,
        sensitivity, // carries the level meter
    };

    static constexpr float designWidth = 136.0f;
    static constexpr float designHeight = 188.0f;

    explicit RotaryControl (Kind kindOfKnob);

    // Turns the whole drawing about the control's centre, as if glued onto the page by hand. The
    // control itself stays upright, so its clip stays a rectangle: a turned component would clip
    // every stroke to a turned outline, which costs more than the drawing.
    void setTilt (float degrees);

    // Both fractions of the meter's full scale, 0..1.
    void setMeter (double levelFraction, double thresholdFraction);
    double getLevelFraction() const noexcept { return meterLevel; }
    double getThresholdFraction() const noexcept { return meterThreshold; }

    // Brings the label, and the threshold tick of a knob with a meter, in line with the value.
    // Every notified change does this itself; a value set without notification needs this call.
    void showValue();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void valueChanged() override;
    // A circle round the knob's face and meter.
    FocusRingShape focusRingShape (float unit) const override;

private:
    void applyTypedText();
    juce::AffineTransform tilt() const;
    // The caption, scale and face at the control's size, in the pixels it is shown in.
    const juce::Image& stillLayer (const PixelLayerSize& size);

    const bool hasLevelMeter;
    const juce::Image caption;
    juce::Label valueLabel;
    VerticalDrag verticalDrag { dragValue };
    float tiltDegrees = 0.0f;
    double meterLevel = 0.0;
    double meterThreshold = 0.0;
    juce::Image still;
    PixelLayerSize stillSize;
    float stillTilt = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryControl)
};

} // namespace bopwellui

/*
 * Draws a Label in one of four calibration modes while its text stays what a screen reader hears.
 * Every setter funnels into show, which starts or stops the spinner timer and stores mode, number
 * and progress. show also sets the spoken text and repaints only when something visible changed.
 * paint then draws from those fields. Layout is in a 320 x 33 design space that DesignFrame maps
 * onto the real bounds, and the painters convert each point and length through it.
 */
#include "ui/widgets/CalibrationStatusLabel.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/DesignFrame.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // The round things sit in a square at the left; words take the rest.
    const juce::Point<float> dialCentre { 17.0f, 16.5f };
    // This is a 22-unit square centred on dialCentre, so the spinner and the countdown ring share
    // a centre.
    const juce::Rectangle<float> spinnerArea { 6.0f, 5.5f, 22.0f, 22.0f };
    constexpr float ringRadius = 11.5f;
    constexpr float tapMarksRadius = 14.0f;
    // Text starts at 34 units, clear of the tap marks, which reach at most 17 + 14 + 1.8 = 32.8.
    constexpr float wordsLeft = 34.0f;

    // Each arc leaves a tenth of its third empty at both ends, so the three groups read apart.
    constexpr float arcMargin = 0.1f;

    juce::Colour arcColour (int arc)
    {
        switch (arc)
        {
            case 0: return palette::sky;   // light
            case 1: return palette::blue;  // medium
            // Any index above 1 gets pink.
            default: return palette::pink; // firm
        }
    }

    // Used for marks not yet tapped and for the countdown's empty ring.
    juce::Colour dim() { return palette::paper.withAlpha (0.3f); }

    // A point on a circle, the angle running clockwise from twelve o'clock.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Angle 0 gives the top point (cx, cy - r), and pi/2 gives (cx + r, cy) on the right,
        // since y grows downward.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }
} // namespace

CalibrationStatusLabel::CalibrationStatusLabel()
{
    setJustificationType (juce::Justification::centred);
    // Text may squeeze to half width before it is cut, and paintText reads the same limit.
    setMinimumHorizontalScale (0.5f);
    setColour (textColourId, palette::paper);
    // Clicks pass through to whatever lies beneath the label.
    setInterceptsMouseClicks (false, false);
}

CalibrationStatusLabel::~CalibrationStatusLabel() { stopTimer(); }

void CalibrationStatusLabel::setPlainText (const juce::String& text) { show (Mode::plain, 0, 0.0, text, false); }

void CalibrationStatusLabel::setCountdown (int newNumber, const juce::String& text, double newProgress)
{
    shownText = text;
    // The spoken text leads with the number: 3 with "Get ready" reads "3\nGet ready". shownText
    // keeps only the words drawn beside the ring.
    show (Mode::countdown, newNumber, std::clamp (newProgress, 0.0, 1.0), juce::String (newNumber) + "\n" + text, false);
}

void CalibrationStatusLabel::setTapProgress (int count, const juce::String& prompt, bool busy)
{
    // For count 7, 7 * 100 / 15 is 46.67, rounded to 47. It is spoken as "7 of 15 steps, 47
    // percent", then the prompt.
    const auto saved = std::clamp (count, 0, tapsPerCalibration);
    const auto percent = juce::roundToInt (saved * 100.0 / tapsPerCalibration);
    shownText = prompt;
    show (Mode::taps, saved, 0.0, juce::String::formatted ("%d of %d steps, %d percent\n", saved, tapsPerCalibration, percent) + prompt,
          busy);
}

// Busy mode draws only the spinner, and its text is empty.
void CalibrationStatusLabel::setBusy() { show (Mode::busy, 0, 0.0, {}, true); }

void CalibrationStatusLabel::show (Mode newMode, int newNumber, double newProgress, const juce::String& spokenText, bool spin)
{
    // The timer is touched only on a change, so a repeat call while spinning doesn't restart it.
    if (spin != isTimerRunning())
    {
        if (spin)
            startTimer (spinnerIntervalMs);
        else
            stopTimer();
    }
    // This is compared before the fields are overwritten, while getText still holds the previous
    // spoken text.
    const auto looksDifferent = newMode != mode || newNumber != number || newProgress != progress || spokenText != getText();
    mode = newMode;
    number = newNumber;
    progress = newProgress;
    setText (spokenText, juce::dontSendNotification);
    if (looksDifferent)
        repaint();
}

void CalibrationStatusLabel::timerCallback()
{
    // 0.25 rad every 33 ms is about 7.6 rad/s, or one turn in about 0.83 s. fmod keeps the angle
    // within one turn.
    spinnerAngle = std::fmod (spinnerAngle + spinnerStep, twoPi);
    repaint();
}

juce::Point<float> CalibrationStatusLabel::tapMarkCentre (int tapIndex)
{
    const auto third = twoPi / 3.0f;
    const auto arc = tapIndex / tapsPerArc;
    const auto step = third * (1.0f - 2.0f * arcMargin) / static_cast<float> (tapsPerArc - 1);
    // For tap 7: arc 1, step = (2pi/3)(0.8)/4 is about 0.419, and angle = 2.094 + 0.209 + 2 *
    // 0.419 is about pi, so the mark sits at six o'clock.
    const auto angle = static_cast<float> (arc) * third + arcMargin * third + static_cast<float> (tapIndex % tapsPerArc) * step;
    return onCircle (dialCentre, tapMarksRadius, angle);
}

void CalibrationStatusLabel::paint (juce::Graphics& g)
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    const auto words = frame.rect (wordsLeft, 0.0f, designWidth - wordsLeft, designHeight);
    switch (mode)
    {
        // Plain mode uses the whole bounds and the spoken text as it is, on up to two lines.
        case Mode::plain: paintText (g, getText(), getLocalBounds().toFloat(), 2); break;
        case Mode::countdown:
            paintCountdown (g);
            paintText (g, shownText, words, 2);
            break;
        case Mode::taps:
            // The prompt stays in the middle, clear of the undo key the editor puts at the right.
            paintTapMarks (g);
            // Trimming wordsLeft from both sides leaves design x 34 to 286.
            paintText (g, shownText, frame.rect (wordsLeft, 0.0f, designWidth - 2.0f * wordsLeft, designHeight), 1);
            break;
        case Mode::busy: break;
    }
    // While the timer runs, the spinner is drawn over any mode, such as taps with busy set.
    if (isTimerRunning())
        paintSpinner (g, frame.rect (spinnerArea.getX(), spinnerArea.getY(), spinnerArea.getWidth(), spinnerArea.getHeight()));
}

void CalibrationStatusLabel::paintSpinner (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    const auto stroke = frame.length (2.2f);
    juce::Path arc;
    // The radius is 11 minus a 2.2 stroke, so 8.8 units, which keeps the stroke inside the square.
    // The arc covers 70% of a turn starting at spinnerAngle.
    arc.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() * 0.5f - stroke, area.getHeight() * 0.5f - stroke, 0.0f,
                       spinnerAngle, spinnerAngle + twoPi * 0.7f, true);
    g.setColour (palette::paper);
    g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void CalibrationStatusLabel::paintCountdown (juce::Graphics& g) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    const auto centre = frame.point (dialCentre.x, dialCentre.y);
    const auto radius = frame.length (ringRadius);
    const auto stroke = frame.length (2.5f);

    g.setColour (dim());
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), stroke);
    // Progress 0 draws only the dim ring. Progress 0.5 fills clockwise from twelve to six.
    if (progress > 0.0)
    {
        juce::Path filled;
        filled.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, twoPi * static_cast<float> (progress), true);
        g.setColour (palette::sky);
        g.strokePath (filled, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
    paintText (g, juce::String (number), juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 1);
}

void CalibrationStatusLabel::paintTapMarks (juce::Graphics& g) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    const auto radius = frame.length (tapMarkRadius);
    for (int tap = 0; tap < tapsPerCalibration; ++tap)
    {
        const auto designCentre = tapMarkCentre (tap);
        const auto mark = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (frame.point (designCentre.x, designCentre.y));
        // Taps below number are filled in their arc's colour. With number 7, all of the first arc
        // and two marks of the second are filled.
        if (tap < number)
        {
            g.setColour (arcColour (tap / tapsPerArc));
            g.fillEllipse (mark);
        }
        else
        {
            g.setColour (dim());
            // The outline is shrunk by half its stroke, so an empty mark takes the same size as a
            // filled one.
            g.drawEllipse (mark.reduced (frame.length (0.4f)), frame.length (0.8f));
        }
    }
}

void CalibrationStatusLabel::paintText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, int lines) const
{
    const DesignFrame frame (getLocalBounds(), designWidth, designHeight);
    g.setColour (findColour (textColourId));
    // The label's font height is taken as a design length and passed through the frame, so the
    // text grows with the label like the marks do.
    g.setFont (getFont().withHeight (frame.length (getFont().getHeight())));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, lines, getMinimumHorizontalScale());
}

} // namespace bopwellui

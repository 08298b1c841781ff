#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The line under the Calibrate key (320 x 33) that walks the user through a calibration: a plain
// message, the countdown before the taps with its ring, the fifteen taps as marks in three arcs
// (light, medium, firm) with the next tap's prompt, or a spinner while Bopwell is busy. Its text
// is what a screen reader hears, so every mode keeps one.
class CalibrationStatusLabel final : public juce::Label, public juce::Timer
{
public:
    enum class Mode
    {
        plain,
        countdown,
        taps,
        busy,
    };

    static constexpr float designWidth = 320.0f;
    static constexpr float designHeight = 33.0f;
    static constexpr int tapsPerCalibration = 15;
    static constexpr int tapsPerArc = 5;
    static constexpr int spinnerIntervalMs = 33;
    static constexpr float spinnerStep = 0.25f;

    CalibrationStatusLabel();
    ~CalibrationStatusLabel() override;

    void setPlainText (const juce::String& text);
    // progress is clamped to 0..1.
    void setCountdown (int number, const juce::String& text, double progress);
    // count is clamped to 0..15.
    void setTapProgress (int count, const juce::String& prompt, bool busy);
    void setBusy();

    Mode getMode() const noexcept { return mode; }
    int getNumber() const noexcept { return number; } // the countdown's number or the saved taps
    double getProgress() const noexcept { return progress; }
    bool isSpinning() const noexcept { return isTimerRunning(); }
    float getSpinnerAngle() const noexcept { return spinnerAngle; }

    // Where a tap's mark sits, in design units: arc k of the three holds taps 5k to 5k + 4.
    static juce::Point<float> tapMarkCentre (int tapIndex);
    static constexpr float tapMarkRadius = 1.8f;

    void paint (juce::Graphics& g) override;
    // Turns the spinner one step.
    void timerCallback() override;

private:
    void show (Mode newMode, int newNumber, double newProgress, const juce::String& spokenText, bool spin);

    void paintSpinner (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintCountdown (juce::Graphics& g) const;
    void paintTapMarks (juce::Graphics& g) const;
    void paintText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, int lines) const;

    Mode mode = Mode::plain;
    int number = 0;
    double progress = 0.0;
    juce::String shownText; // the countdown's words or the tap prompt, without the spoken prefix
    float spinnerAngle = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationStatusLabel)
};

} // namespace bopwellui

#pragma once

#include "ui/CalibrationRules.h"
#include "ui/EditorServices.h"
#include "ui/panels/EditorPanel.h"
#include "ui/widgets/CalibrationStatusLabel.h"
#include "ui/widgets/CalibrationUndoButton.h"
#include "ui/widgets/TextKeyButton.h"

#include <functional>

namespace bopwellui
{

// Setting Bopwell up for the surface: the Calibrate key and its confirmations, the line that
// walks the user through a calibration (and carries the screen's warnings when nothing else
// holds it), the undo key, Apply and Retry for a result under review, and Retry Sensor.
class CalibrationPanel final : public EditorPanel
{
public:
    explicit CalibrationPanel (EditorServices& services);

    void show (const bopwell::ProcessorStatus& status, const bopwell::ProcessorTexts& texts, double nowMs) override;

    // After Apply, so the knobs show the applied calibration without waiting for a tick.
    std::function<void()> onCalibrationApplied;

    // Asks first, then puts the built-in calibration back in force.
    void confirmFactoryCalibration();

private:
    std::vector<Placement> layout() override;

    void calibratePressed();
    void confirmCalibrationStart (const juce::String& title, const juce::String& message, const juce::String& startText);
    void ask (const juce::String& title, const juce::String& message, const std::vector<DialogButton>& buttons,
              std::function<void (CalibrationPanel&, int)> onResult);
    void stopCalibrationAnswered (bool stop);
    void startCalibration();
    void undoPressed();
    void retryPressed();
    void retrySensorPressed();

    void showLabel (const CalibrationLabelContent& content);
    void showCalibrateKey (const bopwell::ProcessorStatus& status);
    void showSensorRetry (const bopwell::ProcessorStatus& status);
    bool statusLineTakesLabel (const bopwell::ProcessorStatus& status, double nowMs) const;

    EditorServices& services;
    TextKeyButton calibrateButton { TextKeyButton::Kind::calibrate };
    juce::TextButton applyButton { "Apply" }, retryButton { "Retry" };
    CalibrationStatusLabel calibrationStatus;
    CalibrationUndoButton undoButton;
    TextKeyButton retrySensorButton { TextKeyButton::Kind::retrySensor };

    SurfaceWatch surfaceWatch;
    double calibrationStoppedUntilMs = 0.0;
    bool undoPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};

} // namespace bopwellui

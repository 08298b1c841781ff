#pragma once

#include "calibration/CalibrationResult.h"

#include <atomic>

namespace bopwell
{

// The last calibration's outcome as the editor presents it: a result ready to be applied, or a
// failure being shown, or neither. Changed on the message thread; its flags may be read anywhere.
class CalibrationOutcome
{
public:
    const CalibrationResult& result() const noexcept { return current; }
    bool isReady() const noexcept { return ready.load(); }
    bool isFailureShown() const noexcept { return failureShown.load(); }

    // A new calibration starts: nothing is ready, nothing is shown.
    void clearFlags() noexcept;
    // Forgets the result as well, as installing another profile does.
    void discard();
    // Shows a failure that ended the calibration before its analysis, with its detail text.
    void showFailure (int code);
    // Keeps an analysed result; true when the calibration was accepted and its profile can be
    // installed, which makes it ready, else its failure is shown.
    bool takeAnalysed (CalibrationResult analysed, bool accepted);
    // The result is ready to be applied, whatever it holds; applying checks it again.
    void makeReady (CalibrationResult result);
    void markApplied() noexcept { ready.store (false); }

private:
    CalibrationResult current;
    std::atomic<bool> ready { false };
    std::atomic<bool> failureShown { false };
};

} // namespace bopwell

/*
 * Moves the outcome between three states (ready, failure shown, or neither) by setting its result
 * and two atomic flags together. takeAnalysed always sets exactly one of the two flags, while
 * makeReady sets ready and leaves failureShown as it was.
 */
#include "calibration/CalibrationOutcome.h"

#include "calibration/CalibrationTexts.h"

namespace bopwell
{

void CalibrationOutcome::clearFlags() noexcept
{
    ready.store (false);
    failureShown.store (false);
}

void CalibrationOutcome::discard()
{
    clearFlags();
    current = CalibrationResult {};
}

void CalibrationOutcome::showFailure (int code)
{
    current = CalibrationResult {};
    // Ratios of 1 read as "nothing measured" on the technical line.
    current.shakeRatio = 1.0;
    current.segmentRatio = 1.0;
    current.calibrationResultCode = code;
    current.detail = calibrationDetailFor (code);
    ready.store (false);
    failureShown.store (true);
}

bool CalibrationOutcome::takeAnalysed (CalibrationResult analysed, bool accepted)
{
    current = std::move (analysed);
    // A result the caller accepted still fails here when its threshold level is 0 or below, or
    // when its profile is not installable.
    const bool usable = accepted && current.succeeded && current.thresholdLevel > 0.0 && current.isInstallable();
    ready.store (usable);
    failureShown.store (! usable);
    return usable;
}

void CalibrationOutcome::makeReady (CalibrationResult result)
{
    current = std::move (result);
    ready.store (true);
}

} // namespace bopwell

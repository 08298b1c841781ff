#pragma once

#include "calibration/CalibrationResult.h"
#include "core/DesktopPlatform.h"

#include <string>

namespace bopwell
{

// The user's message for a calibration result code.
std::string calibrationMessageFor (int code, DesktopPlatform platform = buildPlatform);

// The technical detail a failure code is published with.
std::string calibrationDetailFor (int code);

// What the calibration screens show of a result.
std::string acceptedCalibrationText (const CalibrationResult& result);
std::string failedCalibrationText (const CalibrationResult& result, DesktopPlatform platform = buildPlatform);
std::string technicalCalibrationText (const CalibrationResult& result);
std::string failedTechnicalCalibrationText (const CalibrationResult& result);

// Why a calibration cannot start while the sensor is silent, and what the user can do about it:
// on macOS the system withholds the sensor until Bopwell is allowed; on Linux the accelerometer's
// device is the user's only through the udev rule, and must not be held by another program.
std::string silentSensorRefusal (DesktopPlatform platform = buildPlatform);

// "Light Tap", "Medium Tap" or "Firm Tap": what the next tap should be.
std::string tapInstruction (int tapCount);
std::string calibrationProgressText (int tapCount, const std::string& instruction);

} // namespace bopwell

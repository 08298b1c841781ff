/*
 * Turns calibration result codes and results into the lines the calibration screens show, for the
 * user and for the technical line. Numbers go in through a printf-style helper that first measures
 * its text. Code lookups are switches, so an unknown code falls back to the interrupted message or
 * the generic capture-failed detail.
 */
#include "calibration/CalibrationTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bopwell
{

namespace
{
    template <typename... Args>
    std::string format (const char* pattern, Args... args)
    {
        // A null buffer of size 0 makes snprintf only count, returning the length the text needs
        // without its terminator.
        const int length = std::snprintf (nullptr, 0, pattern, args...);
        // A negative length, which snprintf returns on an encoding error, gives an empty string
        // instead of a huge allocation.
        std::string text (static_cast<size_t> (std::max (length, 0)), '\0');
        // The size passed is one more than the string's length because std::string keeps room for
        // its terminating null, which snprintf writes there. The string therefore ends up exactly
        // length characters long.
        std::snprintf (text.data(), text.size() + 1, pattern, args...);
        return text;
    }
} // namespace

std::string calibrationMessageFor (int code, DesktopPlatform platform)
{
    switch (code)
    {
        case 1: return "Not enough sensor data. Try again.";
        case 2: return "Calibration was interrupted. Try again.";
        case 3: return "A tap wasn't captured clearly. Try again.";
        case 4: return "Couldn't learn the vibration pattern. Try again.";
        case 5: return "A tap wasn't captured clearly. Try again.";
        case 6: return "Couldn't measure a reliable result. Try again.";
        case 7: return "The surface response wasn't clear. Tap the same spot firmly.";
        case 8: return "The surface response wasn't clear. Tap the same spot firmly.";
        case 9: return "The sensor stopped. Retry the sensor, then try again.";
        case 10: return "Calibration was interrupted. Try again.";
        // The only message that names the machine, through computerName, so its wording follows
        // the platform passed in.
        case 11: return std::string ("Keep the ") + computerName (platform) + " still and try again.";
        case 12: return "Move to a steadier surface and try again.";
        default: return "Calibration was interrupted. Try again.";
    }
}

std::string calibrationDetailFor (int code)
{
    switch (code)
    {
        case 1: return "The background measurement did not receive enough sensor data";
        case 9: return "Sensor stopped during calibration";
        case 11: return "Movement was detected during the quiet background check";
        case 12: return "Background vibration changed too much during measurement";
        default: return "Calibration capture failed";
    }
}

std::string acceptedCalibrationText (const CalibrationResult& result)
{
    // Above 1.5 the accepted text adds advice to recalibrate. A failure from showFailure sets
    // shakeRatio to 1.0, so it never reaches that branch.
    if (result.shakeRatio > 1.5)
        return format (
            "Calibration OK - margin %.1fx.  Press Apply.  (Background shook during capture - if detection feels off, recalibrate in "
            "a stiller moment.)",
            result.margin);
    return format ("Calibration OK - margin %.1fx.  Press Apply.", result.margin);
}

std::string failedCalibrationText (const CalibrationResult& result, DesktopPlatform platform)
{
    return calibrationMessageFor (result.calibrationResultCode, platform) + "\nPress Power to use your previous calibration.";
}

std::string technicalCalibrationText (const CalibrationResult& result)
{
    // removal is a fraction shown as a percent, and %% prints a literal percent sign: 0.873
    // appears as "removal 87.3%".
    return format ("removal %.1f%%  bg %.6f (raw %.6f x%.1f)  weak %.5f  margin %.1fx  thr %.5f  [%s]", result.removal * 100.0,
                   result.background, result.backgroundRaw, result.shakeRatio, result.weakLevel, result.margin, result.thresholdLevel,
                   result.detail.c_str());
}

std::string failedTechnicalCalibrationText (const CalibrationResult& result)
{
    // The margin is printed to two decimals beside a fixed gate of 2.0x. A margin of 1.734 reads
    // "margin 1.73x (gate 2.0x)".
    return "CALIBRATION FAILED - " + result.detail + format ("   margin %.2fx (gate 2.0x)", result.margin);
}

std::string silentSensorRefusal (DesktopPlatform platform)
{
    if (platform == DesktopPlatform::macOS)
        return "Motion sensor is not sending data. Allow Bopwell in macOS Privacy & Security, then press Retry sensor.";
    return "Motion sensor is not sending data. Install Bopwell's udev rule and reload it (sudo udevadm control --reload-rules && sudo "
           "udevadm trigger), make sure no other program holds the accelerometer, then press Retry sensor.";
}

std::string tapInstruction (int tapCount)
{
    // Adding 3 before the second modulo keeps negative counts in 0 to 2. A count of -1 gives ((-1
    // % 3) + 3) % 3 = 2, Firm Tap, and 3 gives 0, Light Tap.
    switch (((tapCount % 3) + 3) % 3)
    {
        case 0: return "Light Tap";
        case 1: return "Medium Tap";
        default: return "Firm Tap";
    }
}

std::string calibrationProgressText (int tapCount, const std::string& instruction)
{
    // Clamped to the fifteen steps, so counts outside 0 to 15 still give a percent between 0 and
    // 100.
    const int done = std::clamp (tapCount, 0, 15);
    // Rounded to the nearest whole percent: 7 done gives 700 / 15 = 46.67, shown as "7 of 15
    // steps, 47 percent".
    const auto percent = static_cast<int> (std::lround (done * 100.0 / 15.0));
    return format ("%d of %d steps, %d percent\n%s", done, 15, percent, instruction.c_str());
}

} // namespace bopwell

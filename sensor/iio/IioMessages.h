/*
 * Fixed user-facing texts for each way the IIO accelerometer source fails or falls back, kept as
 * compile-time constants so that showing one allocates nothing.
 */
#pragma once

// What the IIO source tells the user, in the fixed texts the sensor reader carries.
namespace bopwell::iio::messages
{

inline constexpr const char* noAccelerometer = "No accelerometer was found, so the virtual desk plays (keys 1 to 9).";
// By their texts, notThere is for a chosen device that is absent, and removed is for one that went
// away.
inline constexpr const char* notThere = "The chosen accelerometer is not there (device removed?)";
inline constexpr const char* removed = "Accelerometer disappeared (device removed?)";
// Adjacent literals join into one text; the escaped quotes keep the commands copyable.
inline constexpr const char* permission =
    "Bopwell may not read the accelerometer. Install Bopwell's udev rule (the package does), reload the rules with "
    "\"sudo udevadm control --reload-rules && sudo udevadm trigger\", then press Retry sensor.";
// For when neither the buffer nor single-axis reads work.
inline constexpr const char* busy =
    "The accelerometer is held by another program, usually the desktop's screen-rotation service (iio-sensor-proxy), and its "
    "axes cannot be read one by one either. Stop that service, then press Retry sensor.";
// For when the buffer is held but the axes can still be read one at a time.
inline constexpr const char* polledWhileBusy =
    "The accelerometer's buffer is held by another program, usually the desktop's screen-rotation service (iio-sensor-proxy); "
    "Bopwell reads the axes one by one meanwhile, at up to 200 Hz, so light taps may be missed.";
inline constexpr const char* polledWithoutBuffer =
    "This accelerometer has no buffer; Bopwell reads its axes one by one, at up to 200 Hz, so light taps may be missed.";
// The texts from here on describe device data or setup that cannot be used.
inline constexpr const char* tooSlow = "The accelerometer reports too slowly for taps.";
inline constexpr const char* unreadableScans = "The accelerometer describes its data in a way Bopwell cannot read.";
inline constexpr const char* noScale = "The accelerometer does not say how large its counts are.";
inline constexpr const char* setupFailed = "Could not set up the accelerometer's buffer.";
inline constexpr const char* readFailed = "Reading the accelerometer failed.";

} // namespace bopwell::iio::messages

#pragma once

#include "core/DesktopPlatform.h"

#include <juce_core/juce_core.h>

// The calibration dialogs' messages that name the user's computer, in the words of each platform.
namespace bopwellui
{

// What the confirmation before a calibration asks of the taps.
juce::String calibrationGuidanceText (bopwell::DesktopPlatform platform = bopwell::buildPlatform);

// What the confirmation before restoring the factory calibration warns of.
juce::String factoryCalibrationWarning (bopwell::DesktopPlatform platform = bopwell::buildPlatform);

} // namespace bopwellui

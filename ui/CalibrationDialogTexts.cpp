/*
 * Builds two calibration dialog texts, the tapping guidance and the factory-profile warning. Each
 * splices computerName for the given platform into fixed English sentences, so the text names the
 * machine the user is on.
 */
#include "ui/CalibrationDialogTexts.h"

namespace bopwellui
{

juce::String calibrationGuidanceText (bopwell::DesktopPlatform platform)
{
    return juce::String ("During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" "
                         "means the upper end of that normal range, not excessive force. When tapping the ")
           + bopwell::computerName (platform) + " directly, use only light, controlled taps with a bare fingertip.";
}

juce::String factoryCalibrationWarning (bopwell::DesktopPlatform platform)
{
    return juce::String ("This replaces your current calibration with Bopwell's built-in quick-start profile. It may not match your ")
           + bopwell::computerName (platform) + " or surface.";
}

} // namespace bopwellui

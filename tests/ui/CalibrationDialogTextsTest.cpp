/*
 * Checks that the calibration guidance and the factory-profile warning read the same on each
 * desktop platform, except for how they name the computer.
 */
#include "ui/CalibrationDialogTexts.h"

#include <gtest/gtest.h>

using bopwell::DesktopPlatform;
using namespace bopwellui;

TEST (CalibrationDialogTexts, NameTheComputerInEachPlatformsWords)
{
    struct Case
    {
        DesktopPlatform platform;
        const char* guidance;
        const char* factoryWarning;
    };
    // Each platform's texts are given in full, so any change to their wording also shows here.
    const Case cases[] {
        { DesktopPlatform::macOS,
          "During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" means the upper end of "
          "that normal range, not excessive force. When tapping the MacBook directly, use only light, controlled taps with a bare "
          "fingertip.",
          "This replaces your current calibration with Bopwell's built-in quick-start profile. It may not match your MacBook or "
          "surface." },
        { DesktopPlatform::linuxDesktop,
          "During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" means the upper end of "
          "that normal range, not excessive force. When tapping the laptop directly, use only light, controlled taps with a bare "
          "fingertip.",
          "This replaces your current calibration with Bopwell's built-in quick-start profile. It may not match your laptop or "
          "surface." },
    };
    // Both texts come from the platform passed in, not from the build, so both cases run on either
    // system.
    for (const auto& c : cases)
    {
        // The warning serves as the trace label because it differs between the two platforms.
        SCOPED_TRACE (c.factoryWarning);
        EXPECT_EQ (calibrationGuidanceText (c.platform), c.guidance);
        EXPECT_EQ (factoryCalibrationWarning (c.platform), c.factoryWarning);
    }
}

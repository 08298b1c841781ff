/*
 * Checks that the about message names a three-part release number and a seven-digit hex commit or
 * "unknown", then fixed update-check wording.
 */
#include "ui/AboutBox.h"

#include <gtest/gtest.h>

#include <regex>

TEST (SensorMidiEditorAbout, NamesTheReleaseAndTheCommitOfTheBuildAndOffersNoUpdateCheck)
{
    // regex_match must match the whole message, so any extra text, even a trailing newline, fails
    // the test.
    const std::regex expected ("Bopwell [0-9]+\\.[0-9]+\\.[0-9]+\nBuild ([0-9a-f]{7}|unknown)\n\n"
                               "Update check will be enabled once the Bopwell homepage is live\\. Updates are manual - no automatic "
                               "checks or notifications\\.");
    EXPECT_TRUE (std::regex_match (bopwellui::aboutMessage().toStdString(), expected)) << bopwellui::aboutMessage();
}

/*
 * Checks chooseSensor, which picks the id to play from the saved choice and the accelerometers
 * found, best first. The saved one is kept while it is found and either usable or polled only.
 * Otherwise the first listed one is taken in these cases. The result is virtual when the virtual
 * desk was saved or nothing playable is found.
 */
#include "app/SensorChoice.h"

#include <gtest/gtest.h>

using namespace bopwell;
using iio::Usability;

namespace
{
// Builds a found accelerometer with only an id and a usability, usable unless told otherwise.
iio::Accelerometer sensor (const char* id, Usability usability = Usability::usable)
{
    iio::Accelerometer found;
    found.id = id;
    found.usability = usability;
    return found;
}
} // namespace

TEST (SensorChoice, PlaysTheSavedChoiceWhileItCanElseTheBestElseTheVirtualDesk)
{
    struct Case
    {
        const char* what;
        std::string saved;
        std::vector<iio::Accelerometer> found; // best first, as findAccelerometers lists them
        std::string chosen;
    };
    const Case cases[] {
        { "nothing found", "", {}, "virtual" },
        { "nothing saved", "", { sensor ("iio:device1"), sensor ("iio:device0") }, "iio:device1" },
        { "a saved accelerometer", "iio:device0", { sensor ("iio:device1"), sensor ("iio:device0") }, "iio:device0" },
        { "the virtual desk saved", "virtual", { sensor ("iio:device1") }, "virtual" },
        { "the saved one gone", "iio:device5", { sensor ("iio:device1") }, "iio:device1" },
        { "the saved one busy, polled", "iio:device0", { sensor ("iio:device1"), sensor ("iio:device0", Usability::polledOnly) },
          "iio:device0" },
        { "the saved one no longer permitted", "iio:device0", { sensor ("iio:device1"), sensor ("iio:device0", Usability::noPermission) },
          "iio:device1" },
        { "only unplayable ones", "", { sensor ("iio:device0", Usability::tooSlow), sensor ("hdaps", Usability::tooSlow) }, "virtual" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseSensor (c.saved, c.found), c.chosen) << c.what;
}

/*
 * Tests findAccelerometers over a fake sysfs tree built in a scratch folder and read through
 * RootedFiles. Each found sensor carries its device id, driver name, rate attribute, whether it
 * streams through a buffer, its range in g, its playable rate and a usability verdict, and the
 * list comes back ranked. putAttribute writes single sysfs files for cases a fake device cannot
 * shape alone: a light sensor, a slow rate list, a buffer already enabled, an hdaps position file
 * and a gyroscope on the same chip.
 */
#include "sensor/iio/Accelerometers.h"

#include "IioFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace bopwell;
using namespace bopwell::iio;
using bopwell::testing::putAttribute;

namespace
{
struct Tree
{
    // Builds one fake accelerometer under the root; build returns an empty string on success.
    FakeAccelerometer add (FakeAccelerometerOptions options)
    {
        FakeAccelerometer fake (root.getFullPathName().toStdString(), options);
        EXPECT_EQ (fake.build(), "");
        return fake;
    }

    std::vector<Accelerometer> found() { return findAccelerometers (files); }

    bopwell::testing::ScratchFolder scratch;
    juce::File root = scratch.folder ("root");
    RootedFiles files { root.getFullPathName().toStdString() };
};
} // namespace

TEST (Accelerometers, NoneWhereTheKernelOffersNone)
{
    Tree tree;
    EXPECT_TRUE (tree.found().empty());
    putAttribute (tree.root, "sys/bus/iio/devices/iio:device0/name", "als"); // a light sensor is not one
    putAttribute (tree.root, "sys/bus/iio/devices/iio:device0/in_illuminance_raw", "12");
    EXPECT_TRUE (tree.found().empty());
}

TEST (Accelerometers, DescribesEachDriverShape)
{
    struct Case
    {
        DriverShape shape;
        const char* name;
        const char* rateAttribute;
        double playableRate;
        double rangeG;
    };
    // Range in g is the largest raw count times the driver's scale in m/s² per count, divided by
    // 9.80665. For bmc150, 2048 * 0.009582 = 19.62 m/s², about 2.0 g. The lis3dh shape plays at
    // 400 Hz, the other two at 1000 Hz.
    const Case cases[] {
        { DriverShape::hidSensor, "accel_3d", "in_accel_sampling_frequency", 1000.0, 2147483648.0 * 0.000009806650 / 9.80665 },
        { DriverShape::bmc150, "bmc150_accel", "sampling_frequency", 1000.0, 2048 * 0.009582 / 9.80665 },
        { DriverShape::stAccel, "lis3dh", "sampling_frequency", 400.0, 2048 * 0.009576 / 9.80665 },
    };
    for (const auto& c : cases)
    {
        Tree tree;
        tree.add ({ .shape = c.shape, .deviceNumber = 2 });
        const auto found = tree.found();
        ASSERT_EQ (found.size(), 1u) << c.name;
        EXPECT_EQ (found[0].id, "iio:device2");
        EXPECT_EQ (found[0].name, c.name);
        EXPECT_TRUE (found[0].buffered);
        EXPECT_EQ (found[0].rateAttribute, c.rateAttribute);
        EXPECT_DOUBLE_EQ (found[0].playableRateHz(), c.playableRate) << c.name;
        EXPECT_NEAR (found[0].rangeG, c.rangeG, 1e-3) << c.name;
        EXPECT_EQ (found[0].usability, Usability::usable);
    }
}

TEST (Accelerometers, RanksTheBaseFirstAndTheUnusableLast)
{
    Tree tree;
    tree.add ({ .deviceNumber = 0, .label = "accel-display" });
    tree.add ({ .shape = DriverShape::stAccel, .deviceNumber = 1 });
    tree.add ({ .deviceNumber = 2, .label = "accel-base" });
    tree.add ({ .deviceNumber = 3 });
    putAttribute (tree.root, "sys/bus/iio/devices/iio:device3/sampling_frequency_available", "10 25 50"); // too slow
    tree.add ({ .deviceNumber = 4 });
    putAttribute (tree.root, "sys/bus/iio/devices/iio:device4/buffer/enable", "1"); // someone streams it
    putAttribute (tree.root, "sys/devices/platform/hdaps/position", "(0,0)");

    // The expected ranking puts the base first, then a sensor with no place label, then the lid,
    // then a usable sensor that can only be polled, and last those too slow. device3 lists no rate
    // above 50 Hz, and hdaps is found only through its position file.
    std::vector<std::string> order;
    for (const auto& sensor : tree.found())
        order.push_back (sensor.id + " " + usabilityText (sensor.usability));
    EXPECT_EQ (order, (std::vector<std::string> {
                          "iio:device2 yes",                                             // the base
                          "iio:device1 yes",                                             // no place said, 400 Hz
                          "iio:device0 yes",                                             // the lid
                          "iio:device4 polled (the buffer is held by another program)", // playable, but only polled
                          "iio:device3 no: too slow for taps",
                          "hdaps no: too slow for taps",
                      }));
}

TEST (Accelerometers, FindsTheGyroscopeOnTheSameChip)
{
    Tree tree;
    const auto chip = tree.root.getChildFile ("sys/devices/i2c-0/chip");
    // The accelerometer and gyroscope folders share the parent chip, while device2's gyroscope
    // sits elsewhere and must not be paired.
    for (const auto* device : { "iio:device0", "iio:device1" })
        chip.getChildFile (device).createDirectory();
    putAttribute (tree.root, "sys/devices/i2c-0/chip/iio:device0/in_accel_x_raw", "0");
    putAttribute (tree.root, "sys/devices/i2c-0/chip/iio:device1/in_anglvel_x_raw", "0");
    putAttribute (tree.root, "sys/devices/other/iio:device2/in_anglvel_x_raw", "0");
    // sysfs links each device's folder to where it sits under its parent.
    const auto devices = tree.root.getChildFile ("sys/bus/iio/devices");
    devices.createDirectory();
    for (const auto& [link, target] : std::vector<std::pair<const char*, const char*>> {
             { "iio:device0", "../../../devices/i2c-0/chip/iio:device0" },
             { "iio:device1", "../../../devices/i2c-0/chip/iio:device1" },
             { "iio:device2", "../../../devices/other/iio:device2" } })
        ASSERT_EQ (::symlink (target, devices.getChildFile (link).getFullPathName().toRawUTF8()), 0) << link;

    // Only the accelerometer is listed, with the gyroscope attached to it rather than counted.
    // Having only a raw attribute and no buffer, it is polled, so its playable rate is the polled
    // ceiling.
    const auto found = tree.found();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].gyroscopeId, "iio:device1");
    EXPECT_FALSE (found[0].buffered);
    EXPECT_DOUBLE_EQ (found[0].playableRateHz(), polledCeilingHz);
}

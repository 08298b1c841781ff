/*
 * Tests the pieces that turn raw bytes into motion. ScanDecoder takes a packed scan laid out by
 * layoutScan and gives three axes in g plus a timestamp. ScanCarry reassembles whole scans from
 * reads split anywhere. TimestampWatch measures the rate and counts missing scans from successive
 * timestamps. The decoder is built from a channel layout, per-axis scaling with an offset, a mount
 * matrix, and whether a timestamp is present. Its output is checked against hand-made bytes and
 * against FakeAccelerometer encodings in every shape and byte order.
 */
#include "sensor/iio/ScanDecoder.h"

#include "sensor/iio/FakeAccelerometer.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace bopwell::iio;

namespace
{
// Three signed little-endian axes of 12 bits stored in 16 and shifted by 4, then a 64-bit
// timestamp as channel 3. The axes take six bytes, and the timestamp lands on an 8-byte boundary,
// so a scan is 16 bytes.
ScanDecoder bmc150Decoder (const MountMatrix& matrix = identityMountMatrix, double offset = 0.0)
{
    const ChannelType axis { false, true, 12, 16, 1, 4 };
    auto layout = layoutScan ({ { 0, axis }, { 1, axis }, { 2, axis }, { 3, { false, true, 64, 64, 1, 0 } } });
    const AxisScaling scaling { 0.009582, offset };
    return ScanDecoder (*layout, { { scaling, scaling, scaling }, matrix }, true);
}
} // namespace

TEST (ScanDecoder, ScalesCountsToG)
{
    // 1024 counts of 0.009582 m/s² each, along X; -1024 along Z; a timestamp of 5 s.
    const std::uint8_t scan[16] { 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0, 0, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0x00, 0x00, 0x00 };
    const auto decoder = bmc150Decoder();
    EXPECT_EQ (decoder.scanBytes(), 16u);
    const auto g = decoder.axes (scan);
    // An axis in g is counts × scale ÷ standard gravity; the untouched Y comes out exactly zero.
    EXPECT_DOUBLE_EQ (g[0], 1024 * 0.009582 / standardGravity);
    EXPECT_DOUBLE_EQ (g[1], 0.0);
    EXPECT_DOUBLE_EQ (g[2], -1024 * 0.009582 / standardGravity);
    EXPECT_EQ (decoder.timestampNs (scan), 5'000'000'000);
}

TEST (ScanDecoder, AddsTheOffsetBeforeScalingAndTurnsByTheMountMatrix)
{
    const std::uint8_t scan[16] { 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The offset is added to the raw counts before scaling: the sensor reads X 1024 + 24, Y 24, Z
    // 24. The matrix gives machine X = sensor Y = 24, Y = -(sensor X) = -1048, and Z = 24, all
    // times the per-count value.
    const auto decoder = bmc150Decoder ({ 0, 1, 0, -1, 0, 0, 0, 0, 1 }, 24.0);
    const auto g = decoder.axes (scan);
    const double perCount = 0.009582 / standardGravity;
    EXPECT_DOUBLE_EQ (g[0], 24 * perCount);           // the machine's X is the sensor's Y
    EXPECT_DOUBLE_EQ (g[1], -(1024 + 24) * perCount); // its Y the sensor's X reversed
    EXPECT_DOUBLE_EQ (g[2], 24 * perCount);
}

TEST (ScanDecoder, EncodedDeskMotionComesBackInEveryDriverShape)
{
    for (const auto shape : { DriverShape::hidSensor, DriverShape::bmc150, DriverShape::stAccel })
        for (const bool bigEndian : { false, true })
            for (const bool timestamp : { false, true })
            {
                // Only encode() is used, so the fake's tree is never built and its root need not
                // exist.
                const FakeAccelerometer fake ("/nowhere", { .shape = shape, .bigEndian = bigEndian, .timestamp = timestamp });
                const auto scan = fake.encode ({ 0.25, -0.5, -1.0 }, 123456789);
                ASSERT_EQ (scan.size(), fake.scanBytes());
                // The HID shape stores full 32-bit values; the other two are 12 bits in 16,
                // shifted by 4.
                const ChannelType axis = shape == DriverShape::hidSensor ? ChannelType { bigEndian, true, 32, 32, 1, 0 }
                                                                         : ChannelType { bigEndian, true, 12, 16, 1, 4 };
                std::vector<ScanChannel> channels { { 0, axis }, { 1, axis }, { 2, axis } };
                if (timestamp)
                    channels.push_back ({ 3, { false, true, 64, 64, 1, 0 } });
                const double scale = shape == DriverShape::hidSensor ? 0.000009806650 : shape == DriverShape::bmc150 ? 0.009582 : 0.009576;
                // Only the scale is given per axis; the layout comes from the same channels the
                // fake encodes.
                const ScanDecoder decoder (*layoutScan (channels), { { { { scale }, { scale }, { scale } } } }, timestamp);
                const auto g = decoder.axes (scan.data());
                // One count, in g, is the finest difference the shape can carry.
                const double resolution = scale / standardGravity;
                EXPECT_NEAR (g[0], 0.25, resolution) << static_cast<int> (shape) << bigEndian << timestamp;
                EXPECT_NEAR (g[1], -0.5, resolution);
                EXPECT_NEAR (g[2], -1.0, resolution);
                if (timestamp)
                {
                    EXPECT_EQ (decoder.timestampNs (scan.data()), 123456789);
                }
            }
}

TEST (ScanCarry, HandsOnWholeScansHoweverTheBytesArrive)
{
    // Five 24-byte scans where each byte holds its own index, so scan k begins with 24·k.
    std::vector<std::uint8_t> stream (24 * 5);
    std::iota (stream.begin(), stream.end(), std::uint8_t { 0 });
    // Whole reads, a scan split in two, byte by byte, and a read spanning scans with a tail left over.
    const std::vector<std::vector<std::size_t>> splits { { 120 }, { 10, 14, 96 }, std::vector<std::size_t> (120, 1), { 30, 60, 29, 1 } };
    for (const auto& split : splits)
    {
        ScanCarry carry (24);
        std::vector<std::uint8_t> firsts;
        std::size_t at = 0;
        for (const auto size : split)
        {
            carry.feed (stream.data() + at, size, [&] (const std::uint8_t* scan) { firsts.push_back (scan[0]); });
            at += size;
        }
        EXPECT_EQ (firsts, (std::vector<std::uint8_t> { 0, 24, 48, 72, 96 })) << split.size() << " reads";
        // After whole scans nothing is left held.
        EXPECT_EQ (carry.bytesHeld(), 0u);
    }

    ScanCarry carry (24);
    int scans = 0;
    // 30 bytes are one 24-byte scan plus 6 bytes of the next.
    carry.feed (stream.data(), 30, [&] (const std::uint8_t*) { ++scans; });
    EXPECT_EQ (scans, 1);
    EXPECT_EQ (carry.bytesHeld(), 6u); // the start of the next scan waits for its rest
}

TEST (TimestampWatch, MeasuresTheRateAndCountsTheScansMissing)
{
    TimestampWatch watch;
    std::optional<double> rate;
    std::int64_t t = 7'000'000'000;
    // 501 scans 1 ms apart; scanAt returns a rate only on some calls, so the last one returned is
    // kept.
    for (int i = 0; i <= 500; ++i, t += 1'000'000)
        if (const auto measured = watch.scanAt (t))
            rate = measured;
    ASSERT_TRUE (rate.has_value());
    EXPECT_NEAR (*rate, 1000.0, 1e-6);
    EXPECT_EQ (watch.scansMissed(), 0u);

    // The loop left t 1 ms past the last scan, so this one comes 4 ms after it: three scans
    // missing at the 1 ms period.
    t += 3'000'000; // a full buffer dropped three scans
    watch.scanAt (t);
    // A 1.4 ms gap is late but not a whole period short, so no scan counts as missing.
    t += 1'400'000; // late, but nothing lost
    watch.scanAt (t);
    EXPECT_EQ (watch.scansMissed(), 3u);

    watch.scanAt (t - 60'000'000'000); // the clock was set back: measured afresh, not a gap
    EXPECT_EQ (watch.scansMissed(), 3u);
}

/*
 * Checks three scan-element helpers. parseChannelType turns a type string into a ChannelType,
 * layoutScan places channels within one scan, and readElement takes a value out of scan bytes. The
 * reading tests parse their types from strings, so the parser feeds both later steps. Going by the
 * cases, expected types are aggregates of endianness (true for big), signedness, valid bits,
 * storage bits, repeat and shift.
 */
#include "sensor/iio/ScanFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace bopwell::iio;

TEST (ScanFormat, ReadsTheChannelTypesDriversWrite)
{
    struct Case
    {
        const char* text;
        ChannelType expected;
    };
    // Each aggregate follows the string's order: "be:s12/16>>4" is big-endian, signed, 12 valid
    // bits in 16 stored, repeat 1, shift 4.
    const Case cases[] {
        { "le:s16/32>>0", { false, true, 16, 32, 1, 0 } },
        { "be:s12/16>>4", { true, true, 12, 16, 1, 4 } },
        { "le:u8/8>>0", { false, false, 8, 8, 1, 0 } },
        { "le:s32/32>>0\n", { false, true, 32, 32, 1, 0 } }, // as sysfs gives it, newline and all
        { "le:s64/64>>0", { false, true, 64, 64, 1, 0 } },
        { "le:s14/16", { false, true, 14, 16, 1, 0 } }, // the shift may be left out
        { "be:s16/16X3>>0", { true, true, 16, 16, 3, 0 } },
        { "le:u10/16X1>>6", { false, false, 10, 16, 1, 6 } },
        { "le:s16/16X0>>0", { false, true, 16, 16, 1, 0 } }, // a repeat of 0 means once
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseChannelType (c.text);
        // ASSERT stops the loop at the first text that fails to parse, before the empty result is
        // dereferenced.
        ASSERT_TRUE (parsed.has_value()) << c.text;
        EXPECT_EQ (*parsed, c.expected) << c.text;
    }
}

TEST (ScanFormat, RefusesTypesItCannotRead)
{
    // Refused: an unknown or upper-case endianness, a float, 24-bit storage, more valid bits than
    // stored, 12 bits shifted by 5 (which overrun 16), zero or negative counts, a repeat of 17,
    // trailing text, an empty or doubled shift, and a count too large to hold.
    for (const auto* text : { "", "le", "xe:s16/16>>0", "le:f32/32>>0", "le:s16/24>>0", "le:s17/16>>0", "le:s12/16>>5", "le:s0/16>>0",
                              "le:s-1/16>>0", "le:s16/16>>-1", "le:s16/16X17>>0", "le:s16/16>>0 junk", "le:s16/16>>", "LE:s16/16>>0",
                              "le:s99999999999999999999/16>>0", "le:s16/16>>0>>0" })
        EXPECT_FALSE (parseChannelType (text).has_value()) << text;
}

TEST (ScanFormat, LaysOutScansAsTheKernelDoes)
{
    const ChannelType s16 { false, true, 16, 16 }, s32 { false, true, 32, 32 }, s64 { false, true, 64, 64 }, u8 { false, false, 8, 8 };
    struct Case
    {
        const char* what;
        std::vector<ScanChannel> channels;
        std::vector<std::size_t> offsets;
        std::size_t scanBytes;
    };
    // Each element sits at a multiple of its own storage size, and the total is padded to the
    // largest. Three s16 end at 6, so the s64 moves to 8 and the scan is 16 bytes. Three s32 end
    // at 12, so the s64 moves to 16 and the scan is 24. A repeated s16 fills 0 to 6 as one
    // element.
    const Case cases[] {
        { "three 16-bit axes", { { 0, s16 }, { 1, s16 }, { 2, s16 } }, { 0, 2, 4 }, 6 },
        { "16-bit axes and a timestamp", { { 0, s16 }, { 1, s16 }, { 2, s16 }, { 3, s64 } }, { 0, 2, 4, 8 }, 16 },
        { "a sensor hub's 32-bit axes, padding and timestamp", { { 0, s32 }, { 1, s32 }, { 2, s32 }, { 3, s64 } }, { 0, 4, 8, 16 }, 24 },
        { "given out of index order", { { 2, s16 }, { 0, s16 }, { 1, s16 } }, { 4, 0, 2 }, 6 },
        { "indices with holes", { { 0, s16 }, { 5, s16 }, { 9, s16 } }, { 0, 2, 4 }, 6 },
        { "a byte then a word", { { 0, u8 }, { 1, s16 } }, { 0, 2 }, 4 },
        { "a word then a byte, padded to the word", { { 0, s16 }, { 1, u8 } }, { 0, 2 }, 4 },
        { "three axes in one repeated channel", { { 0, ChannelType { false, true, 16, 16, 3, 0 } }, { 1, s64 } }, { 0, 8 }, 16 },
    };
    for (const auto& c : cases)
    {
        const auto layout = layoutScan (c.channels);
        ASSERT_TRUE (layout.has_value()) << c.what;
        EXPECT_EQ (layout->scanBytes, c.scanBytes) << c.what;
        // Offsets come back in the order the channels were given, while placement follows index
        // order; that gives 4, 0, 2 for indices 2, 0, 1.
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ (layout->elements[i].offset, c.offsets[i]) << c.what << ", element " << i;
    }
}

TEST (ScanFormat, RefusesLayoutsWithoutChannelsOrWithSharedIndices)
{
    const ChannelType s16 { false, true, 16, 16 };
    EXPECT_FALSE (layoutScan ({}).has_value());
    EXPECT_FALSE (layoutScan ({ { 0, s16 }, { 1, s16 }, { 1, s16 } }).has_value());
}

TEST (ScanFormat, ReadsValuesInTheirEndiannessShiftAndSign)
{
    struct Case
    {
        const char* type;
        std::vector<std::uint8_t> bytes;
        std::int64_t expected;
    };
    // le s12>>4 on F0 7F reads 0x7FF0 and shifts to 0x7FF, which is 2047. be 01 0F reads 0x010F,
    // and the shift drops the low nibble to give 16. le s10 on FF FB keeps only the low ten bits,
    // 0x3FF, whose top bit makes it -1.
    const Case cases[] {
        { "le:s16/16>>0", { 0x34, 0x12 }, 0x1234 },
        { "be:s16/16>>0", { 0x12, 0x34 }, 0x1234 },
        { "le:s16/16>>0", { 0xFF, 0xFF }, -1 },
        { "le:u16/16>>0", { 0xFF, 0xFF }, 65535 },
        { "le:s12/16>>4", { 0xF0, 0x7F }, 2047 },  // the largest 12-bit count, low nibble unused
        { "le:s12/16>>4", { 0x00, 0x80 }, -2048 }, // the smallest
        { "be:s12/16>>4", { 0xFF, 0xFF }, -1 },
        { "be:s12/16>>4", { 0x01, 0x0F }, 16 },    // the unused low nibble is dropped, not read
        { "le:s14/16>>2", { 0xFC, 0xFF }, -1 },
        { "le:s10/16>>0", { 0xFF, 0xFB }, -1 },    // bits above the valid ten are masked away
        { "le:s32/32>>0", { 0x00, 0x00, 0x01, 0x00 }, 65536 },
        { "be:s32/32>>0", { 0x80, 0x00, 0x00, 0x00 }, -2147483648LL },
        { "le:s64/64>>0", { 0x01, 0, 0, 0, 0, 0, 0, 0x80 }, static_cast<std::int64_t> (0x8000000000000001ULL) },
        { "le:u8/8>>0", { 0x80 }, 128 },
        { "le:s8/8>>0", { 0x80 }, -128 },
    };
    for (const auto& c : cases)
    {
        const auto type = parseChannelType (c.type);
        ASSERT_TRUE (type.has_value()) << c.type;
        EXPECT_EQ (readElement (c.bytes.data(), { *type, 0 }), c.expected) << c.type;
    }
}

TEST (ScanFormat, ReadsEachRepetitionOfARepeatedChannel)
{
    const auto type = parseChannelType ("be:s16/16X3>>0");
    ASSERT_TRUE (type.has_value());
    // Repetitions follow each other at the storage size, two bytes here. Read big-endian, 00 01 is
    // 1, FF FE is -2 and 01 00 is 256.
    const std::uint8_t scan[] { 0x00, 0x01, 0xFF, 0xFE, 0x01, 0x00 };
    EXPECT_EQ (readElement (scan, { *type, 0 }, 0), 1);
    EXPECT_EQ (readElement (scan, { *type, 0 }, 1), -2);
    EXPECT_EQ (readElement (scan, { *type, 0 }, 2), 256);
}

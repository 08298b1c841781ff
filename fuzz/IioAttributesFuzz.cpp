// Any bytes as what an IIO driver shows: the first byte picks the attribute (a channel type, a rate
// list, a mount matrix, a number), the rest is its text. A channel type that reads is also laid out
// three times with a timestamp, as an accelerometer's scan, and the bytes after the first newline
// are decoded as scans of it. Nothing may crash or read outside the scan.
#include "sensor/iio/AttributeText.h"
#include "sensor/iio/ScanDecoder.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace bopwell::iio;
    if (size == 0)
        return 0;
    const std::string_view text (reinterpret_cast<const char*> (data + 1), size - 1);

    switch (data[0] % 4)
    {
        case 0:
        {
            const auto newline = text.find ('\n');
            const auto type = parseChannelType (text.substr (0, newline));
            if (! type || newline == std::string_view::npos)
                break;
            auto layout = layoutScan ({ { 0, *type }, { 1, *type }, { 2, *type }, { 3, { false, true, 64, 64, 1, 0 } } });
            if (! layout)
                break;
            const ScanDecoder decoder (*layout, { { { { 0.01, 1.0 }, { 0.01, 1.0 }, { 0.01, 1.0 } } } }, true);
            ScanCarry carry (decoder.scanBytes());
            TimestampWatch timestamps;
            const auto* scans = data + 1 + newline + 1;
            carry.feed (scans, size - 1 - newline - 1,
                        [&] (const std::uint8_t* scan)
                        {
                            [[maybe_unused]] const auto g = decoder.axes (scan);
                            timestamps.scanAt (decoder.timestampNs (scan));
                        });
            break;
        }
        case 1:
            if (const auto rates = parseAvailableRates (text))
                [[maybe_unused]] const auto chosen = rates->highestAtMost (1000.0);
            break;
        case 2:
            if (const auto matrix = parseMountMatrix (text))
                [[maybe_unused]] const auto turned = applyMountMatrix (*matrix, { 1.0, -1.0, 0.5 });
            break;
        default: [[maybe_unused]] const auto number = parseNumber (text); break;
    }
    return 0;
}

/*
 * Parses the IIO channel "_type" text into a ChannelType, places the enabled channels in
 * scan-index order at aligned offsets to get a ScanLayout, and extracts one element's value from
 * raw scan bytes. readDecoder chains these: parseChannelType for each channel, then layoutScan,
 * then readElement for each scan.
 */
#include "sensor/iio/ScanFormat.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace bopwell::iio
{

namespace
{
    // Reads an unsigned decimal number at the front of the text and drops it.
    std::optional<int> takeNumber (std::string_view& text) noexcept
    {
        // from_chars accepts a leading minus, so a sign is refused separately. A number that would
        // overflow int also fails.
        int value = 0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() || text.front() == '-' || text.front() == '+')
            return std::nullopt;
        text.remove_prefix (static_cast<std::size_t> (end - text.data()));
        return value;
    }

    bool take (std::string_view& text, std::string_view prefix) noexcept
    {
        if (! text.starts_with (prefix))
            return false;
        text.remove_prefix (prefix.size());
        return true;
    }

    // The kernel's ALIGN(): exact for the power-of-two sizes of single elements; for a repeated
    // element of odd count it rounds as the kernel does, which is what the buffer really holds.
    std::size_t alignUp (std::size_t value, std::size_t alignment) noexcept
    {
        // Works for power-of-two alignments: alignUp(6, 8) gives (6 + 7) & ~7 = 8.
        return (value + alignment - 1) & ~(alignment - 1);
    }
} // namespace

// Trailing newlines and spaces are dropped first. "le:s12/16>>4" parses as little-endian and
// signed, with 12 valid bits in 16-bit storage, shifted by 4.
std::optional<ChannelType> parseChannelType (std::string_view text) noexcept
{
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix (1);

    ChannelType type;
    if (take (text, "be:"))
        type.bigEndian = true;
    else if (! take (text, "le:"))
        return std::nullopt;

    if (take (text, "u"))
        type.isSigned = false;
    else if (! take (text, "s"))
        return std::nullopt;

    const auto bits = takeNumber (text);
    if (! bits || ! take (text, "/"))
        return std::nullopt;
    const auto storage = takeNumber (text);
    if (! storage)
        return std::nullopt;
    type.bits = *bits;
    type.storageBits = *storage;

    if (take (text, "X"))
    {
        const auto repeat = takeNumber (text);
        if (! repeat || *repeat > 16)
            return std::nullopt;
        // "X0" is treated as one repetition, and anything above 16 is refused.
        type.repeat = std::max (1, *repeat);
    }
    if (take (text, ">>"))
    {
        const auto shift = takeNumber (text);
        if (! shift)
            return std::nullopt;
        type.shift = *shift;
    }
    // Any trailing text refuses the whole type.
    if (! text.empty())
        return std::nullopt;

    const bool storageKnown = type.storageBits == 8 || type.storageBits == 16 || type.storageBits == 32 || type.storageBits == 64;
    // The valid bits and the shift must fit in the storage: 12 bits shifted by 4 fill 16 exactly,
    // while a shift of 5 is refused.
    if (! storageKnown || type.bits < 1 || type.shift < 0 || type.bits + type.shift > type.storageBits)
        return std::nullopt;
    return type;
}

// x, y and z as s16 at indices 0, 1 and 2 with an s64 timestamp at index 3 get offsets 0, 2 and 4,
// then 6 aligned up to 8. That totals 16 bytes, rounded to the largest element, 8, giving 16.
std::optional<ScanLayout> layoutScan (const std::vector<ScanChannel>& channels)
{
    if (channels.empty())
        return std::nullopt;

    std::vector<std::size_t> order (channels.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });
    // Offsets follow scan-index order, but each offset is stored at the channel's original
    // position, so callers find it by the order they passed.
    std::sort (order.begin(), order.end(), [&] (auto a, auto b) { return channels[a].index < channels[b].index; });
    for (std::size_t i = 1; i < order.size(); ++i)
        if (channels[order[i]].index == channels[order[i - 1]].index)
            return std::nullopt;

    ScanLayout layout;
    layout.elements.resize (channels.size());
    std::size_t bytes = 0, largest = 0;
    for (const auto which : order)
    {
        const auto length = channels[which].type.storageBytes();
        bytes = alignUp (bytes, length);
        layout.elements[which] = { channels[which].type, bytes };
        bytes += length;
        largest = std::max (largest, length);
    }
    layout.scanBytes = alignUp (bytes, largest);
    return layout;
}

// Assembles the storage bytes most-significant first, then shifts and masks. For le:s12/16>>4 with
// bytes F0 FF, raw is 0xFFF0; shifted it is 0xFFF, bit 11 is set, and sign extension gives -1.
std::int64_t readElement (const std::uint8_t* scan, const ScanElement& element, int repetition) noexcept
{
    const auto& type = element.type;
    const auto width = static_cast<std::size_t> (type.storageBits / 8);
    const auto* at = scan + element.offset + width * static_cast<std::size_t> (repetition);

    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < width; ++i)
    {
        const auto byte = type.bigEndian ? at[i] : at[width - 1 - i];
        raw = (raw << 8) | byte;
    }
    raw >>= type.shift;
    // At 64 bits the mask would overflow the shift, so the value is used as it is.
    if (type.bits < 64)
    {
        const auto mask = (std::uint64_t { 1 } << type.bits) - 1;
        raw &= mask;
        if (type.isSigned && (raw >> (type.bits - 1)) != 0)
            raw |= ~mask;
    }
    return static_cast<std::int64_t> (raw);
}

} // namespace bopwell::iio

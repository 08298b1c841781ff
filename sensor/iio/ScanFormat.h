#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// How the kernel lays out one scan of an IIO buffer: each enabled channel's storage, in the order of
// its scan index, aligned to its own size, and the whole scan rounded up to its largest element.
namespace bopwell::iio
{

// One channel's "_type" attribute: [be|le]:[s|u]bits/storagebits[Xrepeat][>>shift].
struct ChannelType
{
    bool bigEndian = false;
    bool isSigned = true;
    int bits = 0;
    int storageBits = 0;
    int repeat = 1;
    int shift = 0;

    std::size_t storageBytes() const noexcept { return static_cast<std::size_t> (storageBits / 8 * repeat); }
    bool operator== (const ChannelType&) const = default;
};

// Anything but a well-formed type with storage of 8, 16, 32 or 64 bits, valid bits that fit in it
// after the shift, and a repeat of at most 16, is refused.
std::optional<ChannelType> parseChannelType (std::string_view text) noexcept;

struct ScanChannel
{
    int index = 0; // the channel's "_index": its place in the scan
    ChannelType type;
};

struct ScanElement
{
    ChannelType type;
    std::size_t offset = 0;
};

struct ScanLayout
{
    std::vector<ScanElement> elements; // in the order the channels were given
    std::size_t scanBytes = 0;
};

// The layout of a scan of the given enabled channels; nothing when two share an index or there are
// none.
std::optional<ScanLayout> layoutScan (const std::vector<ScanChannel>& channels);

// The value of one repetition of an element of a scan, shifted and masked to its valid bits and
// sign-extended. The caller guarantees the scan holds the element.
std::int64_t readElement (const std::uint8_t* scan, const ScanElement& element, int repetition = 0) noexcept;

} // namespace bopwell::iio

#pragma once

#include <cstdint>

namespace bopwell
{

// The 32-bit xorshift generator behind the shuffle and the pan spread.
class XorshiftRandom
{
public:
    static constexpr std::uint32_t zeroReplacement = 0x6D2B79F5u;

    explicit XorshiftRandom (std::uint32_t seed = zeroReplacement) noexcept : state (seed) {}

    std::uint32_t next() noexcept
    {
        if (state == 0)
            state = zeroReplacement;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    void seed (std::uint32_t value) noexcept { state = value; }

private:
    std::uint32_t state;
};

} // namespace bopwell

/*
 * Lays out the everyday activity of a simulated desk (loose taps, rolls, slow tilts and typing),
 * each list drawn from a small xorshift generator of its own. Each function seeds a fresh Draw,
 * walks time forward by drawn gaps and returns plain event lists, so the same seed always gives
 * the same list.
 */
#include "sensor/platform/DeskActivity.h"

#include <cmath>
#include <numbers>

namespace bopwell
{

namespace
{
    class Draw
    {
    public:
        // The scrambling keeps neighbouring seeds apart, and the zero check matters because
        // xorshift never leaves a zero state.
        explicit Draw (std::uint64_t seed) : state (seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull)
        {
            if (state == 0)
                state = 1;
        }

        double uniform (double low, double high) noexcept
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The top 53 bits divided by 2^53 give a fraction in [0, 1), so the result lies in
            // [low, high).
            return low + (high - low) * static_cast<double> (state >> 11) / 9007199254740992.0;
        }

        // Widening by almost one makes high reachable: whole (3, 5) draws from [3, 5.999999999)
        // and floors to 3, 4 or 5.
        int whole (int low, int high) noexcept { return static_cast<int> (std::floor (uniform (low, high + 1.0 - 1e-9))); }

    private:
        std::uint64_t state;
    };
} // namespace

std::vector<DeskTap> looseTaps (double seconds, std::uint64_t seed, double weakestG, double firmestG)
{
    Draw draw (seed);
    std::vector<DeskTap> taps;
    // Strength is drawn evenly in the logarithm, so weakestG must be positive: with 0.01 to 1 g,
    // 0.01 to 0.1 g is as likely as 0.1 to 1 g.
    for (double t = 0.5; t < seconds - 0.5; t += draw.uniform (0.6, 1.4))
        taps.push_back ({ t, std::exp (draw.uniform (std::log (weakestG), std::log (firmestG))) });
    return taps;
}

std::vector<DeskTap> rolls (double seconds, std::uint64_t seed)
{
    Draw draw (seed);
    std::vector<DeskTap> taps;
    // Stopping a second early leaves room for a roll's last tap, at most 4 × 0.1 = 0.4 s after its
    // first.
    for (double t = 0.5; t < seconds - 1.0; t += draw.uniform (1.5, 2.5))
    {
        const double strength = draw.uniform (0.012, 0.06);
        const double spacing = draw.uniform (0.06, 0.1);
        // A roll's taps share one strength and one spacing.
        const int count = draw.whole (3, 5);
        for (int i = 0; i < count; ++i)
            taps.push_back ({ t + i * spacing, strength });
    }
    return taps;
}

std::vector<DeskTilt> spreadTilts (int count, double seconds, std::uint64_t seed)
{
    Draw draw (seed);
    std::vector<DeskTilt> tilts;
    for (int i = 0; i < count; ++i)
    {
        const double size = draw.uniform (0.005, 0.05);
        const double duration = draw.uniform (0.5, 3.0);
        const double azimuth = draw.uniform (0.0, 2.0 * std::numbers::pi);
        // Each tilt owns a slot of seconds / count; over 20 s with 4 tilts, a 2 s tilt starts 0 to
        // 3 s into its 5 s slot, and a tilt longer than its slot starts at the slot's start.
        const double slot = seconds / count;
        const double start = slot * i + draw.uniform (0.0, std::max (0.0, slot - duration));
        tilts.push_back ({ start, duration, { size * std::cos (azimuth), size * std::sin (azimuth), 0.0 } });
    }
    return tilts;
}

std::vector<DeskKeystroke> typing (double seconds, std::uint64_t seed)
{
    Draw draw (seed);
    std::vector<DeskKeystroke> keys;
    double t = draw.uniform (0.2, 0.6);
    while (t < seconds)
    {
        const int words = draw.whole (4, 8);
        for (int w = 0; w < words && t < seconds; ++w)
        {
            const int letters = draw.whole (3, 7);
            for (int k = 0; k < letters && t < seconds; ++k)
            {
                keys.push_back ({ t, draw.uniform (0.0005, 0.002) });
                // Gaps of 1/9 to 1/5 s give 5 to 9 keys a second; every loop rechecks t, so no key
                // falls at or after the end.
                t += draw.uniform (1.0 / 9.0, 1.0 / 5.0);
            }
            t += draw.uniform (0.15, 0.4);
        }
        t += draw.uniform (0.2, 0.8);
    }
    return keys;
}

} // namespace bopwell

#pragma once

#include "sensor/platform/DeskModel.h"

#include <cstdint>
#include <vector>

namespace bopwell
{

// What happens on and around a simulated desk besides taps, laid out from a seed so that the
// same seed always gives the same desk. Drawn from a generator of its own, so the sensor noise of
// a desk stays the same with or without them.

// Tilts spread evenly over the stream, each 0.005 to 0.05 g over 0.5 to 3 s in a random direction.
std::vector<DeskTilt> spreadTilts (int count, double seconds, std::uint64_t seed);

// Someone typing for the whole stream: words of 3 to 7 keys at 5 to 9 keys a second, a short
// pause between words and a longer one between sentences of 4 to 8 words; each keystroke shakes
// the laptop by 0.5 to 2 mg.
std::vector<DeskKeystroke> typing (double seconds, std::uint64_t seed);

} // namespace bopwell

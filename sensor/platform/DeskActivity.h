#pragma once

#include "sensor/platform/DeskModel.h"

#include <cstdint>
#include <vector>

namespace bopwell
{

// What happens on and around a simulated desk besides taps, laid out from a seed so that the
// same seed always gives the same desk. Drawn from a generator of its own, so the sensor noise of
// a desk stays the same with or without them.

// A player keeping time loosely: a tap every 0.6 to 1.4 s, each as strong as a draw between the
// weakest and the firmest (evenly in the logarithm, as loudness goes).
std::vector<DeskTap> looseTaps (double seconds, std::uint64_t seed, double weakestG, double firmestG);

// Rolls of three to five even taps 60 to 100 ms apart, about two seconds between rolls.
std::vector<DeskTap> rolls (double seconds, std::uint64_t seed);

// Tilts spread evenly over the stream, each 0.005 to 0.05 g over 0.5 to 3 s in a random direction.
std::vector<DeskTilt> spreadTilts (int count, double seconds, std::uint64_t seed);

// Someone typing for the whole stream: words of 3 to 7 keys at 5 to 9 keys a second, a short
// pause between words and a longer one between sentences of 4 to 8 words; each keystroke shakes
// the laptop by 0.5 to 2 mg.
std::vector<DeskKeystroke> typing (double seconds, std::uint64_t seed);

} // namespace bopwell

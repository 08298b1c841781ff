#pragma once

#include <string>

namespace bopwell
{

// The value with exactly `decimals` digits after the point (none and no point for 0), rounded from
// its exact binary value half away from zero. A value with the sign bit keeps its minus sign even
// when it rounds to zero; infinities and NaN come out as "inf", "-inf" and "nan".
std::string fixedDecimal (double value, int decimals);

} // namespace bopwell

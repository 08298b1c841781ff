#include "core/FixedDecimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace bopwell
{

namespace
{
    // A double is a 53-bit whole number times a power of two, so its exact decimal form ends at
    // most this many places after the point (1074 for the smallest subnormal).
    int exactDecimalsOf (double value)
    {
        constexpr int deepest = 1074;
        int exponent = 0;
        std::frexp (value, &exponent);
        return std::clamp (std::numeric_limits<double>::digits - exponent, 0, deepest);
    }

    // Adds one unit in the last place of a string of decimal digits; true when it grew a digit.
    bool incrementDigits (std::string& digits)
    {
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        {
            if (*digit != '9')
            {
                ++*digit;
                return false;
            }
            *digit = '0';
        }
        digits.insert (digits.begin(), '1');
        return true;
    }
} // namespace

std::string fixedDecimal (double value, int decimals)
{
    // Sign, 309 whole digits, the point and 1074 decimals at most.
    std::array<char, 1400> buffer {};
    if (! std::isfinite (value))
        return { buffer.data(), std::to_chars (buffer.data(), buffer.data() + buffer.size(), value).ptr };

    // Printed with all its decimals the value is exact, so the first dropped digit alone tells
    // whether the dropped part is at least half a unit of the last digit kept.
    const auto end =
        std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, exactDecimalsOf (value)).ptr;
    const bool negative = buffer.front() == '-';
    std::string digits (buffer.data() + (negative ? 1 : 0), end);
    auto wholeDigits = std::min (digits.find ('.'), digits.size());
    if (wholeDigits < digits.size())
        digits.erase (wholeDigits, 1);

    decimals = std::max (decimals, 0);
    const auto kept = wholeDigits + static_cast<size_t> (decimals);
    const bool roundUp = digits.size() > kept && digits[kept] >= '5';
    digits.resize (kept, '0');
    if (roundUp && incrementDigits (digits))
        ++wholeDigits;

    std::string text = negative ? "-" : "";
    text.append (digits, 0, wholeDigits);
    if (decimals > 0)
        text.append (".").append (digits, wholeDigits);
    return text;
}

} // namespace bopwell

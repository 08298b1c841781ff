/*
 * Trims the blanks around a field and accepts a number only when it spans the whole field and is
 * finite.
 */
#include "core/TextFields.h"

#include <charconv>
#include <cmath>

namespace bopwell
{

std::string_view trimBlanks (std::string_view s) noexcept
{
    while (! s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix (1);
    // A carriage return is trimmed only at the end, which drops a CRLF line ending.
    while (! s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix (1);
    return s;
}

std::optional<double> parseFiniteField (std::string_view text) noexcept
{
    // from_chars takes no leading plus, so one is stripped here.
    if (! text.empty() && text.front() == '+')
        text.remove_prefix (1);
    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

} // namespace bopwell

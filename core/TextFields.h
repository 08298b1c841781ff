#pragma once

#include <optional>
#include <string_view>

namespace bopwell
{

// What the line-based readers of outside text share: a field without the blanks around it, and a
// number that must be the whole field and finite.
std::string_view trimBlanks (std::string_view text) noexcept;
std::optional<double> parseFiniteField (std::string_view text) noexcept;

} // namespace bopwell

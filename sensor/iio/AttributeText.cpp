/*
 * Parses the text of IIO attributes: numbers through parseFiniteField after trimming whitespace,
 * rate lists or "[min step max]" ranges into AvailableRates, and nine-number mount matrices. Any
 * text not understood yields nullopt. AvailableRates then answers which rate is the fastest
 * offered under a ceiling.
 */
#include "sensor/iio/AttributeText.h"

#include "core/TextFields.h"

#include <algorithm>
#include <cmath>

namespace bopwell::iio
{

namespace
{
    std::string_view trimmed (std::string_view text) noexcept
    {
        // Only space, tab, newline and carriage return count as whitespace.
        const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (! text.empty() && isSpace (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && isSpace (text.back()))
            text.remove_suffix (1);
        return text;
    }

    // Splits on any of the separators, dropping empty pieces.
    template <typename Visit>
    bool forEachPiece (std::string_view text, std::string_view separators, Visit&& visit)
    {
        // Adjacent separators make empty pieces, which are skipped; a visit that returns false
        // ends the walk with false.
        while (! text.empty())
        {
            const auto end = text.find_first_of (separators);
            const auto piece = text.substr (0, end);
            if (! piece.empty() && ! visit (piece))
                return false;
            if (end == std::string_view::npos)
                break;
            text.remove_prefix (end + 1);
        }
        return true;
    }
} // namespace

std::optional<double> parseNumber (std::string_view text) noexcept { return parseFiniteField (trimmed (text)); }

// parseAvailableRates never returns an empty list, so front and back are valid on what it builds.
double AvailableRates::lowest() const noexcept { return isRange ? rangeLowest : listed.front(); }
double AvailableRates::highest() const noexcept { return isRange ? rangeHighest : listed.back(); }

std::optional<double> AvailableRates::highestAtMost (double ceilingHz) const noexcept
{
    if (isRange)
    {
        // The whole range lies above the ceiling.
        if (rangeLowest > ceilingHz)
            return std::nullopt;
        if (rangeHighest <= ceilingHz)
            return rangeHighest;
        // Without a positive step, only the lowest rate is known to be offered.
        if (rangeStep <= 0.0)
            return rangeLowest;
        // For [10 7 2000] under 1000: floor (990 / 7) = 141 steps, giving 10 + 987 = 997.
        return rangeLowest + std::floor ((ceilingHz - rangeLowest) / rangeStep) * rangeStep;
    }
    // The list is ascending, so the entry before the first one above the ceiling is the answer:
    // for 400, 800, 1600 under 1000, that is 800.
    const auto above = std::upper_bound (listed.begin(), listed.end(), ceilingHz);
    if (above == listed.begin())
        return std::nullopt;
    return *std::prev (above);
}

std::optional<AvailableRates> parseAvailableRates (std::string_view text)
{
    text = trimmed (text);
    std::vector<double> values;
    // Only text with both brackets is read as a range.
    const bool isRange = text.starts_with ('[') && text.ends_with (']');
    if (isRange)
        text = text.substr (1, text.size() - 2);
    const bool allNumbers = forEachPiece (text, " \t\n",
                                          [&] (std::string_view piece)
                                          {
                                              const auto value = parseNumber (piece);
                                              // Text that is not a number, any value of zero or
                                              // below, or a 257th entry rejects the whole
                                              // attribute.
                                              if (! value || *value <= 0.0 || values.size() >= 256)
                                                  return false;
                                              values.push_back (*value);
                                              return true;
                                          });
    if (! allNumbers || values.empty())
        return std::nullopt;

    AvailableRates rates;
    if (isRange)
    {
        // A range needs exactly three numbers with min no greater than max; the step is not
        // checked against them.
        if (values.size() != 3 || values[0] > values[2])
            return std::nullopt;
        rates.isRange = true;
        rates.rangeLowest = values[0];
        rates.rangeStep = values[1];
        rates.rangeHighest = values[2];
        return rates;
    }
    // Duplicates are kept.
    std::sort (values.begin(), values.end());
    rates.listed = std::move (values);
    return rates;
}

std::optional<MountMatrix> parseMountMatrix (std::string_view text) noexcept
{
    MountMatrix matrix {};
    std::size_t count = 0;
    // Commas and semicolons split alike, so the row layout is not checked; the spaces inside
    // pieces are trimmed by parseNumber.
    const bool allNumbers = forEachPiece (trimmed (text), ",;",
                                          [&] (std::string_view piece)
                                          {
                                              const auto value = parseNumber (piece);
                                              // A tenth number fails the parse.
                                              if (! value || count == matrix.size())
                                                  return false;
                                              matrix[count++] = *value;
                                              return true;
                                          });
    if (! allNumbers || count != matrix.size())
        return std::nullopt;
    return matrix;
}

std::array<double, 3> applyMountMatrix (const MountMatrix& m, const std::array<double, 3>& v) noexcept
{
    // Each output axis is one row times the input: rows 0,1,0; 1,0,0; 0,0,1 turn (a, b, c) into
    // (b, a, c).
    return { m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
             m[6] * v[0] + m[7] * v[1] + m[8] * v[2] };
}

} // namespace bopwell::iio

/*
 * Parses a command's words into positionals, option values, flags and a help request, and turns
 * option text into range-checked numbers. parse fills a CliArgs and stops at the first misuse with
 * a UsageError. text, number and wholeNumber then read the stored options; an absent option is no
 * error. parseFiniteNumber and isValidUtf8 are free checks on command-line text.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace bopwell::cli
{

namespace
{
    // Uses %g, so a bound prints with at most six significant digits: 100000 gives "100000", a
    // million gives "1e+06".
    std::string formatNumber (double value)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%g", value);
        return buffer;
    }
} // namespace

std::optional<double> parseFiniteNumber (const std::string& text)
{
    double value = 0.0;
    // std::from_chars takes no leading '+', so one is skipped here; "+2.5" reads as 2.5.
    const auto* begin = text.data() + (text.starts_with ('+') ? 1 : 0);
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (begin, end, value);
    // Rejects empty text (a lone "+" too), text from_chars refuses or finds out of range such as
    // "1e999", trailing characters as in "3px", and the infinities and NaN that from_chars does
    // accept.
    if (begin == end || error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

bool isValidUtf8 (std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range the first continuation byte must fall in.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // After E0 the first continuation must be A0 or more, ruling out overlong forms; after
            // ED it must be at most 9F, which keeps out the surrogates U+D800 to U+DFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            // After F0 the first continuation must be 90 or more, ruling out overlong forms; after
            // F4 it must be at most 8F, so nothing passes U+10FFFF. Leads above F4 leave length at
            // 0 and fail.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<UsageError> CliArgs::parse (const std::vector<std::string>& words, const std::vector<std::string>& knownOptions,
                                          CliArgs& parsed, const std::vector<std::string>& knownFlags)
{
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];
        // Help is recorded wherever it appears and parsing goes on, so a later misuse is still
        // reported.
        if (word == "--help" || word == "-h")
        {
            parsed.help = true;
            continue;
        }
        // Single-dash words other than -h, and a bare "--", are kept as positionals; "--" does not
        // end option parsing.
        if (! word.starts_with ("--") || word == "--")
        {
            parsed.positional.push_back (word);
            continue;
        }

        auto name = word.substr (2);
        std::optional<std::string> value;
        // Splits at the first '=', so "--key=a=b" gives key the value "a=b", and "--key=" gives an
        // empty value.
        if (const auto equals = name.find ('='); equals != std::string::npos)
        {
            value = name.substr (equals + 1);
            name.resize (equals);
        }

        // Flags are looked up before options, so a name in both lists acts as a flag.
        if (std::find (knownFlags.begin(), knownFlags.end(), name) != knownFlags.end())
        {
            if (value)
                return UsageError { "--" + name + " takes no value" };
            parsed.flags.insert (name);
            continue;
        }
        if (std::find (knownOptions.begin(), knownOptions.end(), name) == knownOptions.end())
            return UsageError { "unknown option --" + name };

        if (! value)
        {
            // The next word is taken as the value whatever it looks like, so "--setup --help"
            // makes "--help" the value.
            if (i + 1 >= words.size())
                return UsageError { "--" + name + " needs a value" };
            value = words[++i];
        }
        // A repeated option is an error, while a repeated flag just stays in the set. When an
        // error returns, parsed may already be partly filled.
        if (parsed.options.count (name) != 0)
            return UsageError { "--" + name + " is given twice" };
        parsed.options[name] = *value;
    }
    return std::nullopt;
}

std::optional<std::string> CliArgs::text (const std::string& name) const
{
    const auto found = options.find (name);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

std::optional<UsageError> CliArgs::number (const std::string& name, double minimum, double maximum, double& value) const
{
    const auto raw = text (name);
    // An absent option leaves value as the caller set it, so callers preload their defaults.
    if (! raw)
        return std::nullopt;
    const auto parsedValue = parseFiniteNumber (*raw);
    if (! parsedValue || *parsedValue < minimum || *parsedValue > maximum)
        return UsageError { "--" + name + " takes a number from " + formatNumber (minimum) + " to " + formatNumber (maximum) + ", not \""
                            + *raw + "\"" };
    value = *parsedValue;
    return std::nullopt;
}

std::optional<UsageError> CliArgs::wholeNumber (const std::string& name, long long minimum, long long maximum, long long& value) const
{
    const auto raw = text (name);
    if (! raw)
        return std::nullopt;
    long long parsedValue = 0;
    const auto [stop, error] = std::from_chars (raw->data(), raw->data() + raw->size(), parsedValue);
    // from_chars for integers accepts '-' but not '+', so "+5" is refused just like "5.0" or
    // "12abc".
    if (raw->empty() || error != std::errc() || stop != raw->data() + raw->size() || parsedValue < minimum || parsedValue > maximum)
        return UsageError { "--" + name + " takes a whole number from " + std::to_string (minimum) + " to " + std::to_string (maximum)
                            + ", not \"" + *raw + "\"" };
    value = parsedValue;
    return std::nullopt;
}

} // namespace bopwell::cli

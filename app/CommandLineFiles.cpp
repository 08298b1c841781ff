/*
 * Splits a command line into words and picks from them the one sample pack to open. packFileToOpen
 * keeps only the tokens that are absolute paths, and accepts the result only when there is exactly
 * one and it has the .bopwellpack extension.
 */
#include "app/CommandLineFiles.h"

namespace bopwell
{

namespace
{
    bool separatesTokens (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
} // namespace

juce::StringArray commandLineTokens (const juce::String& commandLine)
{
    juce::StringArray tokens;
    juce::String token;
    bool quoted = false;
    for (auto p = commandLine.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // A quote toggles quoting and is never kept: "/a b/x.bopwellpack" -v gives /a
        // b/x.bopwellpack and -v, and an unmatched quote joins the rest of the line into one
        // token.
        if (c == '"')
            quoted = ! quoted;
        else if (! quoted && separatesTokens (c))
        {
            // Runs of separators, or an empty pair of quotes, produce no empty tokens.
            if (token.isNotEmpty())
                tokens.add (token);
            token.clear();
        }
        else
            token += c;
    }
    if (token.isNotEmpty())
        tokens.add (token);
    return tokens;
}

std::optional<juce::File> packFileToOpen (const juce::String& commandLine)
{
    juce::StringArray paths;
    for (const auto& token : commandLineTokens (commandLine))
        if (juce::File::isAbsolutePath (token))
            paths.add (token);

    // Two absolute paths open nothing, even when one of them is a pack.
    if (paths.size() != 1)
        return std::nullopt;
    const juce::File file (paths[0]);
    if (! file.hasFileExtension (".bopwellpack"))
        return std::nullopt;
    return file;
}

} // namespace bopwell

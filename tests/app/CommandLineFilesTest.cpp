/*
 * Checks how a raw command line is split into tokens and which single pack file it names, if any.
 * Tokens break at spaces, tabs, carriage returns and line feeds. Double quotes may open and close
 * anywhere in a token; they are dropped, and the whitespace they enclose is kept. A quoted empty
 * string gives no token, and an unclosed quote runs to the end of the line.
 */
#include "app/CommandLineFiles.h"

#include <gtest/gtest.h>

using namespace bopwell;

TEST (CommandLineFiles, TokensSplitAtWhitespaceButNotInsideQuotes)
{
    struct Case
    {
        const char* commandLine;
        juce::StringArray tokens;
    };
    // In the sixth case, quotes open mid-token: /My, a quoted space and Kits/a form one token,
    // then b, a quoted tab and c form the next.
    const Case cases[] = {
        { "", {} },
        { "  \t\r\n ", {} },
        { "/a/one.bopwellpack", { "/a/one.bopwellpack" } },
        { "one\ttwo\r\nthree  four", { "one", "two", "three", "four" } },
        { "\"/My Kits/Big Room.bopwellpack\" -x", { "/My Kits/Big Room.bopwellpack", "-x" } },
        { "/My\" \"Kits/a b\"\tc\"", { "/My Kits/a", "b\tc" } },
        { "\"\" \"unclosed run\tto the end", { "unclosed run\tto the end" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (commandLineTokens (c.commandLine), c.tokens) << c.commandLine;
}

TEST (CommandLineFiles, OpensOnlyALoneAbsolutePackFile)
{
    struct Case
    {
        const char* commandLine;
        const char* pack; // nullptr: nothing to open
    };
    // Flags and relative paths are passed over. A second absolute path of any kind leaves nothing
    // to open, and that includes the unquoted space that splits /home/ana/My off from the rest of
    // the path.
    const Case cases[] = {
        { "/home/ana/kit.bopwellpack", "/home/ana/kit.bopwellpack" },
        { "\"/home/ana/My Kits/Big Room.bopwellpack\"", "/home/ana/My Kits/Big Room.bopwellpack" },
        { "--ignored-flag \t\"/home/ana/My Kits/k.bopwellpack\"\r\n", "/home/ana/My Kits/k.bopwellpack" },
        { "/home/ana/KIT.BopwellPack", "/home/ana/KIT.BopwellPack" },
        { "relative/kit.bopwellpack /home/ana/kit.bopwellpack", "/home/ana/kit.bopwellpack" },
        { "/home/ana/a.bopwellpack /home/ana/b.bopwellpack", nullptr },
        { "/home/ana/kit.bopwellpack /home/ana/notes.txt", nullptr },
        { "relative/kit.bopwellpack", nullptr },
        { "/home/ana/setup.bopwellsetup", nullptr },
        { "/home/ana/kit.bopwellpack.zip", nullptr },
        { "/home/ana/My Kits/Big Room.bopwellpack", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto pack = packFileToOpen (c.commandLine);
        if (c.pack == nullptr)
            EXPECT_FALSE (pack.has_value()) << c.commandLine;
        else
            EXPECT_EQ (pack, juce::File (c.pack)) << c.commandLine;
    }
}

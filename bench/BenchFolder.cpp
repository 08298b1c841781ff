#include "BenchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <stdlib.h>

namespace bopwell::bench
{

namespace
{
    // mkdtemp picks and creates the folder in one step, so two runs can never share one.
    juce::File makeUniqueFolder (const juce::String& name)
    {
        auto pattern =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + "-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("could not create a scratch folder");
        return juce::File (juce::String (pattern));
    }
} // namespace

BenchFolder::BenchFolder (const juce::String& name) : folder (makeUniqueFolder (name)) {}

BenchFolder::~BenchFolder() { folder.deleteRecursively(); }

bool runQuietly (const std::string& command) { return std::system ((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string shellQuoted (const juce::File& file) { return "'" + file.getFullPathName().replace ("'", "'\\''").toStdString() + "'"; }

} // namespace bopwell::bench

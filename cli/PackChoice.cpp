/*
 * Reads --pack as either a built-in pack index or a path, and installs the chosen pack into a
 * processor. A value that parses as a number must be a whole index below the built-in count. Any
 * other value is taken as a path relative to the working directory.
 */
#include "cli/PackChoice.h"

#include "processor/SensorMidiProcessor.h"
#include "packs/BuiltInPacks.h"

#include <cmath>
#include <ostream>

namespace bopwell::cli
{

std::optional<UsageError> parsePackChoice (const std::string& choice, PackChoice& pack)
{
    const auto index = parseFiniteNumber (choice);
    // A value that is not a number, such as pack.wav, becomes a custom path.
    if (! index)
    {
        pack.custom = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (choice));
        return std::nullopt;
    }
    // Values such as 3.5, -1 or the count itself are refused.
    if (*index != std::floor (*index) || *index < 0 || *index >= samplepack::builtInPackCount)
        return UsageError { "--pack takes a built-in pack from 0 to 8, or a path, not \"" + choice + "\"" };
    pack.builtIn = static_cast<int> (*index);
    return std::nullopt;
}

bool installPackChoice (const PackChoice& choice, SensorMidiProcessor& processor, std::ostream& err)
{
    // A chosen built-in index wins; the custom path is used only when none was set.
    if (choice.builtIn)
    {
        if (processor.loadBuiltInPack (*choice.builtIn))
            return true;
        err << "Could not load the built-in pack " << *choice.builtIn << ".\n";
        return false;
    }

    // The custom pack is prepared first and installed under its own name only when preparation
    // succeeds.
    samplepack::Data pack;
    const auto result = processor.prepareCustomPack (choice.custom, pack);
    if (! result.ok)
    {
        err << result.message << "\n";
        return false;
    }
    processor.installPack (pack, pack.name, -1);
    return true;
}

} // namespace bopwell::cli

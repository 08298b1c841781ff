/*
 * Reads the hit note and channel from the settings. Each goes through the same check: one to three
 * plain digits, then the type's own range test, else its default.
 */
#include "app/MidiSettings.h"

namespace bopwell
{

namespace
{
    // A whole number as written, or the fallback: "38.5", "x" and "" are not notes.
    int wholeNumberOr (const juce::PropertySet& settings, const juce::Identifier& key, int fallback, bool (*isValid) (int) noexcept)
    {
        const auto text = settings.getValue (key.toString()).trim();
        // A sign, a point or a value too large for int never reaches getIntValue; "007" still
        // reads as 7.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 3)
            return fallback;
        const int value = text.getIntValue();
        return isValid (value) ? value : fallback;
    }
} // namespace

MidiNoteSettings MidiSettings::read (const juce::PropertySet& settings)
{
    return { wholeNumberOr (settings, noteKey, MidiNoteSettings::defaultNote, &MidiNoteSettings::isValidNote),
             wholeNumberOr (settings, channelKey, MidiNoteSettings::defaultChannel, &MidiNoteSettings::isValidChannel) };
}

} // namespace bopwell

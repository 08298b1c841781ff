/*
 * Writes the marker file whose presence OnboardingMarker::seen checks.
 */
#include "ui/OnboardingMarker.h"

#include "core/FileReplacement.h"

namespace bopwellui
{

void OnboardingMarker::markSeen() const
{
    static constexpr char contents[] = "seen v1\r\n";
    // A File with no path, or a parent folder that cannot be created, ends quietly and leaves the
    // notice due again.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return;
    // sizeof − 1 leaves out the literal's terminating null byte.
    bopwell::replaceFileWith (file, contents, sizeof (contents) - 1);
}

} // namespace bopwellui

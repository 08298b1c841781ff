/*
 * Looks up a built-in resource by name and decodes it through JUCE's image cache; an unknown name
 * gives an invalid image.
 */
#include "ui/widgets/EmbeddedImage.h"

#include "BopwellAssets.h"

namespace bopwellui
{

juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BopwellAssets::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

} // namespace bopwellui

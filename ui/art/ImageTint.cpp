/*
 * Builds a cleared software ARGB image the source's size and draws the source with alpha-filling
 * on, so the colour replaces each pixel while keeping its alpha. An invalid source gives an empty
 * image.
 */
#include "ui/art/ImageTint.h"

namespace bopwellui
{

juce::Image tintedKeepingAlpha (const juce::Image& source, juce::Colour colour)
{
    if (! source.isValid())
        return {};
    juce::Image tinted (juce::Image::ARGB, source.getWidth(), source.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (tinted);
    g.setColour (colour);
    g.drawImageAt (source, 0, 0, true);
    return tinted;
}

} // namespace bopwellui

#pragma once

#include "core/DesktopPlatform.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bopwellui
{

// The safety and use notice, word-wrapped to whatever width the notice's viewport gives it.
class SafetyNoticeBody final : public juce::Component
{
public:
    // The notice in the words of a platform; the body shows the build's.
    static juce::String noticeText (bopwell::DesktopPlatform platform = bopwell::buildPlatform);

    // The notice laid out at a width (at least 1), as both the body's height and its painting use it.
    static juce::TextLayout layoutAt (int width);

    // The height the body needs at a width: the whole text and a little room under it, or the
    // viewport's height when that is taller, so the scroll bar shows only for text that overflows.
    static int heightFor (int width, int viewportHeight);

    void paint (juce::Graphics& g) override;
};

} // namespace bopwellui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where the editor's spoken announcements go: to the platform's screen reader in the app, to a
// recorder in tests. JUCE posts them where the platform supports it and drops them elsewhere.
namespace bopwellui
{

using AnnouncementPriority = juce::AccessibilityHandler::AnnouncementPriority;
using Announcer = std::function<void (const juce::String& text, AnnouncementPriority priority)>;

inline Announcer platformAnnouncer()
{
    return [] (const juce::String& text, AnnouncementPriority priority) { juce::AccessibilityHandler::postAnnouncement (text, priority); };
}

} // namespace bopwellui

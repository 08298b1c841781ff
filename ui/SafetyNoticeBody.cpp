/*
 * Builds the safety notice's text for a platform and lays it out word-wrapped at a width in the
 * handwritten face. That one layout both sizes the body inside its viewport and paints it, so the
 * measured height and the drawn text agree. The layout is built again on each call rather than
 * kept.
 */
#include "ui/SafetyNoticeBody.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace bopwellui
{

namespace
{
    constexpr float textHeight = 10.5f;
    // A height bound large enough that the text is never cut off; the real height is read back
    // from the finished layout.
    constexpr float unlimitedHeight = 10'000'000.0f;
    constexpr int roomUnderText = 6;
} // namespace

juce::String SafetyNoticeBody::noticeText (bopwell::DesktopPlatform platform)
{
    const juce::String computer = bopwell::computerName (platform);
    // Many Linux computers have no accelerometer at all; the notice says what they play instead.
    const juce::String requirement = platform == bopwell::DesktopPlatform::macOS
                                         ? "Bopwell requires a compatible MacBook built-in motion sensor."
                                         : "Bopwell requires a laptop's built-in accelerometer; on a computer without one, play the "
                                           "virtual desk keys.";
    // The computer's name is spliced in three times, and the platform's requirement closes the
    // notice.
    return "Bopwell reacts to physical vibration. Use it with care.\n\n"
           "Before tapping, place the "
           + computer
           + " open in its normal operating position on a stable, flat, dry work surface away from liquids and edges.\n\n"
             "Normal typing, keyboard use, trackpad use, and nearby movement can trigger Bopwell.\n"
             "During calibration, use controlled taps that represent the range you normally expect to use. \"Firm\" means the upper "
             "end of that normal range, not excessive force.\n"
             "Bopwell responds to direct fingertip taps and vibrations transmitted through the supporting surface. Use controlled "
             "taps similar to the normal playing range you used during calibration. When tapping the "
           + computer
           + " directly, use only light, controlled taps with a bare fingertip. Never use a fist, knuckle, tool, hard object, or "
             "thrown or dropped object. Avoid prolonged repeated or high-energy impacts.\n"
             "Stop immediately if the "
           + computer
           + " moves, slides, flexes, overheats, makes an abnormal sound, or behaves unexpectedly.\n\n"
             "Start at low volume. Sudden loud samples may damage your hearing.\n\n"
             "Speaker output and nearby movement may trigger sounds.\n"
             "Lower Sensitivity or turn Power off when Bopwell is not in use.\n\n"
             "Use only samples you own or have permission to use.\n\n"
             "Motion-sensor data is processed locally and is not uploaded.\n\n"
           + requirement;
}

juce::TextLayout SafetyNoticeBody::layoutAt (int width)
{
    juce::AttributedString text;
    text.append (noticeText(), makeFont (FontFace::handwritten, textHeight, false), palette::ink);
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    // The width is clamped to at least 1, so a zero or negative width, as a component has before
    // it is first laid out, still gives a usable layout.
    layout.createLayout (text, static_cast<float> (juce::jmax (1, width)), unlimitedHeight);
    return layout;
}

int SafetyNoticeBody::heightFor (int width, int viewportHeight)
{
    // Example: a layout 412.3 px tall rounds up to 413, plus 6 gives 419. In a 300 px viewport the
    // body is 419 and scrolls; in a 500 px viewport it is 500 and does not.
    const auto textBottom = static_cast<int> (std::ceil (layoutAt (width).getHeight())) + roomUnderText;
    return juce::jmax (textBottom, viewportHeight);
}

// Lays the text out again at the body's current width on every paint, with the same font, colour
// and wrapping that heightFor measured.
void SafetyNoticeBody::paint (juce::Graphics& g) { layoutAt (getWidth()).draw (g, getLocalBounds().toFloat()); }

} // namespace bopwellui

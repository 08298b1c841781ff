/*
 * Paints keycaps and text keys over the window colour and reads single pixels of the top face or
 * front to check each kind's colours. The face sample point is given in design units and
 * multiplied by the scale, so the same spot is read on a key twice the size. Held and flashing
 * keys must read darker than their resting face, and a flash must end when its timer callback
 * runs.
 */
#include "ui/widgets/KeycapButton.h"
#include "ui/widgets/TextKeyButton.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/WidgetFixtures.h"

#include <gtest/gtest.h>

using namespace bopwellui;

namespace
{
// The top face's upper-left part, clear of the outline and of the legend whether the key is up
// or sunk, in design units.
constexpr float faceX = 8.5f;
constexpr float faceY = 7.5f;

juce::Colour faceColour (juce::Component& key, int scale)
{
    const auto image = widgetfixtures::paintOver (key, palette::window);
    // At scale 1 the cast truncates the point to pixel 8, 7; at scale 2 it is exactly 17, 15.
    return image.getPixelAt (static_cast<int> (faceX * scale), static_cast<int> (faceY * scale));
}
} // namespace

TEST (KeyPaint, EachKeyCapShowsItsOwnFace)
{
    struct Case
    {
        const char* what;
        KeycapButton::Kind kind;
        bool on;
        int scale;
        juce::Colour face;
    };
    const Case cases[] = {
        { "Power off", KeycapButton::Kind::power, false, 1, palette::powerKeyTop },
        { "Power on", KeycapButton::Kind::power, true, 1, palette::sky },
        { "Stop", KeycapButton::Kind::stop, false, 1, palette::stopKey },
        { "Options", KeycapButton::Kind::options, false, 1, palette::optionsKey },
        { "Power off, twice the size", KeycapButton::Kind::power, false, 2, palette::powerKeyTop },
        { "Options, twice the size", KeycapButton::Kind::options, false, 2, palette::optionsKey },
    };
    for (const auto& c : cases)
    {
        KeycapButton key (c.kind);
        // The power key is drawn on a larger base, 34 by 37, than the 30 by 33 of stop and
        // options, so the size is chosen by kind.
        const auto small = c.kind == KeycapButton::Kind::power ? juce::Point<int> (34, 37) : juce::Point<int> (30, 33);
        key.setSize (small.x * c.scale, small.y * c.scale);
        // A quiet toggle changes only what is painted; for the power key, on turns the face sky.
        key.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (faceColour (key, c.scale), c.face) << c.what;
    }
}

TEST (KeyPaint, ThePowerKeyStandsOnItsDarkerBlue)
{
    KeycapButton power (KeycapButton::Kind::power);
    power.setSize (34, 37);
    // The front of the key, below the top face.
    EXPECT_EQ (widgetfixtures::paintOver (power, palette::window).getPixelAt (17, 33), palette::powerKey);
}

TEST (KeyPaint, AHeldOrFlashingKeySinksIntoADarkerFace)
{
    KeycapButton options (KeycapButton::Kind::options);
    options.setSize (30, 33);
    options.setHeld (true);
    const auto held = faceColour (options, 1);
    // Only the direction is fixed: the held face must differ from the resting one and be perceived
    // darker, with no set colour.
    EXPECT_NE (held, palette::optionsKey);
    EXPECT_LT (held.getPerceivedBrightness(), palette::optionsKey.getPerceivedBrightness());

    KeycapButton stop (KeycapButton::Kind::stop);
    stop.setSize (30, 33);
    // The flash darkens the face until the timer callback, reached through the juce::Timer base,
    // restores the stop key's resting colour.
    stop.flash();
    const auto flashing = faceColour (stop, 1);
    EXPECT_LT (flashing.getPerceivedBrightness(), palette::stopKey.getPerceivedBrightness());
    static_cast<juce::Timer&> (stop).timerCallback();
    EXPECT_EQ (faceColour (stop, 1), palette::stopKey);
}

TEST (KeyPaint, TextKeysAreSkyForCalibrateAndMustardForRetrySensor)
{
    struct Case
    {
        TextKeyButton::Kind kind;
        juce::Point<int> size;
        juce::Colour face;
    };
    const Case cases[] = {
        { TextKeyButton::Kind::calibrate, { 160, 35 }, palette::sky },
        { TextKeyButton::Kind::retrySensor, { 116, 33 }, palette::mustard },
    };
    for (const auto& c : cases)
    {
        TextKeyButton key (c.kind);
        key.setSize (c.size.x, c.size.y);
        EXPECT_EQ (faceColour (key, 1), c.face) << key.getName();
    }
}

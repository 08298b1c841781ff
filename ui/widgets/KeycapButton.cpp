/*
 * Paints the three header keys, Power, Stop and Options, on the shared key cap and adds each key's
 * symbol. The kind, fixed at construction, chooses the key's name, the design size the cap scales
 * from, its colours and its symbol. Only Power toggles on click. Its toggle state picks its
 * colours: sky with an ink legend when on, its own power colours with a paper legend when off.
 */
#include "ui/widgets/KeycapButton.h"

#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    juce::String nameOf (KeycapButton::Kind kind)
    {
        switch (kind)
        {
            case KeycapButton::Kind::power: return "Power";
            case KeycapButton::Kind::stop: return "Stop";
            case KeycapButton::Kind::options: return "Options";
        }
        // Reached only by a value outside the three kinds.
        return {};
    }

    juce::Point<float> designSizeOf (KeycapButton::Kind kind)
    {
        // Power is the larger key. This size sets how many pixels one design unit is worth on the
        // cap.
        return kind == KeycapButton::Kind::power ? juce::Point<float> (34.0f, 37.0f) : juce::Point<float> (30.0f, 33.0f);
    }

    KeyCapColours coloursOf (KeycapButton::Kind kind, bool on)
    {
        switch (kind)
        {
            case KeycapButton::Kind::power:
                // When Power is off, it uses explicit body and top colours rather than a shaded
                // top.
                return on ? shadedKeyCap (palette::sky, palette::ink)
                          : KeyCapColours { palette::powerKey, palette::powerKeyTop, palette::paper };
            case KeycapButton::Kind::stop: return shadedKeyCap (palette::stopKey, palette::ink);
            case KeycapButton::Kind::options: return shadedKeyCap (palette::optionsKey, palette::ink);
        }
        return {};
    }

    // The standby sign: a ring open at the top with a bar through the gap.
    void drawPowerSymbol (juce::Graphics& g, juce::Point<float> centre, float unit)
    {
        // Angle 0 is twelve o'clock, so leaving π/5 on each side opens a 2π/5 gap at the top.
        constexpr float gap = juce::MathConstants<float>::pi / 5.0f;
        const auto radius = 6.0f * unit;
        juce::Path symbol;
        symbol.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);
        // The bar starts a quarter radius above the ring and ends a quarter radius above the
        // centre, so it crosses the gap.
        symbol.startNewSubPath (centre.x, centre.y - radius * 1.25f);
        symbol.lineTo (centre.x, centre.y - radius * 0.25f);
        g.strokePath (symbol, juce::PathStrokeType (2.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawStopSymbol (juce::Graphics& g, juce::Point<float> centre, float unit)
    {
        // A 9-unit square with 1.5-unit corners.
        g.fillRoundedRectangle (juce::Rectangle<float> (9.0f * unit, 9.0f * unit).withCentre (centre), 1.5f * unit);
    }

    void drawOptionsSymbol (juce::Graphics& g, juce::Point<float> centre, float unit)
    {
        // Three 3-unit dots, 5 units apart, centred on the face.
        for (const auto offset : { -5.0f, 0.0f, 5.0f })
            g.fillEllipse (juce::Rectangle<float> (3.0f * unit, 3.0f * unit).withCentre (centre.translated (offset * unit, 0.0f)));
    }
} // namespace

KeycapButton::KeycapButton (Kind kindOfKey) : PressableKey (nameOf (kindOfKey)), kind (kindOfKey)
{
    // Stop and Options stay momentary; only Power keeps an on state.
    setClickingTogglesState (kind == Kind::power);
}

void KeycapButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The toggle state is read on every paint, so Power's colours follow it.
    const auto colours = coloursOf (kind, getToggleState());
    const auto face = paintCap (g, colours, designSizeOf (kind));

    g.setColour (colours.legend);
    // The symbol is centred on the top face, so it sinks with the face when the key is pressed.
    const auto centre = face.area.getCentre();
    switch (kind)
    {
        case Kind::power: drawPowerSymbol (g, centre, face.unit); break;
        case Kind::stop: drawStopSymbol (g, centre, face.unit); break;
        case Kind::options: drawOptionsSymbol (g, centre, face.unit); break;
    }
}

} // namespace bopwellui

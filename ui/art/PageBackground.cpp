#include "ui/art/PageBackground.h"

#include "BopwellAssets.h"
#include "ui/DesignCanvas.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr float dotSize = 1.4f;
    constexpr auto dotAlpha = static_cast<juce::uint8> (0x04);
    const juce::Colour logoShadow { 0xffe5b1cb };

    // x runs over the dots' centres for the blush grid and over their left edges for the blue
    // one, so the two grids never quite line up.
    struct DotGrid
    {
        float firstX, stepX, xBelow;
        float firstY, stepY, yBelow;
        float centreFromX;
    };

    constexpr DotGrid blushDots { 5.08f, 13.0f, 537.0f, 6.15f, 15.0f, 463.0f, 0.0f };
    constexpr DotGrid blueDots { 3.98f, 19.0f, 536.0f, 21.44f, 21.0f, 463.0f, dotSize / 2.0f };

    void paintDots (juce::Graphics& g, const DotGrid& grid, juce::Colour colour)
    {
        juce::Path dots;
        for (int row = 0; grid.firstY + grid.stepY * static_cast<float> (row) < grid.yBelow; ++row)
            for (int column = 0; grid.firstX + grid.stepX * static_cast<float> (column) < grid.xBelow; ++column)
            {
                const juce::Point<float> centre { grid.firstX + grid.stepX * static_cast<float> (column) + grid.centreFromX,
                                                  grid.firstY + grid.stepY * static_cast<float> (row) };
                dots.addEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre (centre));
            }
        g.setColour (colour.withAlpha (dotAlpha));
        g.fillPath (dots);
    }

    void paintBurst (juce::Graphics& g, const juce::Drawable& burst)
    {
        const juce::Rectangle<float> box { 46.52f, 15.73f, 63.84f, 42.0f };
        const auto centre = box.getCentre();
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (1.35f, 1.35f, centre.x, centre.y)
                            .rotated (juce::degreesToRadians (1.0f + 1.5f), centre.x, centre.y));
        burst.drawWithin (g, box, juce::RectanglePlacement::centred, 1.0f);
    }

    // The syllables are placed for a "Bop" 52.4 pixels wide, running just into "well" (as DejaVu
    // Sans draws it at the handwritten scale); a narrower face would leave a gap between them, so
    // the lettering is sized to that width whatever the face.
    constexpr float logoHeight = 24.0f;
    constexpr float firstSyllableWidth = 52.4f;

    juce::Font logoFont (float stretch)
    {
        const auto font = makeFont (FontFace::handwritten, logoHeight, false).withHorizontalScale (0.94f);
        const auto fitted = font.withHeight (font.getHeight() * firstSyllableWidth / font.getStringWidthFloat ("Bop"));
        return fitted.withHorizontalScale (stretch);
    }

    void letter (juce::Graphics& g, const juce::String& text, float stretch, float degrees, juce::Colour colour, juce::Rectangle<float> box)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), box.getCentreX(), box.getCentreY()));
        g.setFont (logoFont (stretch));
        g.setColour (colour);
        // Only the left edge and the middle of the box place the letters; a wider box keeps JUCE
        // from dropping the letters that run past its right edge.
        g.drawText (text, box.withWidth (box.getWidth() * 3.0f), juce::Justification::centredLeft, false);
    }

    // Each syllable twice: a pink copy a little down and right as its shadow, then the letters.
    void paintLogo (juce::Graphics& g)
    {
        letter (g, "Bop", 0.94f, 0.0f, logoShadow, { 15.0f, 17.0f, 70.0f, 36.0f });
        letter (g, "Bop", 0.94f, 0.0f, palette::paper, { 13.0f, 16.0f, 70.0f, 36.0f });
        letter (g, "well", 0.93f, -1.5f, logoShadow, { 64.0f, 14.0f, 45.0f, 42.0f });
        letter (g, "well", 0.93f, -1.5f, palette::ink, { 62.0f, 13.0f, 45.0f, 42.0f });
    }

    std::unique_ptr<juce::Drawable> loadBurst()
    {
        int size = 0;
        const auto* data = BopwellAssets::getNamedResource ("bopwell_header_burst_svg", size);
        return data != nullptr ? juce::Drawable::createFromImageData (data, static_cast<size_t> (size)) : nullptr;
    }
} // namespace

PageBackground::PageBackground() : burst (loadBurst()) {}

PageBackground::~PageBackground() = default;

void PageBackground::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Drawn on a 1:1 scale with the pixels it lands on, the sheet is copied rather than resampled.
    g.drawImage (sheetImage (PixelLayerSize::of (g, area.getWidth(), area.getHeight())), area.toFloat());
}

const juce::Image& PageBackground::sheetImage (const PixelLayerSize& size)
{
    // Thousands of dots, the burst and the lettering cost more than all the controls; the character
    // repaints what lies under it sixty times a second, so the page is drawn once for each size and
    // copied after.
    if (sheet.isValid() && size == sheetSize)
        return sheet;

    sheetSize = size;
    sheet = renderPixelLayer (size, juce::Image::RGB,
                              [this, &size] (juce::Graphics& g)
                              {
                                  g.setColour (palette::window);
                                  g.fillRect (0, 0, size.width, size.height);
                                  g.addTransform (DesignCanvas ({ size.width, size.height }).transform());
                                  paintDots (g, blushDots, palette::blush);
                                  paintDots (g, blueDots, palette::blue);
                                  if (burst != nullptr)
                                      paintBurst (g, *burst);
                                  paintLogo (g);
                              });
    return sheet;
}

} // namespace bopwellui

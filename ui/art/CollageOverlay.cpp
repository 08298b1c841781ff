/*
 * Draws the collage's torn paper once for each pixel size, cuts that sheet into 32-pixel tiles,
 * keeps only the tiles that hold some paper and copies those on each paint. Each torn edge comes
 * from a juce::Random seeded per shape, so every redraw tears the same outline. drawPaper scales
 * design coordinates to fit the component. renderTiles runs only when PixelLayerSize differs from
 * the size the tiles were made for.
 */
#include "ui/art/CollageOverlay.h"

#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace bopwellui
{

namespace
{
    constexpr float hatchSpacing = 7.0f;
    constexpr float hatchPixels = 1.5f;

    // A torn edge from one corner to the next: small steps that wander off the straight line. The
    // generator is seeded per shape, so every paint tears the paper the same way.
    void tearAlong (juce::Path& path, juce::Point<float> from, juce::Point<float> to, juce::Random& random, float roughness)
    {
        // There is about one step per 6 units, with at least 2. A 470-unit edge gets 78 steps: 77
        // wandering points, then the exact corner.
        const auto steps = std::max (2, juce::roundToInt (from.getDistanceFrom (to) / 6.0f));
        // The edge direction turned 90° and divided by the edge's length gives a unit normal, so
        // the wander runs across the edge.
        const auto across = juce::Point<float> (from.y - to.y, to.x - from.x) / from.getDistanceFrom (to);
        for (int i = 1; i < steps; ++i)
        {
            const auto along = from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps));
            // Each point is moved up to roughness / 2 either side of the straight line.
            path.lineTo (along + across * (roughness * (random.nextFloat() - 0.5f)));
        }
        path.lineTo (to);
    }

    juce::Path tornRectangle (juce::Rectangle<float> area, float degrees, juce::int64 seed, float roughness)
    {
        juce::Random random (seed);
        juce::Path path;
        path.startNewSubPath (area.getTopLeft());
        tearAlong (path, area.getTopLeft(), area.getTopRight(), random, roughness);
        // The two sides get half the roughness of the top and bottom.
        tearAlong (path, area.getTopRight(), area.getBottomRight(), random, roughness * 0.5f);
        tearAlong (path, area.getBottomRight(), area.getBottomLeft(), random, roughness);
        tearAlong (path, area.getBottomLeft(), area.getTopLeft(), random, roughness * 0.5f);
        path.closeSubPath();
        // The rotation comes after the tearing and turns about the rectangle's centre, so the torn
        // edges turn with it.
        path.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), area.getCentreX(), area.getCentreY()));
        return path;
    }

    juce::Path tornDisc (juce::Point<float> centre, float diameter, float degrees, juce::int64 seed)
    {
        juce::Random random (seed);
        constexpr int corners = 40;
        juce::Path path;
        for (int i = 0; i < corners; ++i)
        {
            const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / corners;
            // The radius wanders by up to ±1.25 units about half the diameter.
            const auto radius = diameter * 0.5f + 2.5f * (random.nextFloat() - 0.5f);
            const juce::Point<float> point { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        path.closeSubPath();
        path.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), centre.x, centre.y));
        return path;
    }

    void fillHatched (juce::Graphics& g, const juce::Path& paper, juce::Colour colour, float pixelsPerUnit)
    {
        g.setColour (colour);
        g.fillPath (paper);

        // Diagonal lines x + y = k × spacing × √2, so neighbours lie `spacing` apart.
        const juce::Graphics::ScopedSaveState clipped (g);
        // Hatch lines cross the whole bounding box, and the clip keeps them inside the paper.
        g.reduceClipRegion (paper);
        g.setColour (palette::paper.withAlpha (static_cast<juce::uint8> (0x33)));
        const auto bounds = paper.getBounds();
        const auto step = hatchSpacing * juce::MathConstants<float>::sqrt2;
        // Dividing by the design scale cancels the scale transform, so lines come out hatchPixels
        // wide.
        const auto thickness = hatchPixels / pixelsPerUnit;
        // k runs from the smallest x + y in the bounds (top-left) to the largest (bottom-right).
        // The step is 7 × √2 ≈ 9.9.
        for (auto k = std::floor ((bounds.getX() + bounds.getY()) / step); k * step <= bounds.getRight() + bounds.getBottom(); k += 1.0f)
        {
            const auto sum = k * step;
            // Both end points satisfy x + y = sum, at the top and bottom of the bounds.
            g.drawLine (sum - bounds.getY(), bounds.getY(), sum - bounds.getBottom(), bounds.getBottom(), thickness);
        }
    }
} // namespace

void CollageOverlay::paint (juce::Graphics& g)
{
    const auto size = PixelLayerSize::of (g, getWidth(), getHeight());
    // Tiles are kept until the size changes.
    if (size != tilesSize)
        renderTiles (size);
    // Each tile lands on the pixels it was drawn for, so it is copied rather than resampled.
    for (const auto& tile : tiles)
        g.drawImageTransformed (tile.pixels,
                                juce::AffineTransform::translation (static_cast<float> (tile.origin.x), static_cast<float> (tile.origin.y))
                                    .scaled (1.0f / size.pixelScale));
}

void CollageOverlay::drawPaper (juce::Graphics& g) const
{
    // A uniform scale keeps the design's shape; for example, 270 × 233 gives 0.5.
    const auto scale = std::min (static_cast<float> (getWidth()) / designWidth, static_cast<float> (getHeight()) / designHeight);
    g.addTransform (juce::AffineTransform::scale (scale));

    // Later fills land over earlier ones, so this order sets which paper lies on top.
    fillHatched (g, tornRectangle ({ -30.0f, 377.0f, 470.0f, 97.0f }, 2.0f, 11, 4.0f),
                 palette::blue.withAlpha (static_cast<juce::uint8> (0xe0)), scale);
    fillHatched (g, tornDisc ({ 117.0f, 177.0f }, 104.0f, 7.0f, 23), palette::pink.withAlpha (static_cast<juce::uint8> (0xeb)), scale);

    const auto skyPatch = tornRectangle ({ 4.0f, 62.0f, 46.0f, 32.0f }, -4.0f, 37, 3.0f);
    g.setColour (palette::ink.withAlpha (static_cast<juce::uint8> (0x14)));
    // The faint shadow, moved by (5, 6), goes down first so the sky patch covers part of it.
    g.fillPath (skyPatch, juce::AffineTransform::translation (5.0f, 6.0f));
    g.setColour (palette::sky.withAlpha (static_cast<juce::uint8> (0xe6)));
    g.fillPath (skyPatch);

    g.setColour (palette::periwinkle);
    g.fillPath (tornRectangle ({ 39.0f, 365.0f, 181.0f, 15.0f }, -2.5f, 41, 2.5f));
    g.setColour (juce::Colour (0xffaab5d8));
    g.fillPath (tornRectangle ({ 46.0f, 384.0f, 168.0f, 13.0f }, 1.5f, 43, 2.5f));
    g.setColour (palette::pink.withAlpha (static_cast<juce::uint8> (0x7a)));
    g.fillPath (tornRectangle ({ 52.0f, 402.0f, 160.0f, 14.0f }, -1.0f, 47, 2.5f));
}

void CollageOverlay::renderTiles (const PixelLayerSize& size)
{
    // The paper never changes, but what lies over it repaints often (the character sixty times a
    // second). It is drawn once for each size, and only the tiles that hold some of it are kept:
    // the paper covers well under half the area, and a copy blends every pixel it is given.
    tilesSize = size;
    tiles.clear();
    const auto sheet = renderPixelLayer (size, juce::Image::ARGB, [this] (juce::Graphics& g) { drawPaper (g); });

    const juce::Image::BitmapData pixels (sheet, juce::Image::BitmapData::readOnly);
    // The scan stops at the first pixel that is not fully transparent.
    const auto holdsPaper = [&pixels] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0)
                    return true;
        return false;
    };
    // Tiles on the right and bottom edges are cut down to the sheet. A 1080-pixel-wide sheet gives
    // 34 columns, the last one 24 pixels wide.
    for (int y = 0; y < sheet.getHeight(); y += tileSize)
        for (int x = 0; x < sheet.getWidth(); x += tileSize)
            if (const auto area = juce::Rectangle<int> (x, y, tileSize, tileSize).getIntersection (sheet.getBounds()); holdsPaper (area))
                tiles.push_back ({ sheet.getClippedImage (area), area.getPosition() });
}

} // namespace bopwellui

/*
 * Evaluates a curve built from power-law segments and bakes it into a 512-entry table, which the
 * lookup interpolates linearly so each input costs two reads.
 */
#include "engine/VelocityCurve.h"

#include <algorithm>
#include <cmath>

namespace bopwell
{

double velocityCurveAt (const VelocityCurve& curve, double c)
{
    const auto& pts = curve.points;
    if (pts.size() < 2)
        return pts.front().y;

    if (c <= pts.front().x)
        return pts.front().y;
    if (c >= pts.back().x)
        return pts.back().y;

    for (size_t j = 0; j + 1 < pts.size(); ++j)
    {
        const auto& a = pts[j];
        const auto& b = pts[j + 1];
        if (! (a.x <= c && c <= b.x))
            continue;

        const double span = b.x - a.x;
        if (span <= 1e-9)
            return b.y;

        const double t = (c - a.x) / span;
        // The exponent is -log2 of the shape, so shape 0.5 gives t to the power 1, a straight
        // segment, and shape 0.25 gives t squared, bowed below the chord.
        const double exponent = std::log (curve.shapes[j]) / -std::log (2.0);
        return a.y + (b.y - a.y) * std::pow (t, exponent);
    }

    return pts.back().y;
}

VelocityTable buildVelocityTable (const VelocityCurve& curve)
{
    VelocityTable table {};
    for (int i = 0; i < velocityTableSize; ++i)
    {
        const double c = std::min (1.0, static_cast<double> (i) / (velocityTableSize - 1));
        table[static_cast<size_t> (i)] = static_cast<float> (velocityCurveAt (curve, c));
    }
    return table;
}

double lookUpVelocity (const VelocityTable& table, double input) noexcept
{
    const double f = input * (velocityTableSize - 1);
    const int i = static_cast<int> (f);
    // Clamping the upper index keeps input 1.0 inside the table: f is 511, i is 511, j stays 511
    // and frac is 0, giving the last entry.
    const int j = std::min (i, velocityTableSize - 2) + 1;
    const double frac = f - i;
    return table[static_cast<size_t> (i)] * (1.0 - frac) + table[static_cast<size_t> (j)] * frac;
}

} // namespace bopwell

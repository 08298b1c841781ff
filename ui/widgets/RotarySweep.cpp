/*
 * Draws eleven radial tick lines across the shared sweep, one every tenth of its range.
 */
#include "ui/widgets/RotarySweep.h"

namespace bopwellui
{

void drawSweepTicks (juce::Graphics& g, juce::Point<float> centre, float inner, float minorOuter, float majorOuter, float width)
{
    constexpr int steps = 10;
    for (int step = 0; step <= steps; ++step)
    {
        const auto angle = sweepAngle (step / double (steps));
        // Step % 5 is zero only at 0, 5 and 10, so those reach majorOuter.
        const auto outer = step % (steps / 2) == 0 ? majorOuter : minorOuter;
        g.drawLine ({ centre.getPointOnCircumference (inner, angle), centre.getPointOnCircumference (outer, angle) }, width);
    }
}

} // namespace bopwellui

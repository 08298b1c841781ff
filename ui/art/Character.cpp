#include "ui/art/Character.h"

#include "ui/lookandfeel/Palette.h"

namespace bopwellui
{

namespace
{
    constexpr int frameMs = 16;
    constexpr float designWidth = 210.0f;
    constexpr float designHeight = 250.0f;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

void Character::show (int intensityNow, int voicesStartedNow, double now)
{
    if (voicesStartedNow != voicesStarted)
    {
        voicesStarted = voicesStartedNow;
        lastStartMs = now;
    }
    if (intensityNow != shownIntensity)
    {
        shownIntensity = intensityNow;
        repaint();
    }
    if (isMoving (now) && ! isTimerRunning())
        startTimer (frameMs);
}

double Character::bumpAt (double now) const
{
    const auto age = now - lastStartMs;
    if (shownIntensity < 1 || age < 0.0 || age >= bumpMs)
        return 0.0;
    // Up fast, a short hold, then down more slowly.
    if (age < 12.5)
        return age / 12.5;
    if (age <= 22.5)
        return 1.0;
    return 1.0 - (age - 22.5) / 47.5;
}

bool Character::isMoving (double now) const { return shownIntensity > 0 || now - lastStartMs < bumpMs; }

void Character::timerCallback()
{
    repaint();
    if (! isMoving (nowMs()))
        stopTimer();
}

void Character::paint (juce::Graphics& g)
{
    const auto scale = std::min (static_cast<float> (getWidth()) / designWidth, static_cast<float> (getHeight()) / designHeight);
    const auto bump = static_cast<float> (bumpAt (nowMs()));
    g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, bump * 4.0f * scale));

    // Arms first, behind the body: hanging at rest, raised higher the more voices play.
    const auto armAngle = shownIntensity > 0 ? 70.0f - 12.0f * static_cast<float> (shownIntensity - 1) : 155.0f;
    g.setColour (palette::paper);
    for (const auto& [shoulder, side] :
         { std::pair { juce::Point<float> (68.0f, 150.0f), -1.0f }, { juce::Point<float> (142.0f, 150.0f), 1.0f } })
    {
        juce::Path arm;
        arm.addRoundedRectangle (-6.0f, -50.0f, 12.0f, 50.0f, 6.0f);
        g.fillPath (arm, juce::AffineTransform::rotation (juce::degreesToRadians (side * armAngle)).translated (shoulder));
    }

    const juce::Rectangle<float> body { 55.0f, 95.0f, 100.0f, 130.0f };
    g.setColour (palette::sky);
    g.fillEllipse (body);
    g.setColour (palette::ink);
    g.drawEllipse (body, 3.0f);
    g.fillEllipse (82.0f, 135.0f, 10.0f, shownIntensity > 0 ? 6.0f : 12.0f);
    g.fillEllipse (118.0f, 135.0f, 10.0f, shownIntensity > 0 ? 6.0f : 12.0f);
}

} // namespace bopwellui

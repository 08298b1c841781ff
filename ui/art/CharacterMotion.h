#pragma once

// How the character moves, as functions of time alone, so that any frame can be worked out (and
// tested) without drawing it. Intensity is 0 with no voice playing, 1 with one, 2 with two or
// three, 3 with four to seven and 4 with eight or more.
namespace bopwellui::motion
{

inline constexpr double bumpMs = 70.0;

// How far into its bump the body is, 0 at rest and 1 at its height, ageMs after a new voice
// started: a quick rise, a short hold, then a slower fall.
double bumpEnvelope (double ageMs);

// What a bump at its height does to the body: pushes it down, tips it and squashes it.
struct BumpShape
{
    float offset = 0.0f;
    float degrees = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// The bump at full height for an intensity; none without a voice.
BumpShape bumpShape (int intensity);

// Degrees each arm is turned about its shoulder: 0 hangs it down, a positive left and a negative
// right angle swing the arms out and up.
struct ArmAngles
{
    double left = 0.0;
    double right = 0.0;
    bool operator== (const ArmAngles&) const = default;
};

ArmAngles armAngles (int intensity, double nowMs);

// Whether the eyes are shut msSinceBlink after a blink started.
bool eyesClosed (double msSinceBlink);

// The wait from one blink to the next for u in [0, 1): 3 to 10 s.
double blinkIntervalMs (double u);

// How lively the character moves for the voices sounding: 0 still, up to 4 for eight or more.
int characterIntensity (int activeVoiceCount);

} // namespace bopwellui::motion

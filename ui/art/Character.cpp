/*
 * Draws an animated figure whose face, arms, bump and sweat follow how many voices play, and which
 * blinks while idle. show takes the intensity and a voice-start counter from the status loop; a
 * timer started at construction drives frames, and advanceFrame repaints only when poseAt gives a
 * pose different from the one paint last drew. poseAt and paint read the injected clock, while
 * show receives nowMs, so the caller's times must share that clock's time base. All drawing
 * happens in a fixed design space scaled to the component.
 */
#include "ui/art/Character.h"

#include "ui/art/ImageTint.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/EmbeddedImage.h"
#include "ui/widgets/Sketch.h"

namespace bopwellui
{

namespace
{
    const juce::Colour handPink { 0xffe7a8c8 };

    constexpr juce::Point<float> leftShoulder { 105.0f, 166.0f };
    constexpr juce::Point<float> rightShoulder { 157.0f, 166.0f };
    constexpr float handReach = 44.0f; // from the shoulder to the middle of the hand
    constexpr juce::Point<float> feet { 131.0f, 240.0f };

    constexpr juce::Point<float> leftEye { 106.2f, 97.2f };
    constexpr juce::Point<float> rightEye { 150.2f, 95.2f };
    constexpr float eyeSize = 7.6f;

    // How the face livens up with the voices: the mouth opens and the cheeks flush. One row for
    // no voice or one, one each for intensities 2, 3 and 4.
    struct Face
    {
        float mouthOpen;
        float cheekAlpha;
    };
    // For example, intensity 3 picks the third row: the mouth is 0.7 open and the cheeks are at
    // 0.7 alpha.
    constexpr Face faces[] { { 0.0f, 0.35f }, { 0.45f, 0.55f }, { 0.7f, 0.7f }, { 1.0f, 0.85f } };

    // The clamp sends intensities 0 and 1 both to the first row, and anything above 4 to the last.
    const Face& faceFor (int intensity) { return faces[std::clamp (intensity - 1, 0, 3)]; }

    // The bump squashes the body against the floor: it pivots on its feet.
    juce::AffineTransform bumpTransform (int intensity, double envelope)
    {
        const auto shape = motion::bumpShape (intensity);
        const auto e = static_cast<float> (envelope);
        // Moves the feet to the origin, scales and rotates there, then moves back, so the feet
        // stay put. With envelope 0 this is the identity; at envelope 0.5, a shape with scaleY 0.8
        // scales the height by 0.9.
        return juce::AffineTransform::translation (-feet.x, -feet.y)
            .scaled (1.0f + e * (shape.scaleX - 1.0f), 1.0f + e * (shape.scaleY - 1.0f))
            .rotated (juce::degreesToRadians (e * shape.degrees))
            .translated (feet.x, feet.y + e * shape.offset);
    }

    // The head and body get the hand-drawn double line; on the small parts, which swing sixty
    // times a second, a second pass would cost more than it shows.
    enum class Pen
    {
        sketched,
        plain,
    };

    void fillAndOutline (juce::Graphics& g, const juce::Path& shape, juce::Colour fill, float outline, Pen pen = Pen::plain)
    {
        g.setColour (fill);
        g.fillPath (shape);
        if (pen == Pen::sketched)
            return strokeSketched (g, shape, palette::ink, outline);
        g.setColour (palette::ink);
        g.strokePath (shape, juce::PathStrokeType (outline, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawShadow (juce::Graphics& g)
    {
        g.setColour (palette::ink.withAlpha (0.35f));
        g.fillEllipse (86.0f, 236.0f, 90.0f, 11.0f);
    }

    void drawLegs (juce::Graphics& g)
    {
        for (const auto x : { 108.0f, 136.0f })
        {
            juce::Path leg;
            leg.addRoundedRectangle (x, 218.0f, 18.0f, 22.0f, 6.0f);
            fillAndOutline (g, leg, palette::sky, 2.5f);
            g.setColour (palette::ink);
            g.fillEllipse (x - 5.0f, 235.0f, 27.0f, 9.0f);
        }
    }

    void drawTorso (juce::Graphics& g)
    {
        juce::Path torso;
        torso.addRoundedRectangle (98.0f, 130.0f, 66.0f, 98.0f, 30.0f);
        fillAndOutline (g, torso, palette::sky, 3.0f, Pen::sketched);
        g.setColour (palette::paper);
        g.fillEllipse (113.0f, 164.0f, 36.0f, 46.0f);
    }

    void drawArm (juce::Graphics& g, juce::Point<float> shoulder, double degrees)
    {
        // The arm is built hanging down from the origin along +y, then rotated and moved to the
        // shoulder, so 0 degrees hangs straight down.
        const auto place = juce::AffineTransform::rotation (juce::degreesToRadians (static_cast<float> (degrees))).translated (shoulder);
        juce::Path sleeve;
        // The sleeve runs from 6 above the shoulder to handReach - 2, so the hand, centred at
        // handReach, covers its end.
        sleeve.addRoundedRectangle (-6.0f, -6.0f, 12.0f, handReach + 4.0f, 6.0f);
        sleeve.applyTransform (place);
        fillAndOutline (g, sleeve, palette::sky, 2.5f);

        juce::Path hand;
        hand.addEllipse (-8.0f, handReach - 8.0f, 16.0f, 16.0f);
        hand.applyTransform (place);
        fillAndOutline (g, hand, handPink, 2.2f);
    }

    void drawHead (juce::Graphics& g)
    {
        juce::Path tuft;
        tuft.startNewSubPath (121.0f, 58.0f);
        tuft.quadraticTo (114.0f, 52.0f, 116.0f, 45.0f);
        tuft.startNewSubPath (128.0f, 57.0f);
        tuft.quadraticTo (126.0f, 50.0f, 130.0f, 43.0f);
        tuft.startNewSubPath (135.0f, 58.0f);
        tuft.quadraticTo (139.0f, 52.0f, 144.0f, 48.0f);
        // The tuft is stroked before the head is filled, so the head covers the roots of the
        // strands.
        strokeSketched (g, tuft, palette::ink, 3.0f);

        juce::Path head;
        head.addEllipse (82.0f, 56.0f, 92.0f, 86.0f);
        fillAndOutline (g, head, palette::sky, 3.0f, Pen::sketched);
    }

    void drawEyes (juce::Graphics& g, bool closed)
    {
        g.setColour (palette::ink);
        for (const auto eye : { leftEye, rightEye })
        {
            if (! closed)
            {
                g.fillEllipse (juce::Rectangle<float> (eyeSize, eyeSize).withCentre (eye));
                continue;
            }
            // Shut, the lid is a curve below where the eye was.
            juce::Path lid;
            lid.startNewSubPath (eye.x - 4.4f, eye.y);
            // The control point sits 4.6 below the eye centre, so the curve dips about 2.3 below
            // it.
            lid.quadraticTo (eye.x, eye.y + 4.6f, eye.x + 4.4f, eye.y);
            g.strokePath (lid, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    void drawMouthAndCheeks (juce::Graphics& g, const Face& face)
    {
        g.setColour (handPink.withAlpha (face.cheekAlpha));
        g.fillEllipse (91.0f, 106.0f, 13.0f, 7.0f);
        g.fillEllipse (153.0f, 104.0f, 13.0f, 7.0f);

        g.setColour (palette::ink);
        // A closed mouth (intensities 0 and 1) is a smile line; above that, an oval grows with
        // mouthOpen.
        if (face.mouthOpen <= 0.0f)
        {
            juce::Path smile;
            smile.startNewSubPath (121.0f, 111.0f);
            smile.quadraticTo (128.0f, 117.0f, 135.0f, 110.0f);
            g.strokePath (smile, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            return;
        }
        // At mouthOpen 1 the oval is 14 by 12, centred close to the smile's middle.
        const auto mouth =
            juce::Rectangle<float> (9.0f + 5.0f * face.mouthOpen, 4.0f + 8.0f * face.mouthOpen).withCentre ({ 128.0f, 114.0f });
        g.fillEllipse (mouth);
        g.setColour (handPink);
        // The tongue is the oval's lower 45%, narrowed by a fifth of the oval's width on each
        // side.
        g.fillEllipse (mouth.withTrimmedTop (mouth.getHeight() * 0.55f).reduced (mouth.getWidth() * 0.2f, 0.0f));
    }

    void drawSweat (juce::Graphics& g, const juce::Image& sweat)
    {
        for (const auto& spot : { juce::Rectangle<float> (64.0f, 38.0f, 30.0f, 30.0f), juce::Rectangle<float> (164.0f, 46.0f, 28.0f, 28.0f),
                                  juce::Rectangle<float> (176.0f, 90.0f, 22.0f, 22.0f) })
            g.drawImage (sweat, spot);
    }

    // Made once for the program: the image cache hands the same copy to every character.
    juce::Image skySweatMark()
    {
        constexpr juce::int64 cacheKey = 0x5357454154534b59; // "SWEATSKY"
        auto image = juce::ImageCache::getFromHashCode (cacheKey);
        // A missing entry, including one the cache has released, is tinted again and stored back
        // under the same key.
        if (! image.isValid())
        {
            image = tintedKeepingAlpha (embeddedImage ("sweat_mark_png"), palette::sky);
            juce::ImageCache::addImageToCache (image, cacheKey);
        }
        return image;
    }
} // namespace

MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}

Character::Character (MillisecondClock clockToUse) : clock (std::move (clockToUse)), sweatMark (skySweatMark())
{
    // The first blink is scheduled from the clock before the timer starts.
    scheduleNextBlink (clock());
    startTimer (frameIntervalMs);
}

void Character::setClock (MillisecondClock clockToUse)
{
    clock = std::move (clockToUse);
    // A new clock may count from a different origin, so the next blink is rescheduled in that
    // clock's time.
    scheduleNextBlink (clock());
}

void Character::show (int intensityNow, int voicesStartedNow, double nowMs)
{
    // Clamped to 0..4, the range the face rows and the sweat cover.
    shownIntensity = std::clamp (intensityNow, 0, 4);
    // The bump restarts whenever the started-voices counter changes, in either direction, and only
    // then.
    if (voicesStartedNow != voicesStarted)
    {
        voicesStarted = voicesStartedNow;
        lastStartMs = nowMs;
    }
}

bool Character::advanceFrame()
{
    const auto now = clock();
    // Blinks start only while idle. After a busy spell nextBlinkMs is already past, so returning
    // to intensity 0 blinks on the first frame.
    if (shownIntensity == 0 && now >= nextBlinkMs)
    {
        blinkStartMs = now;
        scheduleNextBlink (now);
    }
    // Still between blinks, the figure would be drawn the same sixty times a second, and with it
    // everything under and over it.
    if (drawnPose == poseAt (now))
        return false;
    repaint();
    return true;
}

Character::Pose Character::poseAt (double nowMs) const
{
    // The bump envelope is read from the time since the last voice start, and forced to 0 when no
    // voice plays.
    return { shownIntensity, shownIntensity > 0 ? motion::bumpEnvelope (nowMs - lastStartMs) : 0.0,
             motion::armAngles (shownIntensity, nowMs), motion::eyesClosed (nowMs - blinkStartMs) };
}

void Character::scheduleNextBlink (double nowMs)
{
    // The interval comes from motion::blinkIntervalMs given a random fraction in [0, 1).
    nextBlinkMs = nowMs + motion::blinkIntervalMs (juce::Random::getSystemRandom().nextDouble());
}

void Character::paint (juce::Graphics& g)
{
    const auto pose = poseAt (clock());
    // Stored from the pose actually painted, so advanceFrame compares against what is on screen.
    drawnPose = pose;
    // The smaller of the two ratios keeps the figure's proportions and leaves spare room on the
    // longer side.
    g.addTransform (juce::AffineTransform::scale (
        std::min (static_cast<float> (getWidth()) / designWidth, static_cast<float> (getHeight()) / designHeight)));
    // The shadow is drawn before the bump transform, so it stays flat on the floor while the body
    // squashes.
    drawShadow (g);

    g.addTransform (bumpTransform (pose.intensity, pose.bump));
    drawLegs (g);
    drawTorso (g);
    drawArm (g, leftShoulder, pose.arms.left);
    drawArm (g, rightShoulder, pose.arms.right);
    drawHead (g);
    drawEyes (g, pose.eyesClosed);
    drawMouthAndCheeks (g, faceFor (pose.intensity));
    // Sweat appears only at full intensity.
    if (pose.intensity == 4)
        drawSweat (g, sweatMark);
}

} // namespace bopwellui

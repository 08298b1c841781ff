/*
 * Lays out and draws a strike capture: a fixed run of frames, preSamples of them before the
 * trigger, each with a raw reading, an envelope and a fired flag. ScopeGeometry maps frame indices
 * to x and values to y. The free functions derive the display rate, grid offsets, peak and
 * caption. ScopeView::paint uses them in order: grid and threshold, then the traces, the fires,
 * and the caption on top. show copies a capture in and replaces a rate that is not above zero with
 * the detector's nominal rate up front, so painting and the caption share one rate.
 */
#include "ui/views/ScopeView.h"

#include "engine/HitDetector.h"
#include "ui/lookandfeel/Fonts.h"

#include <algorithm>
#include <cmath>

namespace bopwellui
{

namespace
{
    using Capture = bopwell::StrikeCaptureSnapshot;

    // lastFrame is the frame at the right edge. lastOffset is that same frame counted from the
    // trigger, which sits at frame preSamples.
    constexpr int lastFrame = Capture::frameCount - 1;
    constexpr int lastOffset = Capture::frameCount - Capture::preSamples - 1;
    constexpr double gridMs = 100.0;
    // Headroom above the tallest value, so a peak never touches the caption strip.
    constexpr double headroom = 1.12;

    const juce::Colour panel { 0xff0b0f14 };
    const juce::Colour outline { 0xff39424f };
    const juce::Colour emptyInk { 0xff6f7c8c };
    const juce::Colour gridLine { 0xff1e262f };
    const juce::Colour triggerLine { 0xff2f3a47 };
    const juce::Colour thresholdLine { 0x66ff5252 };
    const juce::Colour envelopeTrace { 0xffffa62b };
    const juce::Colour rawTrace { 0xff4aa3ff };
    const juce::Colour fireInk { 0xffffe066 };
    const juce::Colour captionInk { 0xff8b98a8 };

    double msPerFrame (double rateHz) { return 1000.0 / rateHz; }

    // Starting from floor keeps the result at or above it. This keeps the scales that valueY
    // divides by above zero even for a silent capture.
    template <typename Value>
    double largest (const Capture& capture, Value value, double floor)
    {
        auto top = floor;
        for (const auto& frame : capture.frames)
            top = std::max (top, static_cast<double> (value (frame)));
        return top;
    }

    // The envelope has its own scale, so it fills the plot height even when it is far smaller than
    // the raw trace.
    double envelopeScale (const Capture& capture)
    {
        return headroom
               * largest (
                   capture, [] (const bopwell::SensorFrame& f) { return f.env; }, 1e-9);
    }

    int fireCount (const Capture& capture)
    {
        return static_cast<int> (std::count_if (capture.frames.begin(), capture.frames.end(), [] (const auto& f) { return f.fired != 0; }));
    }

    // x is rounded to a whole pixel and the line is one pixel wide, so it does not smear across
    // two columns.
    void fillColumn (juce::Graphics& g, double x, const ScopeGeometry& plot)
    {
        g.fillRect (juce::Rectangle<float> (static_cast<float> (std::round (x)), static_cast<float> (plot.top), 1.0f,
                                            static_cast<float> (plot.height)));
    }
} // namespace

ScopeGeometry ScopeGeometry::forSize (int width, int height)
{
    // Eight pixels come off the top and the bottom, and heights below 16 clamp to zero. At height
    // 200: inner is 184, the plot runs from y 36 to 192, and it is 156 high.
    const auto inner = std::max (height - 16, 0);
    // Two lines of caption: at the panel's width the readings and the span each take one.
    const auto caption = std::min (inner, 28);
    ScopeGeometry plot;
    plot.width = std::max (width - 16, 0);
    plot.top = 8.0 + caption;
    plot.bottom = 8.0 + inner;
    plot.height = inner - caption;
    return plot;
}

// Frame 0 lands on left and lastFrame on left + width, with the frames between spread evenly.
double ScopeGeometry::frameX (int frame) const { return left + static_cast<double> (frame) / lastFrame * width; }

// Value 0 sits on the bottom edge and a value equal to scale on the plot's top. With the callers'
// headroom of 1.12, the tallest value reaches about 89% of the height.
double ScopeGeometry::valueY (double value, double scale) const { return bottom - value / scale * height; }

// A zero, negative or NaN rate falls back to the nominal rate.
double scopeRateHz (double captureRateHz) { return captureRateHz > 0.0 ? captureRateHz : bopwell::HitDetector::nominalRateHz; }

std::vector<int> scopeGridOffsets (double rateHz)
{
    std::vector<int> offsets;
    // An unusable rate gives no grid lines at all.
    if (! std::isfinite (rateHz) || rateHz <= 0.0)
        return offsets;
    // Frames from milliseconds by multiplying with the rate: dividing by a rounded frame length
    // would put a line that falls exactly on a frame one frame early.
    const auto offsetAt = [rateHz] (int line) { return static_cast<int> (std::trunc (line * gridMs * rateHz / 1000.0)); };
    // Lines before the trigger are walked backwards and inserted at the front, so the result stays
    // sorted. At 1000 Hz, line -1 is offset -100, kept only if preSamples is at least 100.
    for (int line = -1; offsetAt (line) >= -Capture::preSamples; --line)
        offsets.insert (offsets.begin(), offsetAt (line));
    for (int line = 0; offsetAt (line) <= lastOffset; ++line)
        offsets.push_back (offsetAt (line));
    return offsets;
}

double scopePeak (const Capture& capture)
{
    return largest (
        capture, [] (const bopwell::SensorFrame& f) { return f.raw; }, 1e-6);
}

juce::String scopeCaption (const Capture& capture)
{
    // With, say, 200 frames before the trigger at 1000 Hz, the span begins at -200 ms.
    const auto ms = msPerFrame (scopeRateHz (capture.rateHz));
    return juce::String::formatted ("peak %.4f g   fires: %d   t=0 is capture trigger, not a fire   span -%.0f to +%.0f ms   grid 100 ms",
                                    scopePeak (capture), fireCount (capture), Capture::preSamples * ms,
                                    (Capture::frameCount - Capture::preSamples) * ms);
}

//==============================================================================

void ScopeView::show (const Capture& newCapture)
{
    // The snapshot is copied into the member, so later changes to the caller's copy don't reach
    // the view.
    shown = newCapture;
    shown.rateHz = scopeRateHz (newCapture.rateHz);
    // Nothing clears this, so the empty message never returns once a capture has been shown.
    captured = true;
    repaint();
}

void ScopeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (panel);
    g.fillRoundedRectangle (bounds, 4.0f);
    if (! captured)
    {
        g.setColour (emptyInk);
        g.setFont (12.0f);
        g.drawText ("Hit the desk - the waveform of that strike appears here", bounds, juce::Justification::centred, true);
    }
    else
    {
        // Geometry comes from the current size on each paint, so a resize needs no extra step.
        const auto plot = ScopeGeometry::forSize (getWidth(), getHeight());
        paintGrid (g, plot);
        paintTraces (g, plot);
        paintFires (g, plot);
        g.setColour (captionInk);
        g.setFont (makeFont (FontFace::monospaced, 11.0f, false));
        // Two lines of caption fit in the 28-pixel strip that forSize leaves above the plot.
        g.drawFittedText (scopeCaption (shown), bounds.reduced (10.0f, 4.0f).withHeight (28.0f).toNearestInt(), juce::Justification::topLeft,
                          2, 1.0f);
    }
    // The outline is drawn last, over everything else.
    g.setColour (outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
}

void ScopeView::paintGrid (juce::Graphics& g, const ScopeGeometry& plot) const
{
    g.setColour (gridLine);
    for (const auto offset : scopeGridOffsets (shown.rateHz))
        fillColumn (g, plot.frameX (offset + Capture::preSamples), plot);
    g.setColour (triggerLine);
    fillColumn (g, plot.frameX (Capture::preSamples), plot);

    // The threshold is drawn on the raw trace's scale, and only when it falls below the top. With
    // peak 0.5 the scale is 0.56, so a threshold of 0.6 draws no line.
    if (const auto rawScale = headroom * scopePeak (shown); shown.threshold < rawScale)
    {
        g.setColour (thresholdLine);
        g.fillRect (juce::Rectangle<float> (static_cast<float> (plot.left),
                                            static_cast<float> (std::round (plot.valueY (shown.threshold, rawScale))),
                                            static_cast<float> (plot.width), 1.0f));
    }
}

void ScopeView::paintTraces (juce::Graphics& g, const ScopeGeometry& plot) const
{
    // Builds one polyline through every frame for the value the lambda picks. Both traces share
    // the same x positions.
    const auto trace = [&] (auto value, double scale)
    {
        juce::Path path;
        for (int i = 0; i <= lastFrame; ++i)
        {
            const juce::Point<float> at { static_cast<float> (plot.frameX (i)),
                                          static_cast<float> (plot.valueY (value (shown.frames[static_cast<size_t> (i)]), scale)) };
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        return path;
    };
    g.setColour (envelopeTrace);
    // The envelope goes down first, so the thinner raw trace lies on top of it.
    g.strokePath (trace ([] (const bopwell::SensorFrame& f) { return f.env; }, envelopeScale (shown)), juce::PathStrokeType (1.6f));
    g.setColour (rawTrace);
    g.strokePath (trace ([] (const bopwell::SensorFrame& f) { return f.raw; }, headroom * scopePeak (shown)), juce::PathStrokeType (1.0f));
}

void ScopeView::paintFires (juce::Graphics& g, const ScopeGeometry& plot) const
{
    g.setColour (fireInk);
    g.setFont (10.0f);
    // Fires are numbered 1, 2 and so on from left to right, agreeing with the count in the
    // caption.
    auto ordinal = 0;
    for (int i = 0; i <= lastFrame; ++i)
    {
        if (shown.frames[static_cast<size_t> (i)].fired == 0)
            continue;
        const auto x = plot.frameX (i);
        fillColumn (g, x, plot);
        // The number sits in a 20-pixel box centred on the fire's line, at the plot's top edge.
        g.drawText (juce::String (++ordinal),
                    juce::Rectangle<float> (static_cast<float> (x - 10.0), static_cast<float> (plot.top), 20.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}

} // namespace bopwellui

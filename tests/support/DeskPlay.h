#pragma once

#include "processor/ReplayRig.h"
#include "sensor/platform/DeskModel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace bopwell
{

// A simulated desk played as a user plays it: calibrated first (settle, quiet, fifteen taps) unless
// told not to, then tapped, tilted and typed on; every hit the detector fires afterwards is kept.
// Times of taps, tilts and keystrokes count from the start of the playing.
struct DeskPlay
{
    DeskModel::Options desk;
    bool calibrate = true;
    double playSeconds = 10.0;
    std::vector<DeskTap> taps;
    std::vector<DeskTilt> tilts;
    std::vector<DeskKeystroke> keystrokes;
    bool hearsKeys = false; // the keystrokes' presses reach the processor, as the app's keyboard listener hands them on
};

struct PlayedDesk
{
    bool calibrated = false; // when asked for, whether the calibration was accepted
    std::vector<double> tapMs;   // on the stream's clock
    std::vector<double> hitMs;   // onsets of the hits fired while playing
};

inline PlayedDesk playDesk (const DeskPlay& play, bool steady)
{
    struct Onsets final : public HitObserver
    {
        void hitFired (const FiredHit& hit) noexcept override { ms.push_back (static_cast<double> (hit.onsetNs - ReplayRig::originNs) / 1e6); }
        std::vector<double> ms;
    };

    DeskModel model (play.desk);
    const double playStart = play.calibrate ? std::ceil (model.performCalibration (0.0)) : 1.0;
    PlayedDesk played;
    for (auto tap : play.taps)
    {
        tap.timeSeconds += playStart;
        played.tapMs.push_back (tap.timeSeconds * 1000.0);
        model.addTap (tap);
    }
    for (auto tilt : play.tilts)
    {
        tilt.startSeconds += playStart;
        model.addTilt (tilt);
    }
    std::vector<double> keyMs;
    for (auto keystroke : play.keystrokes)
    {
        keystroke.timeSeconds += playStart;
        keyMs.push_back (keystroke.timeSeconds * 1000.0);
        model.addKeystroke (keystroke);
    }

    SampleStream stream;
    const auto rows = static_cast<size_t> ((playStart + play.playSeconds) * model.rateHz());
    for (size_t i = 0; i < rows; ++i)
        stream.samples.push_back (model.nextSample());

    ReplayRig rig (stream, model.rateHz());
    auto& processor = rig.processor;
    processor.setSteadyDetection (steady);
    if (play.hearsKeys)
        rig.setKeyPresses (keyMs);

    size_t row = 0;
    if (play.calibrate)
    {
        rig.feed (row++);
        if (processor.beginCalibration().isEmpty())
        {
            for (; row < rig.rowCount() && static_cast<double> (row) / model.rateHz() < playStart; ++row)
                rig.feedSupervised (row);
            processor.superviseTick();
            processor.runPendingCalibrationAnalysis();
            played.calibrated = processor.readStatus().calibrationPhase == CalibrationPhase::accepted;
        }
    }
    Onsets onsets;
    processor.setHitObserver (&onsets);
    for (; row < rig.rowCount(); ++row)
        rig.feed (row);
    processor.setHitObserver (nullptr);

    std::copy_if (onsets.ms.begin(), onsets.ms.end(), std::back_inserter (played.hitMs), [&] (double t) { return t >= playStart * 1000.0; });
    return played;
}

} // namespace bopwell

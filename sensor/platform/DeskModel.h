#pragma once

#include "engine/RingingModel.h"
#include "sensor/SensorReader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bopwell
{

// What the laptop stands on: how it rings when tapped, and how noisy the sensor is at rest.
struct DeskSurface
{
    // Each axis rings as this predictor driven by the tap's contact pulse, as seen after the
    // detector's gravity removal (the domain the predictor is fitted in).
    RingingModel ringing;
    // Standard deviation of the sensor's own noise on each axis, in g.
    double noiseG = 0.0;

    // The surface the built-in profile was fitted to: a factory-profile detector sees each of its
    // taps once, and its quiet noise stays well under the factory threshold.
    static DeskSurface factoryFitted();

    // A desk whose modes (four per axis, 40 to 330 Hz) all still ring 0.1 s after a tap, where a
    // calibration starts learning the ringing; the factory profile does not predict it.
    static DeskSurface slowlyRinging (double rateHz = 800.0);
};

struct DeskTap
{
    // Gives the detector a strength near 0.02, a quarter of the velocity curve's input range.
    static constexpr double ordinaryStrengthG = 0.032;

    double timeSeconds = 0.0;
    // Peak acceleration of the contact pulse, in g.
    double strengthG = ordinaryStrengthG;
};

// The laptop tilted slowly, as when the lid moves or the machine is shifted: gravity turns by
// `changeG` (per axis) along a smooth S-curve, and stays there.
struct DeskTilt
{
    double startSeconds = 0.0;
    double durationSeconds = 1.0;
    std::array<double, 3> changeG {};
};

// A key pressed on the laptop's keyboard: it shakes the machine, not the desk, with a short
// vibration that dies away within about 10 ms.
struct DeskKeystroke
{
    static constexpr double vibrationHz = 180.0;
    static constexpr double decaySeconds = 0.003; // to 1/e; under 5 % after 10 ms
    static constexpr double lastsSeconds = 0.012;

    double timeSeconds = 0.0;
    // Peak acceleration of the vibration, in g: 0.5 to 2 mg for a keyboard.
    double strengthG = 0.001;
};

// A synthetic desk under the motion sensor: gravity, sensor noise, and taps that excite the
// surface's ringing. Deterministic for a given seed, and quantised to the sensor's resolution.
class DeskModel
{
public:
    static constexpr double sensorResolutionG = 1.0 / 65536.0;
    // A tap pushes for three samples and the desk springs back for three (7.5 ms at 800 Hz); the
    // push and the rebound cancel, so the desk comes back to rest where it was.
    static constexpr int contactSamples = 6;

    struct Options
    {
        double rateHz = 800.0;
        std::uint64_t seed = 1;
        DeskSurface surface = DeskSurface::factoryFitted();
        std::array<double, 3> gravityG { 0.0, 0.0, -1.0 };
        // The direction the contact pushes the sensor in; normalised by the model.
        std::array<double, 3> tapDirection { 0.3, 0.2, 0.93 };
    };

    DeskModel();
    explicit DeskModel (Options options);

    // Taps, tilts and keystrokes may be added in any order before the samples they start at are
    // produced.
    void addTap (const DeskTap& tap);
    void addTilt (const DeskTilt& tilt);
    void addKeystroke (const DeskKeystroke& keystroke);

    // The taps a user makes during a calibration that starts at the given time: after the settle
    // second and two quiet seconds, fifteen taps, light, medium and firm five times, far enough
    // apart for the desk to fall quiet in between. Returns when the calibration has surely ended.
    static constexpr std::array<double, 3> calibrationTapStrengthsG { 0.008, DeskTap::ordinaryStrengthG, 0.12 };
    double performCalibration (double startSeconds);

    SensorReader::Sample nextSample() noexcept;

    double rateHz() const noexcept { return opts.rateHz; }
    std::int64_t samplesProduced() const noexcept { return sampleIndex; }
    // Taps whose contact has begun in the samples produced so far; a tap counts from its first
    // contact sample, so a change across nextSample() marks the sample the desk was struck at.
    std::int64_t contactsBegun() const noexcept { return contacts; }

private:
    struct ScheduledTap
    {
        std::int64_t startSample = 0;
        double strengthG = 0.0;
    };

    double contactAt (std::int64_t sample) const noexcept;
    std::array<double, 3> tiltAt (double seconds) const noexcept;
    double keyboardShakeAt (double seconds) noexcept;
    double gaussian() noexcept;
    std::uint64_t nextRandom() noexcept;

    Options opts;
    std::array<double, 3> direction {};
    std::vector<ScheduledTap> taps; // sorted by start
    size_t firstLiveTap = 0;
    std::vector<DeskTilt> tilts;
    std::vector<DeskKeystroke> keystrokes; // sorted by time
    size_t firstLiveKeystroke = 0;
    std::int64_t sampleIndex = 0;
    std::int64_t contacts = 0;
    std::array<std::array<double, RingingModel::order>, 3> ringHistory {};
    std::array<double, 3> trackedGravity {};
    double gravityAlpha = 0.0;
    std::uint64_t rngState = 0;
};

} // namespace bopwell

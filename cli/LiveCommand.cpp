/*
 * Plays one sensor live for a fixed time, either the simulated desk hub or an iio accelerometer
 * found under --root, through the same SensorMidiProcessor the app uses. LiveAudio drives the
 * processor's audio from a real JACK or ALSA output, or from its own timed thread when neither
 * opens. Meanwhile the main thread runs the JUCE message loop in 20 ms slices so the processor's
 * timer can fire. On the virtual desk, the requested taps are spread over the remaining time once
 * the processor reports Power on. At the end a one-line JSON summary of hits and sensor state goes
 * to out, and a failed sensor makes the exit code a failure.
 */
#include "cli/Commands.h"
#include "cli/DetectionChoice.h"

#include "app/AppPlaces.h"

#include "processor/SensorMidiProcessor.h"
#include "sensor/iio/IioMotionSource.h"
#include "sensor/platform/SimulatedSensorHub.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <ostream>
#include <thread>
#include <unistd.h>

namespace bopwell::cli
{

namespace
{
    // The simulated user taps once Bopwell is ready (Power on), spreading the taps over the rest of
    // the run and leaving the last one time to sound.
    constexpr double lastTapBeforeEndSeconds = 0.3;
    // Length of each message-loop run, which also bounds how late the loop notices Power on or the
    // end of the run.
    constexpr int messageSliceMs = 20;

    // The count is atomic so the main thread can read it while hitFired is called from another
    // thread.
    struct HitCounter final : HitObserver
    {
        void hitFired (const FiredHit&) noexcept override { count.fetch_add (1); }
        std::atomic<int> count { 0 };
    };

    // Plays the processor through a real audio device when there is one (a running JACK server
    // first, then ALSA), or else through a block loop of our own that keeps device time.
    class LiveAudio
    {
    public:
        // Tries each registered type in turn, JACK first when its server is up, and falls back to
        // the block loop only when none of them opens an output.
        explicit LiveAudio (SensorMidiProcessor& processorToPlay) : processor (processorToPlay)
        {
            player.setProcessor (&processor);
            // Only the device types worth trying are registered: asking the JACK client library for
            // a server that is not there fills standard error with complaints.
            if (jackServerRunning())
                devices.addAudioDeviceType (
                    std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
            devices.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA()));

            for (auto* type : devices.getAvailableDeviceTypes())
                if (openDevice (*type))
                    return;
            startBlockLoop();
        }

        // The player is detached and the device closed before the processor is taken from the
        // player, so no device callback reaches the processor afterwards. The block loop thread is
        // joinable only when startBlockLoop ran.
        ~LiveAudio()
        {
            devices.removeAudioCallback (&player);
            devices.closeAudioDevice();
            player.setProcessor (nullptr);
            if (blockLoop.joinable())
            {
                loopRunning.store (false);
                blockLoop.join();
            }
        }

        juce::String outputName() const { return deviceName.isEmpty() ? juce::String ("no audio device (timed block loop)") : deviceName; }

    private:
        // A running JACK server (jack2) has its socket in /dev/shm.
        static bool jackServerRunning()
        {
            // The socket name carries the user id, so user 1000 looks for jack_default_1000_0.
            return juce::File ("/dev/shm").getChildFile ("jack_default_" + juce::String (static_cast<int> (::getuid())) + "_0").exists();
        }

        // Returns false when the type lists no outputs, when setAudioDeviceSetup returns an error
        // text, or when no device ends up open. On success the player is attached and the name
        // recorded. A default index of -1 is raised to 0, the first listed output.
        bool openDevice (juce::AudioIODeviceType& type)
        {
            devices.setCurrentAudioDeviceType (type.getTypeName(), true);
            const auto outputs = type.getDeviceNames (false);
            if (outputs.isEmpty())
                return false;

            auto setup = devices.getAudioDeviceSetup();
            setup.outputDeviceName = outputs[std::max (0, type.getDefaultDeviceIndex (false))];
            // Output only: every input setting is cleared so no capture device is opened.
            setup.inputDeviceName = {};
            setup.useDefaultInputChannels = false;
            setup.inputChannels.clear();
            setup.useDefaultOutputChannels = true;
            if (devices.setAudioDeviceSetup (setup, true).isNotEmpty() || devices.getCurrentAudioDevice() == nullptr)
                return false;

            devices.addAudioCallback (&player);
            deviceName = type.getTypeName() + ": " + devices.getCurrentAudioDevice()->getName();
            return true;
        }

        void startBlockLoop()
        {
            // Without a device, the processor is prepared by hand at 48 kHz in blocks of 512
            // frames, the way a device would prepare it.
            constexpr double rate = 48000.0;
            constexpr int blockSize = 512;
            processor.setPlayConfigDetails (0, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            loopRunning.store (true);
            blockLoop = std::thread (
                [this]
                {
                    juce::AudioBuffer<float> block (2, blockSize);
                    juce::MidiBuffer midi;
                    // 512 * 1e9 / 48000 gives 10,666,666 ns, about 10.67 ms a block.
                    const auto period = std::chrono::nanoseconds (static_cast<std::int64_t> (blockSize * 1e9 / rate));
                    // Deadlines advance by whole periods from the start rather than from each
                    // wake-up, so one late block does not push back every later one.
                    auto due = std::chrono::steady_clock::now() + period;
                    while (loopRunning.load())
                    {
                        std::this_thread::sleep_until (due);
                        // The same buffers are reused each block, with no MIDI in and no input
                        // channels.
                        processor.processBlock (block, midi);
                        due += period;
                    }
                });
        }

        SensorMidiProcessor& processor;
        juce::AudioDeviceManager devices;
        juce::AudioProcessorPlayer player;
        juce::String deviceName;
        std::thread blockLoop;
        std::atomic<bool> loopRunning { false };
    };

    // Quotes and escapes the text through JUCE's JSON writer for the hand-built summary line.
    std::string jsonText (const juce::String& text) { return juce::JSON::toString (juce::var (text)).toStdString(); }
} // namespace

int runLive (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (! args.positionals().empty())
        return reportUsageError ("live", { "takes no positional arguments" }, err);

    double seconds = 5.0;
    long long taps = 5;
    long long seed = 1;
    for (auto problem : { args.number ("seconds", 3.0, 3600.0, seconds), args.wholeNumber ("taps", 0, 1000, taps),
                          args.wholeNumber ("seed", 0, 1LL << 53, seed) })
        if (problem)
            return reportUsageError ("live", *problem, err);

    // Any id other than "virtual" is looked up as an iio device under --root, which defaults to
    // "/".
    const auto sensorId = args.text ("sensor").value_or ("virtual");
    const bool virtualDesk = sensorId == "virtual";
    if (! virtualDesk && args.has ("taps"))
        return reportUsageError ("live", { "--taps taps the virtual desk; a real sensor is tapped by hand" }, err);

    platform::RealTimeline timeline;
    DeskModel::Options desk;
    desk.seed = static_cast<std::uint64_t> (seed);
    platform::SimulatedSensorHub hub (timeline, desk, {});
    iio::RootedFiles files (args.text ("root").value_or ("/"));
    iio::IioMotionSource accelerometer (files, sensorId, EngineClock::steady());

    // The virtual desk takes the per-user sensor lock and this process's id; a real sensor takes
    // its lock from beneath --root. The hub and the iio source are both built, but only the chosen
    // one feeds the platform.
    auto sensor = virtualDesk ? hub.platform (EngineClock::steady(), AppPlaces::forThisUser().sensorLock, static_cast<int> (::getpid()))
                              : platform::SensorPlatform { accelerometer, EngineClock::steady(), sensorLockUnder (args.text ("root").value_or ("/")) };
    HitCounter hits;
    {
        // The processor lives in this block so that it is destroyed before hits, which it reports
        // to.
        SensorMidiProcessor processor (EngineClock::steady(), sensor);
        readDetectionChoice (args, err)->applyTo (processor); // live takes no key press file, so it cannot fail
        processor.setHitObserver (&hits);
        {
            // Audio lives in an inner block so playback stops before the final status is read.
            LiveAudio audio (processor);
            err << "Playing " << (virtualDesk ? std::string ("the virtual desk") : sensorId) << " through " << audio.outputName() << " for "
                << seconds << " s...\n";
            // The processor's own timer (sensor watch, pending power-on) runs on this message loop.
            const auto startMs = juce::Time::getMillisecondCounterHiRes();
            bool tapping = false;
            // Elapsed time is remeasured after each slice, so the run lasts at least the requested
            // seconds and overshoots by at most about one slice.
            for (double elapsed = 0.0; elapsed < seconds; elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0)
            {
                // Taps are scheduled once, the first time Power on is seen.
                if (virtualDesk && ! tapping && processor.readStatus().powerOn)
                {
                    tapping = true;
                    const double from = hub.deskSeconds();
                    // With 5 s, 5 taps and Power on at 1.2 s, the window is 3.5 s, and taps fall
                    // 0.35, 1.05, 1.75, 2.45 and 3.15 s after the desk time read above. With
                    // --taps 0 the loop below does not run, so there is no division by zero.
                    const double window = std::max (0.0, seconds - elapsed - lastTapBeforeEndSeconds);
                    for (long long i = 0; i < taps; ++i)
                        hub.addTap ({ from + (static_cast<double> (i) + 0.5) * window / static_cast<double> (taps) });
                }
                juce::MessageManager::getInstance()->runDispatchLoopUntil (messageSliceMs);
            }
        }

        // The note is printed only when it holds text.
        if (*accelerometer.note() != '\0')
            err << accelerometer.note() << "\n";
        const auto s = processor.readStatus();
        out << "{\"hits\":" << hits.count.load() << ",\"hitsAccepted\":" << s.hitsAccepted << ",\"voicesStarted\":" << s.voicesStarted
            << ",\"sensorRateHz\":" << juce::String (s.sensorRateHz, 1) << ",\"sensorFailed\":" << (s.sensorFailed ? "true" : "false")
            << ",\"errorMessage\":" << jsonText (s.sensorErrorMessage) << "}\n";
        // The observer is cleared before the processor and the counter go out of scope.
        processor.setHitObserver (nullptr);
        return s.sensorFailed ? exitFailure : exitSuccess;
    }
}

} // namespace bopwell::cli

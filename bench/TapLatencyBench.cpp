// Motion-to-sound latency, measured live: the processor runs on the steady engine clock against the
// simulated sensor hub in real time and plays through JACK's dummy driver, the desk is tapped, and
// each tap is timed from the instant the desk was struck to the instant its first audible frame
// leaves the device.

#include "BenchFolder.h"
#include "PeerReport.h"

#include "calibration/FactoryProfile.h"
#include "processor/SensorMidiProcessor.h"
#include "sensor/platform/SimulatedSensorHub.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace bopwell;

constexpr double deviceRateHz = 48000.0;
constexpr std::array<int, 2> blockSizes { 64, 128 };
constexpr int tapsPerBlockSize = 50;
// The tap goes on the desk this far ahead of the samples already sent, so the sensor thread has
// not passed its instant by the time the message thread places it.
constexpr double tapLeadSeconds = 0.03;
// Longer than the built-in pack's samples (under a quarter of a second) and the cooldown, so every
// tap starts from silence with no voice to choke.
constexpr std::uint64_t tapSpacingNs = 300'000'000;
constexpr std::uint64_t heardTimeoutNs = 500'000'000;
constexpr std::uint64_t powerTimeoutNs = 15'000'000'000;
// -80 dBFS: well under the quietest first frame of a voice, well over the exact zeros of silence.
constexpr float audibleLevel = 1.0e-4f;
constexpr double budgetNs = 10'000'000.0;

std::uint64_t nowNs() noexcept { return EngineClock::steady().nowNs(); }
double toMs (double ns) { return ns / 1'000'000.0; }

// A JACK server of our own on the dummy driver. The dummy's period is the block size, so each
// block size needs its own server; a private name keeps it apart from any server someone else runs
// (the test suite starts the default one), which we must neither reconfigure nor stop.
class PrivateJackServer
{
public:
    explicit PrivateJackServer (int periodFrames) :
        serverName ("bopwell-tap-latency-" + std::to_string (::getpid()) + "-" + std::to_string (periodFrames))
    {
        const std::string period = std::to_string (periodFrames);
        const std::string rate = std::to_string (static_cast<int> (deviceRateHz));
        std::vector<std::string> args { "jackd", "--no-realtime", "-n", serverName, "-d", "dummy", "-r", rate, "-p", period };
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back (arg.data());
        argv.push_back (nullptr);

        // Its chatter (the dummy driver reports every late cycle) goes nowhere, so a full pipe can
        // never stall it, and it dies with us, so a run cut short leaves no server behind.
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (1);
            const int nothing = ::open ("/dev/null", O_RDWR);
            for (const int fd : { 0, 1, 2 })
                ::dup2 (nothing, fd);
            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }

        const juce::File socket ("/dev/shm/jack_" + juce::String (serverName) + "_" + juce::String (static_cast<int> (::getuid())) + "_0");
        for (int i = 0; i < 100 && pid > 0 && ! socket.exists(); ++i)
            juce::Thread::sleep (50);
        ready = pid > 0 && socket.exists();
    }

    ~PrivateJackServer()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }

    PrivateJackServer (const PrivateJackServer&) = delete;
    PrivateJackServer& operator= (const PrivateJackServer&) = delete;

    bool isReady() const { return ready; }
    const std::string& name() const { return serverName; }

private:
    std::string serverName;
    pid_t pid = -1;
    bool ready = false;
};

// Notes when each hit is published on the sensor thread: one clock read and two atomics.
struct HitWatch final : HitObserver
{
    void hitFired (const FiredHit&) noexcept override
    {
        std::uint64_t none = 0;
        firstNs.compare_exchange_strong (none, nowNs());
        count.fetch_add (1);
    }

    void rearm() noexcept
    {
        count.store (0);
        firstNs.store (0);
    }

    std::atomic<std::uint64_t> firstNs { 0 };
    std::atomic<int> count { 0 };
};

// Sits between the device and the processor's player: notes the steady clock on entering each
// callback and, while a tap is awaited and a voice has started since, finds the block's first
// audible frame. Nothing here allocates or waits; the one result is handed over by atomics.
class OutputProbe final : public juce::AudioIODeviceCallback
{
public:
    struct Onset
    {
        std::uint64_t callbackNs = 0;
        int frame = 0;
        bool afterSilentBlock = false; // the block before was silent: nothing else was sounding
    };

    OutputProbe (juce::AudioProcessorPlayer& playerToWrap, const SensorMidiProcessor& processorToWatch) :
        player (playerToWrap), processor (processorToWatch)
    {
    }

    // Message thread: awaits tap number `tap`; any earlier tap still awaited is given up.
    void listen (int tap) noexcept
    {
        awaited.store (-1);
        voicesBefore.store (processor.readStatus().voicesStarted);
        awaited.store (tap, std::memory_order_release);
    }

    bool heard (int tap) const noexcept { return heardTap.load (std::memory_order_acquire) == tap; }
    // Whether the last block played was silent: every voice has died away.
    bool isSilent() const noexcept { return lastBlockSilent.load(); }
    // Valid once heard (tap) and until the next listen().
    const Onset& onset() const noexcept { return result; }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        const auto enteredNs = nowNs();
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);

        const int first = firstAudibleFrame (outputs, numOutputs, numSamples);
        int tap = awaited.load (std::memory_order_acquire);
        if (tap >= 0 && first >= 0 && processor.readStatus().voicesStarted != voicesBefore.load() && awaited.compare_exchange_strong (tap, -1))
        {
            result = { enteredNs, first, previousBlockSilent };
            heardTap.store (tap, std::memory_order_release);
        }
        previousBlockSilent = first < 0;
        lastBlockSilent.store (previousBlockSilent);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }
    void audioDeviceError (const juce::String& message) override { player.audioDeviceError (message); }

private:
    static int firstAudibleFrame (const float* const* outputs, int numOutputs, int numSamples) noexcept
    {
        for (int frame = 0; frame < numSamples; ++frame)
            for (int channel = 0; channel < numOutputs; ++channel)
                if (outputs[channel] != nullptr && std::abs (outputs[channel][frame]) > audibleLevel)
                    return frame;
        return -1;
    }

    juce::AudioProcessorPlayer& player;
    const SensorMidiProcessor& processor;
    std::atomic<int> awaited { -1 };
    std::atomic<int> heardTap { -1 };
    std::atomic<std::int32_t> voicesBefore { 0 };
    Onset result;
    bool previousBlockSilent = false; // audio thread only
    std::atomic<bool> lastBlockSilent { false };
};

struct TapTiming
{
    double contactToHitNs = 0.0;
    double hitToBlockNs = 0.0;
    double frameOffsetNs = 0.0;
    double totalNs = 0.0;
};

struct Run
{
    int blockSize = 0;
    int outputLatencyFrames = 0;
    double detectionThreshold = 0.0;
    std::vector<TapTiming> taps;
    int missed = 0;     // no hit or no sound
    int overlapped = 0; // something was still sounding when the voice began
    int firedTwice = 0; // timed from the first of its hits
};

// How busy the CPUs were with work other than this program and its JACK servers: together with
// the wake-up lateness it tells a machine loaded by its own processes from one held up by its host.
class OtherCpuLoad
{
public:
    OtherCpuLoad() : start (sample()) {}

    // The fraction of all the CPUs' time since construction, or -1 when it cannot be read.
    double fraction() const
    {
        const auto end = sample();
        const double total = end.totalSeconds - start.totalSeconds;
        if (start.totalSeconds <= 0.0 || total <= 0.0)
            return -1.0;
        return std::clamp ((end.busySeconds - start.busySeconds - (end.ownSeconds - start.ownSeconds)) / total, 0.0, 1.0);
    }

private:
    struct Sample
    {
        double busySeconds = 0.0;
        double totalSeconds = 0.0;
        double ownSeconds = 0.0;
    };

    static Sample sample()
    {
        Sample s;
        if (auto* stat = std::fopen ("/proc/stat", "r"))
        {
            // cpu user nice system idle iowait irq softirq steal
            std::array<unsigned long long, 8> ticks {};
            if (std::fscanf (stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &ticks[0], &ticks[1], &ticks[2], &ticks[3], &ticks[4],
                             &ticks[5], &ticks[6], &ticks[7])
                == 8)
            {
                const double perSecond = static_cast<double> (::sysconf (_SC_CLK_TCK));
                const auto idle = ticks[3] + ticks[4];
                unsigned long long total = 0;
                for (const auto t : ticks)
                    total += t;
                s.busySeconds = static_cast<double> (total - idle) / perSecond;
                s.totalSeconds = static_cast<double> (total) / perSecond;
            }
            std::fclose (stat);
        }
        for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN })
        {
            rusage usage {};
            if (::getrusage (who, &usage) == 0)
                s.ownSeconds += static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                                + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        return s;
    }

    Sample start;
};

// How late this machine wakes a thread that sleeps on the sensor's 1.25 ms grid, watched for the
// whole run. Every stage of the pipeline is such a wake-up (the sensor thread, JACK's cycle, the
// audio thread); a virtual machine whose host is busy elsewhere can be late by tens of
// milliseconds while its own CPUs look idle, and then the tails measure the machine.
class WakeUpWatch
{
public:
    WakeUpWatch()
    {
        lateness.reserve (static_cast<size_t> (maxSeconds * platform::SimulatedSensorHub::accelerometerRateHz));
        watcher = std::thread (
            [this]
            {
                const auto period =
                    std::chrono::nanoseconds (static_cast<std::int64_t> (1e9 / platform::SimulatedSensorHub::accelerometerRateHz));
                auto due = std::chrono::steady_clock::now() + period;
                while (running.load() && lateness.size() < lateness.capacity())
                {
                    std::this_thread::sleep_until (due);
                    lateness.push_back (static_cast<double> ((std::chrono::steady_clock::now() - due).count()));
                    due += period;
                }
            });
    }

    ~WakeUpWatch() { stop(); }

    WakeUpWatch (const WakeUpWatch&) = delete;
    WakeUpWatch& operator= (const WakeUpWatch&) = delete;

    // Stops watching and hands over the lateness of every wake-up, in nanoseconds.
    const std::vector<double>& stop()
    {
        running.store (false);
        if (watcher.joinable())
            watcher.join();
        return lateness;
    }

private:
    static constexpr double maxSeconds = 300.0;
    std::vector<double> lateness;
    std::atomic<bool> running { true };
    std::thread watcher;
};

// Runs the message loop (the processor's timer lives there) until the condition holds or the
// deadline passes.
bool runMessagesUntil (const std::function<bool()>& done, std::uint64_t deadlineNs)
{
    while (! done())
    {
        if (nowNs() >= deadlineNs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

bool openJack (juce::AudioDeviceManager& devices, int blockSize, juce::String& why)
{
    // Only JACK is registered: the measurement is of its dummy driver's callback, never a fallback.
    devices.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto* type = devices.getCurrentDeviceTypeObject();
    if (type != nullptr)
        type->scanForDevices();
    const auto outputs = type != nullptr ? type->getDeviceNames (false) : juce::StringArray();
    if (outputs.isEmpty())
    {
        why = "the JACK server shows no outputs";
        return false;
    }

    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = outputs[std::max (0, type->getDefaultDeviceIndex (false))];
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.useDefaultOutputChannels = true;
    setup.sampleRate = deviceRateHz;
    setup.bufferSize = blockSize;
    why = devices.setAudioDeviceSetup (setup, true);
    auto* device = devices.getCurrentAudioDevice();
    if (why.isEmpty() && device == nullptr)
        why = "no device opened";
    if (why.isEmpty() && (device->getCurrentBufferSizeSamples() != blockSize || device->getCurrentSampleRate() != deviceRateHz))
        why = "the device runs " + juce::String (device->getCurrentBufferSizeSamples()) + " frames at "
              + juce::String (device->getCurrentSampleRate()) + " Hz";
    return why.isEmpty();
}

std::optional<Run> measure (int blockSize, const juce::File& lockFile, juce::String& why)
{
    PrivateJackServer jack (blockSize);
    if (! jack.isReady())
    {
        why = "jackd did not start";
        return std::nullopt;
    }
    ::setenv ("JACK_DEFAULT_SERVER", jack.name().c_str(), 1);

    platform::RealTimeline timeline;
    platform::SimulatedSensorHub hub (timeline, {}, {});
    auto sensor = hub.platform (EngineClock::steady(), lockFile, static_cast<int> (::getpid()));
    HitWatch hits;
    SensorMidiProcessor processor (EngineClock::steady(), sensor);
    processor.setHitObserver (&hits);
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    OutputProbe probe (player, processor);
    juce::AudioDeviceManager devices;

    std::optional<Run> run;
    if (openJack (devices, blockSize, why))
    {
        devices.addAudioCallback (&probe);
        if (! runMessagesUntil ([&] { return processor.readStatus().powerOn; }, nowNs() + powerTimeoutNs))
        {
            why = "Power did not come on";
        }
        else
        {
            run.emplace();
            run->blockSize = blockSize;
            run->outputLatencyFrames = devices.getCurrentAudioDevice()->getOutputLatencyInSamples();
            run->detectionThreshold = processor.readStatus().detectionThreshold;
        }

        for (int tap = 0; run && tap < tapsPerBlockSize; ++tap)
        {
            hits.rearm();
            probe.listen (tap);
            const auto previousContactNs = hub.lastContactNs();
            const auto placedNs = nowNs();
            hub.addTap ({ hub.deskSeconds() + tapLeadSeconds });
            const bool heard = runMessagesUntil ([&] { return probe.heard (tap); }, placedNs + heardTimeoutNs);
            // The voice and the desk's ringing die away before the next tap; a voice that started
            // late, or a second one from the same tap, may need longer.
            runMessagesUntil ([] { return false; }, placedNs + tapSpacingNs);
            runMessagesUntil ([&] { return probe.isSilent(); }, nowNs() + heardTimeoutNs);

            const auto contactNs = hub.lastContactNs();
            const auto hitNs = hits.firstNs.load();
            if (! heard || contactNs == previousContactNs || hitNs < contactNs)
            {
                ++run->missed;
                continue;
            }
            // A second hit from one tap is the detector starting afresh after the sensor thread was
            // held up mid-tap; the first hit and the first sound are still this tap's.
            if (hits.count.load() > 1)
                ++run->firedTwice;
            const auto& onset = probe.onset();
            if (! onset.afterSilentBlock)
            {
                ++run->overlapped;
                continue;
            }
            TapTiming timing;
            timing.contactToHitNs = static_cast<double> (hitNs - contactNs);
            timing.hitToBlockNs = static_cast<double> (onset.callbackNs) - static_cast<double> (hitNs);
            timing.frameOffsetNs = onset.frame * 1e9 / deviceRateHz;
            timing.totalNs =
                timing.contactToHitNs + timing.hitToBlockNs + timing.frameOffsetNs + run->outputLatencyFrames * 1e9 / deviceRateHz;
            run->taps.push_back (timing);
        }

        devices.removeAudioCallback (&probe);
        devices.closeAudioDevice();
    }
    player.setProcessor (nullptr);
    processor.setHitObserver (nullptr);
    return run;
}

// How the detector the processor runs takes a tap at the given threshold and rate: the samples
// from the first contact sample to the one its threshold crossing is seen on, and the peak window
// it then waits out before the hit fires.
struct Detection
{
    int triggerSamples = -1;
    int peakWindowSamples = 0;
};

Detection detectOneTap (double threshold, double rateHz)
{
    constexpr double tapSeconds = 1.0; // past the detector's start-up holdoff, with gravity settled
    DeskModel desk;
    desk.addTap ({ tapSeconds });
    HitDetector detector;
    detector.setRate (rateHz);
    detector.installModel (factory::ringingModel());
    const auto contactSample = static_cast<std::int64_t> (std::llround (tapSeconds * desk.rateHz()));
    while (desk.samplesProduced() < contactSample + static_cast<std::int64_t> (desk.rateHz()))
    {
        const auto index = desk.samplesProduced();
        const auto sample = desk.nextSample();
        if (detector.process (sample.accelX, sample.accelY, sample.accelZ, threshold) && index >= contactSample)
            return { static_cast<int> (index - contactSample) - detector.peakWindow(), detector.peakWindow() };
    }
    return {};
}

double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto rank = static_cast<size_t> (std::ceil (fraction * static_cast<double> (values.size())));
    return values[std::clamp<size_t> (rank, 1, values.size()) - 1];
}

std::vector<double> column (const Run& run, double TapTiming::*field)
{
    std::vector<double> values;
    for (const auto& tap : run.taps)
        values.push_back (tap.*field);
    return values;
}

void printReport (const std::vector<Run>& runs, double otherLoad, const std::vector<double>& wakeUpLateness)
{
    std::printf ("Motion-to-sound latency, %d taps per block size: simulated desk at %.0f Hz, JACK dummy driver at %.0f kHz.\n",
                 tapsPerBlockSize, platform::SimulatedSensorHub::accelerometerRateHz, deviceRateHz / 1000.0);
    std::printf ("From the sensor report carrying a tap's first contact sample to its first frame above -80 dBFS leaving the "
                 "device\n(callback entry + the frame's offset in the block + the device's output latency).\n\n");

    std::printf ("%-7s %-8s %-11s %-10s %-9s %s\n", "frames", "timed", "median ms", "p95 ms", "max ms", "not timed");
    for (const auto& run : runs)
    {
        const auto totals = column (run, &TapTiming::totalNs);
        std::printf ("%-7d %2zu/%-5d %-11.2f %-10.2f %-9.2f %d unheard, %d over a sounding voice; %d fired twice\n", run.blockSize,
                     run.taps.size(), tapsPerBlockSize, toMs (percentile (totals, 0.5)), toMs (percentile (totals, 0.95)),
                     toMs (percentile (totals, 1.0)), run.missed, run.overlapped, run.firedTwice);
    }

    std::printf ("\nWhere the time goes, median / p95 in ms:\n");
    std::printf ("%-40s", "");
    for (const auto& run : runs)
        std::printf ("%-18s", (std::to_string (run.blockSize) + " frames").c_str());
    std::printf ("\n");
    const std::array<std::pair<const char*, double TapTiming::*>, 3> stages { {
        { "contact -> hit published (sensor)", &TapTiming::contactToHitNs },
        { "hit -> callback of the block playing it", &TapTiming::hitToBlockNs },
        { "first audible frame within the block", &TapTiming::frameOffsetNs },
    } };
    for (const auto& [label, field] : stages)
    {
        std::printf ("%-40s", label);
        for (const auto& run : runs)
        {
            const auto values = column (run, field);
            std::printf ("%-18s",
                         (juce::String (toMs (percentile (values, 0.5)), 2) + " / " + juce::String (toMs (percentile (values, 0.95)), 2))
                             .toRawUTF8());
        }
        std::printf ("\n");
    }
    std::printf ("%-40s", "device output latency (reported)");
    for (const auto& run : runs)
        std::printf ("%-18s", (juce::String (toMs (run.outputLatencyFrames * 1e9 / deviceRateHz), 2) + " ("
                               + juce::String (run.outputLatencyFrames) + " frames)")
                                  .toRawUTF8());
    std::printf ("\n");

    const auto& first = runs.front();
    const auto detection = detectOneTap (first.detectionThreshold, platform::SimulatedSensorHub::accelerometerRateHz);
    const double periodMs = 1000.0 / platform::SimulatedSensorHub::accelerometerRateHz;
    std::printf ("\nContact -> hit: the detector sees the threshold crossed on contact sample %d and fires once its peak window of %d\n"
                 "samples has passed: %d sensor periods of %.2f ms, %.2f ms; the rest is the sensor thread's own delay.\n",
                 detection.triggerSamples, detection.peakWindowSamples, detection.triggerSamples + detection.peakWindowSamples, periodMs,
                 (detection.triggerSamples + detection.peakWindowSamples) * periodMs);

    if (! wakeUpLateness.empty())
        std::printf (
            "\nThis machine woke a thread sleeping on the sensor's grid %.2f ms late at the median, %.2f ms at p95, %.2f ms at worst;\n"
            "none of the pipeline's threads runs at real-time priority, so tails beyond a millisecond or two are the machine's.\n",
            toMs (percentile (wakeUpLateness, 0.5)), toMs (percentile (wakeUpLateness, 0.95)), toMs (percentile (wakeUpLateness, 1.0)));
    if (otherLoad >= 0.0)
        std::printf ("Other work kept its CPUs %.0f%% busy meanwhile.\n", 100.0 * otherLoad);
}
} // namespace

int main (int argc, char**)
{
    if (argc > 1)
    {
        std::fprintf (stderr, "bench-tap-latency takes no options\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const bench::BenchFolder folder ("bopwell-tap-latency");

    const OtherCpuLoad otherLoad;
    WakeUpWatch wakeUps;
    std::vector<Run> runs;
    for (const int blockSize : blockSizes)
    {
        std::fprintf (stderr, "Tapping %d times with %d-frame blocks...\n", tapsPerBlockSize, blockSize);
        juce::String why;
        auto run = measure (blockSize, folder.get().getChildFile ("motion-sensor.lock"), why);
        if (! run || run->taps.empty())
        {
            std::fprintf (stderr, "bench tap-latency: %d-frame blocks: %s\n", blockSize, run ? "no tap was timed" : why.toRawUTF8());
            return 1;
        }
        runs.push_back (std::move (*run));
    }

    const double otherLoadFraction = otherLoad.fraction();
    printReport (runs, otherLoadFraction, wakeUps.stop());
    const double oursNs = percentile (column (runs.back(), &TapTiming::totalNs), 0.95);
    return bench::printComparison ("tap-latency", oursNs, "10 ms, the latency beyond which percussionists feel a delay", budgetNs,
                                   "ns, p95 from desk contact to sound at 128-frame blocks");
}

#pragma once

#include "core/EngineClock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the sensor reader needs from below: a motion source that delivers rows of acceleration in g,
// an optional gyroscope, and its rate, on the sensor thread. Behind it sit the sensor hub of one
// platform (a registry of driver services and HID devices on a run loop, in our own terms, driven
// here by a simulated hub) and the kernel's IIO accelerometers of Linux; the reader knows neither.
namespace bopwell::platform
{

using EntryId = std::uint64_t;

struct PropertyValue
{
    enum class Kind
    {
        number,
        boolean,
        text,
        dictionary,
    };

    Kind kind = Kind::number;
    std::int64_t number = 0;
    bool boolean = false;
    std::string text;
    std::map<std::string, std::int64_t> dictionary;

    static PropertyValue ofNumber (std::int64_t value) { return { Kind::number, value, false, {}, {} }; }
    static PropertyValue ofBoolean (bool value) { return { Kind::boolean, 0, value, {}, {} }; }
    static PropertyValue ofText (std::string value) { return { Kind::text, 0, false, std::move (value), {} }; }
    static PropertyValue ofDictionary (std::map<std::string, std::int64_t> value)
    {
        return { Kind::dictionary, 0, false, {}, std::move (value) };
    }
};

class Registry
{
public:
    virtual ~Registry() = default;

    struct Children
    {
        std::vector<EntryId> entries;
        bool stillValid = true; // false when the registry changed while they were listed
    };

    // Services of a driver class, in registry order; nothing when the lookup fails.
    virtual std::optional<std::vector<EntryId>> servicesOfClass (std::string_view className) = 0;
    virtual std::optional<PropertyValue> property (EntryId entry, std::string_view key) = 0;
    virtual bool setIntegerProperty (EntryId entry, std::string_view key, std::int32_t value) = 0;
    virtual std::optional<EntryId> parent (EntryId entry) = 0;
    virtual std::optional<Children> children (EntryId entry) = 0;
    virtual bool conformsTo (EntryId entry, std::string_view className) = 0;
};

using HidDeviceId = std::uint64_t;

struct HidDeviceInfo
{
    HidDeviceId id = 0;
    std::optional<std::int64_t> primaryUsage;
    std::optional<std::int64_t> maxInputReportSize;
};

// Receives a device's input reports on the run loop's thread.
class ReportSink
{
public:
    virtual ~ReportSink() = default;
    virtual void handleReport (const std::uint8_t* report, std::size_t length) noexcept = 0;
};

// A HID manager scheduled on the sensor thread's run loop.
class HidManager
{
public:
    virtual ~HidManager() = default;

    enum class RunResult
    {
        timedOut,
        stopped,
        finished, // no sources left: the devices are gone
    };

    virtual bool open() = 0;
    // The matching devices; nothing when there is no device set at all.
    virtual std::optional<std::vector<HidDeviceInfo>> devices() = 0;
    // Schedules a device's reports to the sink, or unschedules it with a null sink.
    virtual void setReportSink (HidDeviceId device, ReportSink* sink) = 0;
    // Runs the run loop on the calling thread for at most the given time.
    virtual RunResult runFor (std::uint64_t nanoseconds) = 0;
    // Makes a running runFor return at once; callable from any thread.
    virtual void stop() = 0;
};

class HidSystem
{
public:
    virtual ~HidSystem() = default;
    // A manager matching devices of the usage page; null when none can be created.
    virtual std::unique_ptr<HidManager> createManager (std::int64_t primaryUsagePage) = 0;
};

class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleepNs (std::uint64_t nanoseconds) = 0;
};

// Receives a motion source's readings on the sensor thread. Nothing here may block or allocate.
class MotionSink
{
public:
    virtual ~MotionSink() = default;

    // The source delivers from now on, with gyroscope readings too when it has one.
    virtual void streamingStarted (bool withGyroscope) noexcept = 0;
    virtual void accelerometer (const std::array<double, 3>& g) noexcept = 0;
    virtual void gyroscope (const std::array<double, 3>& degreesPerSecond) noexcept = 0;
    // The accelerometer's measured rate, whenever the source has measured it anew.
    virtual void rateMeasured (double hz) noexcept = 0;
};

// A sensor that can be streamed: the simulated or real sensor hub, an IIO accelerometer.
class MotionSource
{
public:
    virtual ~MotionSource() = default;

    // Runs one stream on the calling (sensor) thread until stopRequested is seen or the stream
    // fails; returns nullptr after a requested stop, else the failure's fixed message. Whatever the
    // run changed on the device is put back before it returns.
    virtual const char* run (MotionSink& sink, const std::atomic<bool>& stopRequested) = 0;
    // Makes a run see stopRequested soon; callable from any thread, whether a run exists or not.
    virtual void wake() noexcept = 0;
};

// Everything the sensor reader runs against.
struct SensorPlatform
{
    MotionSource& source;
    EngineClock& clock;
    juce::File lockFile;

    // A platform without a motion sensor: starting fails at once. For tools and tests that feed
    // the processor samples themselves.
    static SensorPlatform& detached();
};

} // namespace bopwell::platform

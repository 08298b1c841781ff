/*
 * Simulates a sensor hub for an accelerometer and a gyroscope: a registry of device, interface and
 * driver entries, and HID managers that, while their run loop runs, send fixed-point reports taken
 * from a DeskModel at each stream's rate. Writing the power state and report interval to a driver
 * entry switches its stream on or off, and the event counter read through DebugState advances with
 * time while it runs. Time comes from a Timeline: RealTimeline really sleeps, while
 * VirtualTimeline lets a test advance a shared clock with runUntil as the sensor thread blocks in
 * sleepUntilNs. Knobs inject failures and odd starting states, and the hub's lock guards the
 * registry, streams and desk against the test thread.
 */
#include "sensor/platform/SimulatedSensorHub.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>
#include <utility>

namespace bopwell::platform
{

namespace
{
    // Usages double as HID device ids and as each report's first byte.
    constexpr int accelerometerUsage = 3;
    constexpr int gyroscopeUsage = 9;
    // createManager refuses any other page.
    constexpr std::int64_t sensorUsagePage = 0xFF00;
    // Byte 0 holds the usage and bytes 6 to 17 the three axes.
    constexpr std::size_t reportLength = 22;

    // Truncates to whole nanoseconds: 800 Hz gives 1,250,000 ns.
    std::uint64_t periodNs (double rateHz) { return static_cast<std::uint64_t> (1e9 / rateHz); }

    void putFixedPoint (std::uint8_t* at, double value)
    {
        // Signed 16.16 fixed point, little-endian: -0.5 becomes -32768, stored as 00 80 FF FF.
        const auto raw = static_cast<std::uint32_t> (static_cast<std::int32_t> (std::lround (value * 65536.0)));
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t> (raw >> (8 * i));
    }
} // namespace

void RealTimeline::sleepUntilNs (std::uint64_t instant)
{
    // The instant is taken as nanoseconds since steady_clock's epoch.
    std::this_thread::sleep_until (std::chrono::steady_clock::time_point (std::chrono::nanoseconds (instant)));
}

void VirtualTimeline::sleepUntilNs (std::uint64_t instant)
{
    std::unique_lock lock (gate);
    // The sleeper may advance only up to limit. At the limit it moves the clock there, flags that
    // it waits, wakes runUntil and blocks until the limit moves; the loop also absorbs spurious
    // wakeups and limits raised but still short.
    while (instant > limit)
    {
        if (limit > clock.nowNs())
            clock.setNs (limit);
        someoneWaiting = true;
        moved.notify_all();
        moved.wait (lock);
        someoneWaiting = false;
    }
    // The clock never moves backwards.
    if (instant > clock.nowNs())
        clock.setNs (instant);
}

void VirtualTimeline::release()
{
    const std::lock_guard lock (gate);
    // Lifts the limit for good, so every sleeper, present or later, runs free.
    limit = std::numeric_limits<std::uint64_t>::max();
    moved.notify_all();
}

bool VirtualTimeline::runUntil (std::uint64_t instant)
{
    std::unique_lock lock (gate);
    limit = instant;
    someoneWaiting = false;
    moved.notify_all();
    // Clearing the flag first means only a wait reached after this limit counts. The result is
    // false if, within 5 s, the sleeper has not reached instant and blocked again.
    return moved.wait_for (lock, std::chrono::seconds (5), [this, instant] { return someoneWaiting && clock.nowNs() >= instant; });
}

//==============================================================================
// The HID side: a manager that, while its run loop runs, sends each device's reports at their
// instants on the timeline.
class SimulatedSensorHub::Manager final : public HidManager
{
public:
    // The creator text tags this manager's user-client entries so that they can be removed later.
    Manager (SimulatedSensorHub& owner, std::string creatorText) : hub (owner), creator (std::move (creatorText)) {}

    // Only an opened manager added clients and counted itself.
    ~Manager() override
    {
        if (! opened)
            return;
        hub.removeClients (creator);
        --hub.managersOpen;
    }

    bool open() override
    {
        if (hub.knobs.hidOpenFails)
            return false;
        opened = true;
        ++hub.managersOpen;
        const std::lock_guard guard (hub.lock);
        // The client entry is attached two levels above the driver (driver, interface, device),
        // one for each sensor that has a driver.
        for (const int usage : { accelerometerUsage, gyroscopeUsage })
            if (const auto driver = hub.driverFor (usage))
                hub.addClient (hub.entries.at (hub.entries.at (driver).parent).parent, creator);
        return true;
    }

    std::optional<std::vector<HidDeviceInfo>> devices() override
    {
        // An empty list, not nothing: a device set exists but holds no sensor.
        if (hub.knobs.noDevices)
            return std::vector<HidDeviceInfo> {};
        // A device of the same page with a larger report is not one of ours and must be skipped.
        std::vector<HidDeviceInfo> found { { 90, accelerometerUsage, 64 }, { accelerometerUsage, accelerometerUsage, reportLength } };
        if (! hub.knobs.noGyroscope)
            found.push_back ({ gyroscopeUsage, gyroscopeUsage, reportLength });
        return found;
    }

    // Unknown ids are ignored; runFor copies the sinks when it starts, so a change takes effect at
    // the next run.
    void setReportSink (HidDeviceId device, ReportSink* sink) override
    {
        if (device == accelerometerUsage)
            accelerometerSink = sink;
        else if (device == gyroscopeUsage)
            gyroscopeSink = sink;
    }

    RunResult runFor (std::uint64_t nanoseconds) override;

    // Atomic so that any thread may stop a run; runFor clears it with exchange, so one stop ends
    // one run.
    void stop() override { stopRequested.store (true); }

private:
    // One sensor's position on its report grid, anchored at the stream's start.
    struct Schedule
    {
        ReportSink* sink = nullptr;
        std::uint64_t nextNs = 0;
        std::uint64_t periodNs = 0;
        bool started = false;
    };

    bool streamGone (std::uint64_t now) const;
    bool stalled (std::uint64_t now) const;
    bool prepare (Schedule& schedule, int usage, std::uint64_t now);
    void send (int usage, std::uint64_t instant);

    SimulatedSensorHub& hub;
    std::string creator;
    bool opened = false;
    ReportSink* accelerometerSink = nullptr;
    ReportSink* gyroscopeSink = nullptr;
    Schedule accelerometer;
    Schedule gyroscope;
    std::uint64_t reportsSent = 0;
    std::atomic<bool> stopRequested { false };
};

bool SimulatedSensorHub::Manager::streamGone (std::uint64_t now) const
{
    const std::lock_guard guard (hub.lock);
    const auto& stream = hub.streams.at (accelerometerUsage);
    // A zero disappearAfterNs disables this; otherwise the stream counts as gone once it has been
    // on that long.
    return hub.knobs.disappearAfterNs != 0 && stream.on && now >= stream.sinceNs + hub.knobs.disappearAfterNs;
}

bool SimulatedSensorHub::Manager::stalled (std::uint64_t now) const
{
    const std::lock_guard guard (hub.lock);
    const auto since = hub.streams.at (accelerometerUsage).sinceNs;
    // The stall window [from, until) is measured from the stream's start and is empty when until
    // is not after from.
    return hub.knobs.stallUntilNs > hub.knobs.stallFromNs && now >= since + hub.knobs.stallFromNs && now < since + hub.knobs.stallUntilNs;
}

bool SimulatedSensorHub::Manager::prepare (Schedule& schedule, int usage, std::uint64_t now)
{
    const std::lock_guard guard (hub.lock);
    // Resetting started makes a restarted stream re-align to its new grid.
    if (! hub.streaming (usage) || schedule.sink == nullptr)
    {
        schedule.started = false;
        return false;
    }
    if (! schedule.started)
    {
        // Reports sent before this manager listened are gone; the next one is due on the grid.
        const auto& stream = hub.streams.at (usage);
        schedule.periodNs = periodNs (stream.rateHz);
        const auto elapsed = now > stream.sinceNs ? now - stream.sinceNs : 0;
        // With sinceNs 0, a 1,250,000 ns period and now 2,500,000, elapsed / period is 2, so the
        // next report is due at 3,750,000; a report exactly at now counts as already missed.
        schedule.nextNs = stream.sinceNs + (elapsed / schedule.periodNs + 1) * schedule.periodNs;
        schedule.started = true;
    }
    return true;
}

void SimulatedSensorHub::Manager::send (int usage, std::uint64_t instant)
{
    std::array<std::uint8_t, reportLength> report {};
    report[0] = static_cast<std::uint8_t> (usage);
    std::array<double, 3> axes {};
    if (usage == accelerometerUsage)
    {
        // The desk is read under the hub lock because the test thread adds taps to it. A change in
        // contactsBegun marks the sample where a tap's contact begins, and its instant is
        // published as lastContact.
        const auto [sample, struck] = [this]
        {
            const std::lock_guard guard (hub.lock);
            const auto contactsBefore = hub.desk.contactsBegun();
            const auto next = hub.desk.nextSample();
            return std::pair { next, hub.desk.contactsBegun() != contactsBefore };
        }();
        if (struck)
            hub.lastContact.store (instant);
        axes = { sample.accelX, sample.accelY, sample.accelZ };
    }
    else
    {
        // A laptop resting on a desk barely turns: a slow sway of half a degree per second.
        axes = { 0.5 * std::sin (static_cast<double> (instant) * 1e-9 * juce::MathConstants<double>::pi), 0.0, 0.0 };
    }
    for (size_t axis = 0; axis < 3; ++axis)
        putFixedPoint (report.data() + 6 + 4 * axis, axes[axis]);

    ++reportsSent;
    // The counter spans both sensors: with wrongLengthEvery 100, reports 100, 200 and so on arrive
    // one byte short.
    const bool truncated = hub.knobs.wrongLengthEvery > 0 && reportsSent % static_cast<std::uint64_t> (hub.knobs.wrongLengthEvery) == 0;
    auto* sink = usage == accelerometerUsage ? accelerometer.sink : gyroscope.sink;
    // The sink is set here, because prepare reports a sensor as due only when its sink is set.
    sink->handleReport (report.data(), truncated ? reportLength - 1 : reportLength);
}

HidManager::RunResult SimulatedSensorHub::Manager::runFor (std::uint64_t nanoseconds)
{
    auto& timeline = hub.timeline;
    // The slice's end is fixed on entry, so reports sent never extend the run.
    const auto sliceEnd = timeline.nowNs() + nanoseconds;
    accelerometer.sink = accelerometerSink;
    gyroscope.sink = gyroscopeSink;

    for (;;)
    {
        if (stopRequested.exchange (false))
            return RunResult::stopped;

        const auto now = timeline.nowNs();
        // Finished when the accelerometer stream has vanished or no sink is scheduled at all.
        if (streamGone (now) || (accelerometer.sink == nullptr && gyroscope.sink == nullptr))
            return RunResult::finished;

        const bool accelDue = prepare (accelerometer, accelerometerUsage, now);
        const bool gyroDue = prepare (gyroscope, gyroscopeUsage, now);
        // The earlier due report wins; on a tie the accelerometer goes first.
        auto* next = accelDue && (! gyroDue || accelerometer.nextNs <= gyroscope.nextNs) ? &accelerometer : gyroDue ? &gyroscope : nullptr;
        // With nothing due in the slice, the run sleeps to the slice's end, so the timeline still
        // advances even with both streams off.
        if (next == nullptr || next->nextNs > sliceEnd)
        {
            timeline.sleepUntilNs (sliceEnd);
            return RunResult::timedOut;
        }

        timeline.sleepUntilNs (next->nextNs);
        // A stalled report is dropped, but the schedule still moves on, leaving a gap in the
        // stream.
        if (! stalled (next->nextNs))
            send (next == &accelerometer ? accelerometerUsage : gyroscopeUsage, next->nextNs);
        next->nextNs += next->periodNs;
    }
}

//==============================================================================
SimulatedSensorHub::SimulatedSensorHub (Timeline& hubTimeline) : SimulatedSensorHub (hubTimeline, DeskModel::Options {}, Knobs {}) {}

SimulatedSensorHub::SimulatedSensorHub (Timeline& hubTimeline, DeskModel::Options deskOptions, Knobs hubKnobs) :
    timeline (hubTimeline), knobs (hubKnobs), desk (std::move (deskOptions))
{
    addSensor (accelerometerUsage);
    addSensor (gyroscopeUsage);
    // driverFor returns only the first matching driver, and only that driver's writes move a
    // stream, so the extra driver is a decoy.
    if (knobs.thirdDriver)
        addSensor (accelerometerUsage);

    streams[accelerometerUsage].rateHz = accelerometerRateHz;
    streams[gyroscopeUsage].rateHz = gyroscopeRateHz;
    // Counters start at 500 and 300 from now. The properties agree with updateStream's rule: an
    // interval of 1000 while streaming, and 0 when only powered.
    if (knobs.alreadyStreaming || knobs.poweredBefore)
    {
        for (auto& [usage, stream] : streams)
        {
            stream.baseCount = usage == accelerometerUsage ? 500 : 300;
            stream.sinceNs = timeline.nowNs();
            stream.on = knobs.alreadyStreaming;
        }
        for (const int usage : { accelerometerUsage, gyroscopeUsage })
        {
            auto& properties = entries.at (driverFor (usage)).properties;
            properties["SensorPropertyReportingState"] = PropertyValue::ofNumber (1);
            properties["SensorPropertyPowerState"] = PropertyValue::ofNumber (1);
            properties["ReportInterval"] = PropertyValue::ofNumber (knobs.alreadyStreaming ? 1000 : 0);
        }
    }
    if (knobs.foreignClient)
        addClient (driverFor (accelerometerUsage), "pid 4242, another-app");
}

void SimulatedSensorHub::addTap (const DeskTap& tap)
{
    const std::lock_guard guard (lock);
    desk.addTap (tap);
}

double SimulatedSensorHub::performCalibration (double startSeconds)
{
    const std::lock_guard guard (lock);
    return desk.performCalibration (startSeconds);
}

// Desk time counts the samples produced, not the timeline's clock.
double SimulatedSensorHub::deskSeconds() const
{
    const std::lock_guard guard (lock);
    return static_cast<double> (desk.samplesProduced()) / desk.rateHz();
}

// Each call adds a source that the hub keeps alive; the process id names the managers created
// afterwards.
SensorPlatform SimulatedSensorHub::platform (EngineClock& clock, juce::File lockFile, int ownProcessId)
{
    processId = ownProcessId;
    sources.push_back (std::make_unique<SensorHubSource> (*this, *this, timeline, clock, ownProcessId));
    return { *sources.back(), clock, std::move (lockFile) };
}

EntryId SimulatedSensorHub::addEntry (std::string className, EntryId parentEntry,
                                      std::map<std::string, PropertyValue, std::less<>> properties)
{
    const auto id = nextId++;
    // A parent of 0 marks a root entry.
    entries[id] = { std::move (className), parentEntry, std::move (properties), {} };
    if (parentEntry != 0)
        entries.at (parentEntry).children.push_back (id);
    return id;
}

void SimulatedSensorHub::addSensor (int usage)
{
    // Device and driver share these identity properties so that lookups by usage page and usage
    // match both.
    const auto identity = [usage]
    {
        return std::map<std::string, PropertyValue, std::less<>> {
            { "PrimaryUsagePage", PropertyValue::ofNumber (sensorUsagePage) },
            { "PrimaryUsage", PropertyValue::ofNumber (usage) },
            { "Built-In", PropertyValue::ofBoolean (true) },
            { "Transport", PropertyValue::ofText ("SPU") },
        };
    };
    auto deviceProperties = identity();
    deviceProperties["MaxInputReportSize"] = PropertyValue::ofNumber (static_cast<std::int64_t> (reportLength));
    const auto device = addEntry ("AppleSPUHIDDevice", 0, deviceProperties);
    const auto interface = addEntry ("IOHIDInterface", device, {});

    auto driverProperties = identity();
    driverProperties["motionRestrictedService"] = PropertyValue::ofBoolean (true);
    driverProperties["SensorPropertyReportingState"] = PropertyValue::ofNumber (0);
    driverProperties["SensorPropertyPowerState"] = PropertyValue::ofNumber (0);
    driverProperties["ReportInterval"] = PropertyValue::ofNumber (0);
    // The driver starts unpowered with no interval, so its stream is off.
    addEntry ("AppleSPUHIDDriver", interface, driverProperties);
}

void SimulatedSensorHub::addClient (EntryId owner, const std::string& creator)
{
    addEntry ("IOHIDLibUserClient", owner, { { "IOUserClientCreator", PropertyValue::ofText (creator) } });
}

void SimulatedSensorHub::removeClients (const std::string& creator)
{
    const std::lock_guard guard (lock);
    for (auto it = entries.begin(); it != entries.end();)
    {
        const auto creatorText = it->second.properties.find ("IOUserClientCreator");
        if (creatorText != it->second.properties.end() && creatorText->second.text == creator)
        {
            auto& siblings = entries.at (it->second.parent).children;
            // The entry is unlinked from its parent's children before it is erased.
            siblings.erase (std::remove (siblings.begin(), siblings.end(), it->first), siblings.end());
            it = entries.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

EntryId SimulatedSensorHub::driverFor (int usage) const
{
    for (const auto& [id, entry] : entries)
        if (entry.className == "AppleSPUHIDDriver" && entry.properties.at ("PrimaryUsage").number == usage)
            return id;
    // 0 when no driver has that usage.
    return 0;
}

bool SimulatedSensorHub::streaming (int usage) const { return streams.at (usage).on; }

// Callers hold the lock. Counts grow by rate × elapsed: base 500 at 800 Hz, 2 s after sinceNs,
// gives 2100; with counterResetAtNs at 1 s, the count restarts from 0 there and reads 800.
std::int64_t SimulatedSensorHub::countNow (int usage) const
{
    const auto& stream = streams.at (usage);
    auto sinceNs = stream.sinceNs;
    auto base = stream.baseCount;
    const auto now = timeline.nowNs();
    if (knobs.counterResetAtNs != 0 && now >= knobs.counterResetAtNs && sinceNs < knobs.counterResetAtNs)
    {
        sinceNs = knobs.counterResetAtNs;
        base = 0;
    }
    // A stopped stream, or a stuck gyroscope counter, reports only its base.
    if (! stream.on || (usage == gyroscopeUsage && knobs.gyroCounterStuck) || now < sinceNs)
        return base;
    return base + static_cast<std::int64_t> (static_cast<double> (now - sinceNs) * stream.rateHz / 1e9);
}

// The stream runs while the driver is powered and has a report interval.
void SimulatedSensorHub::updateStream (int usage)
{
    const auto& properties = entries.at (driverFor (usage)).properties;
    const bool shouldRun = properties.at ("SensorPropertyPowerState").number == 1 && properties.at ("ReportInterval").number > 0;
    auto& stream = streams.at (usage);
    if (shouldRun == stream.on)
        return;
    // Freezing the count so far as the new base keeps the counter continuous across off and on.
    stream.baseCount = countNow (usage);
    stream.sinceNs = timeline.nowNs();
    stream.on = shouldRun;
}

std::int32_t SimulatedSensorHub::driverProperty (int usage, std::string_view key) const
{
    const std::lock_guard guard (lock);
    return static_cast<std::int32_t> (entries.at (driverFor (usage)).properties.find (key)->second.number);
}

// Each write is logged as "usage:key=value", such as "3:ReportInterval=1000".
std::vector<std::string> SimulatedSensorHub::propertyWrites() const
{
    const std::lock_guard guard (lock);
    return writes;
}

void SimulatedSensorHub::failPropertyWrites (bool shouldFail)
{
    const std::lock_guard guard (lock);
    knobs.propertyWritesFail = shouldFail;
}

std::int64_t SimulatedSensorHub::eventCount (int usage) const
{
    const std::lock_guard guard (lock);
    return countNow (usage);
}

std::optional<std::vector<EntryId>> SimulatedSensorHub::servicesOfClass (std::string_view className)
{
    const std::lock_guard guard (lock);
    std::vector<EntryId> found;
    for (const auto& [id, entry] : entries)
        if (entry.className == className)
            found.push_back (id);
    // This lookup never fails; it may return an empty list.
    return found;
}

std::optional<PropertyValue> SimulatedSensorHub::property (EntryId id, std::string_view key)
{
    const std::lock_guard guard (lock);
    const auto entry = entries.find (id);
    if (entry == entries.end())
        return std::nullopt;
    // DebugState is made up on each read as a dictionary holding the driver's current event count.
    if (key == "DebugState" && entry->second.className == "AppleSPUHIDDriver")
        return PropertyValue::ofDictionary (
            { { "_num_events", countNow (static_cast<int> (entry->second.properties.at ("PrimaryUsage").number)) } });
    const auto value = entry->second.properties.find (key);
    if (value == entry->second.properties.end())
        return std::nullopt;
    return value->second;
}

bool SimulatedSensorHub::setIntegerProperty (EntryId id, std::string_view key, std::int32_t value)
{
    const std::lock_guard guard (lock);
    const auto entry = entries.find (id);
    // Only driver entries accept writes; a rejected write is neither stored nor logged.
    if (knobs.propertyWritesFail || entry == entries.end() || entry->second.className != "AppleSPUHIDDriver")
        return false;
    entry->second.properties[std::string (key)] = PropertyValue::ofNumber (value);
    const auto usage = static_cast<int> (entry->second.properties.at ("PrimaryUsage").number);
    writes.push_back (std::to_string (usage) + ":" + std::string (key) + "=" + std::to_string (value));
    // Only the driver that driverFor picks controls the stream.
    if (driverFor (usage) == id)
        updateStream (usage);
    return true;
}

std::optional<EntryId> SimulatedSensorHub::parent (EntryId id)
{
    const std::lock_guard guard (lock);
    const auto entry = entries.find (id);
    if (entry == entries.end() || entry->second.parent == 0)
        return std::nullopt;
    return entry->second.parent;
}

std::optional<Registry::Children> SimulatedSensorHub::children (EntryId id)
{
    const std::lock_guard guard (lock);
    const auto entry = entries.find (id);
    if (entry == entries.end())
        return std::nullopt;
    // The registry never changes during this copy, so the list is always valid.
    return Children { entry->second.children, true };
}

bool SimulatedSensorHub::conformsTo (EntryId id, std::string_view className)
{
    const std::lock_guard guard (lock);
    const auto entry = entries.find (id);
    return entry != entries.end() && entry->second.className == className;
}

std::unique_ptr<HidManager> SimulatedSensorHub::createManager (std::int64_t primaryUsagePage)
{
    if (knobs.hidCreateFails || primaryUsagePage != sensorUsagePage)
        return nullptr;
    return std::make_unique<Manager> (*this, "pid " + std::to_string (processId) + ", bopwell");
}

} // namespace bopwell::platform

/*
 * Runs one IIO accelerometer, picked by device id, as a motion source that feeds a MotionSink
 * until stopRequested is set. run looks the device up and reads its scale and mount matrix into
 * toG. It then prefers runBuffered: openBuffer writes the buffer attributes through an
 * AttributeSession, and streamScans waits on the device node while readWaiting passes the bytes to
 * ScanCarry, which hands whole scans to ScanDecoder. When busy or permission errors refuse the
 * buffer and the raw attribute can be read, runPolled samples the *_raw files on a fixed period
 * instead. wake, publish and sleepUntil share wakeLock, so another thread can cut short both the
 * buffered wait and the polling sleep.
 */
#include "sensor/iio/IioMotionSource.h"

#include "sensor/SensorReport.h"
#include "sensor/iio/AttributeSession.h"
#include "sensor/iio/IioMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace bopwell::iio
{

namespace
{
    // Appended to a channel prefix to name per-axis attributes, so "in_accel" and "x" give
    // "in_accel_x".
    constexpr std::array<const char*, 3> axisNames { "x", "y", "z" };
    // Room for a quarter of a second at a kilohertz: the kernel drops scans only when we stall.
    constexpr const char* bufferLengthScans = "256";
    // Wake for every scan: the detector wants each one as soon as it exists.
    constexpr const char* watermarkScans = "1";
    // Sizes each read at 64 scans. readWaiting keeps reading while reads fill the chunk, so more
    // waiting scans cost more reads, not a larger buffer.
    constexpr std::size_t scansPerRead = 64;

    // Folds errno values into the messages shown to the user. Any code not listed becomes the
    // generic setup failure.
    const char* messageFor (int error) noexcept
    {
        switch (error)
        {
            case EACCES:
            case EPERM: return messages::permission;
            case EBUSY: return messages::busy;
            case ENODEV:
            case ENOENT:
            case ENXIO: return messages::removed;
            default: return messages::setupFailed;
        }
    }

    // Refusals that polling may get around: the buffer is someone else's, or not ours to configure.
    bool pollingMayHelp (int error) noexcept { return error == EBUSY || error == EACCES || error == EPERM; }

    // Formats with six decimals and then drops trailing zeros and a bare point: 100.0 gives
    // "100.000000", then "100." and then "100", and 12.5 gives "12.5".
    std::string rateText (double hz)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.6f", hz);
        std::string trimmed = text;
        while (trimmed.back() == '0')
            trimmed.pop_back();
        if (trimmed.back() == '.')
            trimmed.pop_back();
        return trimmed;
    }

    // Tries the names in order and parses the first file that can be read. If that text does not
    // parse, the result is nothing and later names are not tried.
    std::optional<double> attributeNumber (IioFiles& files, const std::string& folder, std::initializer_list<std::string> names)
    {
        for (const auto& name : names)
            if (const auto text = files.read (folder + "/" + name); text.error == 0)
                return parseNumber (text.text);
        return std::nullopt;
    }

    // For each axis, prefers the per-axis scale (in_accel_x_scale) over the shared one
    // (in_accel_scale), and does the same for the offset. A missing or zero scale refuses the
    // whole set, while a missing offset counts as 0.
    std::optional<std::array<AxisScaling, 3>> readScaling (IioFiles& files, const std::string& folder, const std::string& channel)
    {
        std::array<AxisScaling, 3> scaling {};
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            const auto name = channel + "_" + axisNames[axis];
            const auto scale = attributeNumber (files, folder, { name + "_scale", channel + "_scale" });
            if (! scale || *scale == 0.0)
                return std::nullopt;
            scaling[axis] = { *scale, attributeNumber (files, folder, { name + "_offset", channel + "_offset" }).value_or (0.0) };
        }
        return scaling;
    }

    // The device-wide mount_matrix is tried before the channel's own. A file that is readable but
    // unparseable gives the identity, with no fall-through to the next name.
    MountMatrix readMountMatrix (IioFiles& files, const std::string& folder, const std::string& channel)
    {
        for (const auto& name : { std::string ("mount_matrix"), channel + "_mount_matrix" })
            if (const auto text = files.read (folder + "/" + name); text.error == 0)
                return parseMountMatrix (text.text).value_or (identityMountMatrix);
        return identityMountMatrix;
    }

    // The device's own trigger: drivers name it after the device and its number ("accel_3d-dev0"),
    // or after the device alone ("lis3dh-trigger").
    template <typename Device>
    std::optional<std::string> ownTrigger (IioFiles& files, const Device& sensor)
    {
        // Strips the "iio:device" prefix from the id, so id "iio:device0" with name "accel_3d"
        // gives "accel_3d-dev0".
        const auto exact = sensor.name + "-dev" + sensor.id.substr (std::strlen ("iio:device"));
        std::optional<std::string> named;
        // An exact name match returns at once. Otherwise the first trigger whose name starts with
        // the device name and a dash is kept as the answer.
        for (const auto& entry : files.list (devicesFolder))
        {
            if (! entry.starts_with ("trigger"))
                continue;
            const auto name = files.read (std::string (devicesFolder) + "/" + entry + "/name").text;
            if (name == exact)
                return name;
            if (! named && name.starts_with (sensor.name + "-"))
                named = name;
        }
        return named;
    }

    // Builds the element list in the order x, y, z, then the timestamp, which is the order
    // ScanDecoder reads them by position.
    std::optional<ScanDecoder> readDecoder (IioFiles& files, const std::string& folder, const std::string& channel, bool timestamped,
                                            const AxesConversion& conversion)
    {
        std::vector<std::string> elements { channel + "_x", channel + "_y", channel + "_z" };
        if (timestamped)
            elements.push_back ("in_timestamp");
        std::vector<ScanChannel> scan;
        for (const auto& element : elements)
        {
            const auto index = parseNumber (files.read (folder + "/scan_elements/" + element + "_index").text);
            const auto type = parseChannelType (files.read (folder + "/scan_elements/" + element + "_type").text);
            // The index must be a whole number from 0 to 1024 before the cast to int. Any
            // unreadable index or type refuses the decoder.
            if (! index || ! type || *index < 0 || *index > 1024 || *index != static_cast<int> (*index))
                return std::nullopt;
            scan.push_back ({ static_cast<int> (*index), *type });
        }
        auto layout = layoutScan (scan);
        if (! layout)
            return std::nullopt;
        return ScanDecoder (std::move (*layout), conversion, timestamped);
    }
} // namespace

// Only stores references; the device is not touched until run.
IioMotionSource::IioMotionSource (IioFiles& iioFiles, std::string deviceId, EngineClock& engineClock) :
    files (iioFiles), id (std::move (deviceId)), clock (engineClock)
{
}

// Sets woken under the lock, so a sleepUntil that has not yet begun to wait still returns at once.
// It also interrupts a reader blocked in wait.
void IioMotionSource::wake() noexcept
{
    const std::lock_guard lock (wakeLock);
    woken = true;
    if (activeReader != nullptr)
        activeReader->wake();
    wakeUp.notify_all();
}

// Taken under the same lock as wake, so wake sees either no reader or one that streamScans still
// holds alive.
void IioMotionSource::publish (ScanReader* reader)
{
    const std::lock_guard lock (wakeLock);
    activeReader = reader;
}

// Returns at the instant or on a wake. It clears woken so that each wake ends only one sleep.
void IioMotionSource::sleepUntil (std::chrono::steady_clock::time_point instant)
{
    std::unique_lock lock (wakeLock);
    wakeUp.wait_until (lock, instant, [this] { return woken; });
    woken = false;
}

// Clears the note, the missed count and any leftover wake, so a wake from an earlier run cannot
// end this run's first sleep early.
const char* IioMotionSource::run (platform::MotionSink& sink, const std::atomic<bool>& stopRequested)
{
    runNote.store ("");
    missed.store (0);
    {
        const std::lock_guard lock (wakeLock);
        woken = false;
    }

    // The device is looked up fresh on every run. An id that is no longer listed gives notThere.
    const auto sensors = findAccelerometers (files);
    const auto found = std::find_if (sensors.begin(), sensors.end(), [this] (const auto& sensor) { return sensor.id == id; });
    if (found == sensors.end())
        return messages::notThere;
    // polledOnly falls through here and later skips the buffer, because only usable enters
    // runBuffered.
    switch (found->usability)
    {
        case Usability::tooSlow: return messages::tooSlow;
        case Usability::noPermission: return messages::permission;
        case Usability::busy: return messages::busy;
        case Usability::usable:
        case Usability::polledOnly: break;
    }

    // Both paths convert with these scales, so without them neither can run.
    const auto readScales = readScaling (files, found->folder(), "in_accel");
    if (! readScales)
        return messages::noScale;
    // Kept in a member because runPolled applies it directly and runBuffered copies it into the
    // accelerometer's BufferedDevice.
    toG = { *readScales, readMountMatrix (files, found->folder(), "in_accel") };

    // Falls back to polling only when the refusal says polling may help and the x raw attribute is
    // readable. Otherwise runBuffered's result is returned, and that is null after a normal stop.
    if (found->buffered && found->usability == Usability::usable)
    {
        const auto outcome = runBuffered (*found, sink, stopRequested);
        if (! outcome.pollInstead || files.access (found->folder() + "/in_accel_x_raw", R_OK) != 0)
            return outcome.problem;
    }
    runNote.store (found->buffered ? messages::polledWhileBusy : messages::polledWithoutBuffer);
    return runPolled (*found, sink, stopRequested);
}

IioMotionSource::Opened IioMotionSource::openBuffer (AttributeSession& session, const BufferedDevice& device)
{
    const auto folder = std::string (devicesFolder) + "/" + device.id;
    // Wraps an errno as a refusal and marks busy or permission errors as worth a polled retry.
    const auto refused = [] (int error) { return Opened { { messageFor (error), pollingMayHelp (error) } }; };
    // What only tunes the stream may be refused, unless the refusal says the device is not ours.
    const auto tune = [&] (const std::string& attribute, const std::string& value)
    {
        const int error = session.set (folder + "/" + attribute, value);
        return pollingMayHelp (error) ? error : 0;
    };

    // A buffer that is already enabled belongs to someone else. This is reported as EBUSY, so
    // polling is tried.
    if (files.read (folder + "/buffer/enable").text == "1")
        return refused (EBUSY);

    const bool timestamped = files.exists (folder + "/scan_elements/in_timestamp_en");
    // The timestamps measure the rate; a clock that NTP may step would measure nonsense.
    if (timestamped && files.exists (folder + "/current_timestamp_clock"))
        if (const int error = tune ("current_timestamp_clock", "monotonic"))
            return refused (error);

    // Every scan element is switched on or off so the layout holds only this channel. Unlike tune,
    // any failure here refuses the buffer.
    for (const auto& entry : files.list (folder + "/scan_elements"))
    {
        if (! entry.ends_with ("_en"))
            continue;
        // With channel "in_accel", "in_accel_y_en" is ours and "in_anglvel_x_en" is switched off.
        const bool ours = entry.starts_with (device.channel + "_") || (timestamped && entry == "in_timestamp_en");
        if (const int error = session.set (folder + "/scan_elements/" + entry, ours ? "1" : "0"))
            return refused (error);
    }

    if (files.exists (folder + "/trigger/current_trigger"))
        if (const auto trigger = ownTrigger (files, device))
            if (const int error = tune ("trigger/current_trigger", *trigger))
                return refused (error);
    // Skipped when no rate is known or there is no attribute for it. The gyroscope passes 0.0
    // here, so its rate is left alone.
    if (device.rateHz > 0.0 && ! device.rateAttribute.empty())
        if (const int error = tune (device.rateAttribute, rateText (device.rateHz)))
            return refused (error);
    if (const int error = tune ("buffer/length", bufferLengthScans))
        return refused (error);
    if (files.exists (folder + "/buffer/watermark"))
        if (const int error = tune ("buffer/watermark", watermarkScans))
            return refused (error);

    // The decoder is built before the device node is opened and before enable, so a bad layout
    // leaves the buffer off.
    Opened opened;
    opened.decoder = readDecoder (files, folder, device.channel, timestamped, device.conversion);
    if (! opened.decoder)
        return { { messages::unreadableScans, false } };

    auto scans = files.openScans ("dev/" + device.id);
    if (scans.reader == nullptr)
        return refused (scans.error);
    // Enable is the last attribute written, after the node is open.
    if (const int error = session.set (folder + "/buffer/enable", "1"))
        return refused (error);
    opened.reader = std::move (scans.reader);
    return opened;
}

IioMotionSource::Outcome IioMotionSource::runBuffered (const Accelerometer& sensor, platform::MotionSink& sink,
                                                       const std::atomic<bool>& stopRequested)
{
    // Declared before the Opened results, so those readers are destroyed before the session puts
    // the attributes back.
    AttributeSession session (files); // puts everything back when the run leaves, on every path
    auto accelerometer = openBuffer (session, { sensor.id, sensor.name, "in_accel", sensor.rateAttribute, sensor.playableRateHz(), toG });
    if (accelerometer.reader == nullptr)
        return accelerometer.refusal;

    // A gyroscope on the same chip plays along where it can; the taps never depend on it.
    Opened gyroscope;
    // The gyroscope is skipped silently when it has no scale, and a refused gyroscope buffer just
    // leaves its reader null.
    if (! sensor.gyroscopeId.empty())
    {
        const auto folder = std::string (devicesFolder) + "/" + sensor.gyroscopeId;
        if (const auto scales = readScaling (files, folder, "in_anglvel"))
        {
            const AxesConversion toDegreesPerSecond { *scales, readMountMatrix (files, folder, "in_anglvel"), degreesPerRadian };
            gyroscope = openBuffer (session, { sensor.gyroscopeId, files.read (folder + "/name").text, "in_anglvel", {}, 0.0,
                                               toDegreesPerSecond });
        }
    }

    // pollInstead is false here: once streaming has begun, any failure ends the run rather than
    // switching to polling.
    return { streamScans ({ *accelerometer.reader, *accelerometer.decoder },
                          gyroscope.reader != nullptr ? std::optional<Stream> ({ *gyroscope.reader, *gyroscope.decoder }) : std::nullopt,
                          sink, stopRequested),
             false };
}

const char* IioMotionSource::streamScans (Stream accelerometer, std::optional<Stream> gyroscope, platform::MotionSink& sink,
                                          const std::atomic<bool>& stopRequested)
{
    // Unpublish clears the pointer on every return below, while the reader is still alive.
    publish (&accelerometer.reader);
    struct Unpublish
    {
        IioMotionSource& source;
        ~Unpublish() { source.publish (nullptr); }
    } unpublish { *this };

    const auto& decoder = accelerometer.decoder;
    // Carries any partial scan between reads. The chunk holds scansPerRead whole scans.
    ScanCarry carry (decoder.scanBytes());
    std::vector<std::uint8_t> chunk (decoder.scanBytes() * scansPerRead);
    TimestampWatch timestamps;
    SensorRateEstimator arrivals;
    std::uint64_t scans = 0;
    // Starts the arrival estimate at zero scans. It is used only when scans carry no timestamp.
    arrivals.start (clock.nowNs(), 0);
    // Converts and delivers each scan, counts it, and reports a rate whenever the timestamp window
    // closes.
    const auto deliver = [&] (const std::uint8_t* scan)
    {
        sink.accelerometer (decoder.axes (scan));
        ++scans;
        if (decoder.hasTimestamp())
            if (const auto rate = timestamps.scanAt (decoder.timestampNs (scan)))
                sink.rateMeasured (*rate);
    };

    std::optional<ScanCarry> gyroscopeCarry;
    std::vector<std::uint8_t> gyroscopeChunk;
    if (gyroscope)
    {
        gyroscopeCarry.emplace (gyroscope->decoder.scanBytes());
        gyroscopeChunk.resize (gyroscope->decoder.scanBytes() * scansPerRead);
    }
    const auto deliverRotation = [&] (const std::uint8_t* scan) { sink.gyroscope (gyroscope->decoder.axes (scan)); };

    // Tells the sink whether rotation will follow, before the first scan.
    sink.streamingStarted (gyroscope.has_value());
    while (! stopRequested.load())
    {
        const auto waited = accelerometer.reader.wait (pollTimeoutMs);
        // A wake just goes back to the loop test, so a stop request is seen without reading.
        if (waited == ScanReader::Wait::woken)
            continue;
        if (waited == ScanReader::Wait::failed)
            return messages::readFailed;

        // The gyroscope's scans are taken as they are, before the accelerometer's they go with.
        if (gyroscope && readWaiting (gyroscope->reader, gyroscopeChunk, *gyroscopeCarry, deliverRotation) != 0)
            gyroscope.reset(); // lost alone, it leaves the taps playing

        // Read even after a timeout: a removed device says so only when read.
        if (const auto error = readWaiting (accelerometer.reader, chunk, carry, deliver))
            return error == ENODEV ? messages::removed : messages::readFailed;
        // Checked after reading, so scans that arrived before the hang-up are still delivered.
        if (waited == ScanReader::Wait::hungUp)
            return messages::removed;

        // Relaxed ordering is enough: scansMissed only reads this counter and nothing else depends
        // on it.
        missed.store (timestamps.scansMissed(), std::memory_order_relaxed);
        if (! decoder.hasTimestamp())
            if (const auto rate = arrivals.update (clock.nowNs(), scans))
                sink.rateMeasured (*rate);
    }
    return nullptr;
}

// A read that fills the chunk may leave more waiting, so it reads again. With 100 scans waiting,
// the first read takes 64 and the second takes 36; being short, it ends the loop. A negative
// result is returned as its errno.
template <typename PerScan>
int IioMotionSource::readWaiting (ScanReader& reader, std::vector<std::uint8_t>& chunk, ScanCarry& carry, PerScan&& perScan) noexcept
{
    for (;;)
    {
        const auto got = reader.read (chunk.data(), chunk.size());
        if (got < 0)
            return static_cast<int> (-got);
        if (got == 0)
            return 0;
        carry.feed (chunk.data(), static_cast<std::size_t> (got), perScan);
        if (static_cast<std::size_t> (got) < chunk.size())
            return 0;
    }
}

// Reads the three raw attributes as text once per period and converts them with toG.
const char* IioMotionSource::runPolled (const Accelerometer& sensor, platform::MotionSink& sink, const std::atomic<bool>& stopRequested)
{
    std::array<std::string, 3> rawPaths;
    for (std::size_t axis = 0; axis < 3; ++axis)
        rawPaths[axis] = sensor.folder() + "/in_accel_" + axisNames[axis] + "_raw";
    // With no playable rate, polls at polledCeilingHz. At 100 Hz the period is 1e9 / 100 =
    // 10,000,000 ns, or 10 ms.
    const double rateHz = sensor.playableRateHz() > 0.0 ? sensor.playableRateHz() : polledCeilingHz;
    const auto period = std::chrono::nanoseconds (static_cast<std::int64_t> (1e9 / rateHz));

    SensorRateEstimator arrivals;
    std::uint64_t readings = 0;
    arrivals.start (clock.nowNs(), 0);
    sink.streamingStarted (false);
    auto due = std::chrono::steady_clock::now();
    while (! stopRequested.load())
    {
        std::array<double, 3> raw {};
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            char text[64];
            const auto got = files.readInto (rawPaths[axis], text, sizeof (text));
            // A missing file or device means the sensor is gone. Any other failed or unparseable
            // read gives readFailed.
            if (got == -ENODEV || got == -ENOENT)
                return messages::removed;
            const auto value = got < 0 ? std::nullopt : parseNumber (std::string_view (text, static_cast<std::size_t> (got)));
            if (! value)
                return messages::readFailed;
            raw[axis] = *value;
        }
        sink.accelerometer (toG (raw));
        if (const auto rate = arrivals.update (clock.nowNs(), ++readings))
            sink.rateMeasured (*rate);

        // Keep to the grid, but never try to catch up on readings missed while the machine was busy.
        due += period;
        const auto now = std::chrono::steady_clock::now();
        if (due < now)
            due = now;
        sleepUntil (due);
    }
    return nullptr;
}

} // namespace bopwell::iio

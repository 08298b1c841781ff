/*
 * Reads and writes sensor streams as CSV. readSampleStream reads one line at a time and treats the
 * first line that is neither blank nor '#' as the header, which maps column names to field
 * positions. Each later line becomes a Sample, plus an arrival time when a t_ms column exists.
 * Every bound in SampleStreamBounds is checked as lines arrive, and the first breach ends the read
 * with a message. readSampleStreamFile adds regular-file and size checks first, and
 * SampleStreamWriter emits a form the reader takes back, limited to t_ms and the three
 * accelerations.
 */
#include "sensor/SampleStreamCsv.h"

#include "core/RegularFile.h"
#include "core/TextFields.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

namespace bopwell
{

namespace
{
    // This order is shared by columnNames, columnLimits and columnUnits, and its first three
    // entries are the required ones counted by requiredColumns. Reordering one without the others
    // mislabels columns.
    enum Column
    {
        ax,
        ay,
        az,
        gx,
        gy,
        gz,
        tMs,
        columnCount
    };

    constexpr std::array<const char*, columnCount> columnNames { "ax", "ay", "az", "gx", "gy", "gz", "t_ms" };
    constexpr int requiredColumns = 3;

    // Splits on every comma and trims each field, so "1, 2,,3," gives "1", "2", "", "3" and a
    // final empty field. A line with no comma gives one field.
    std::vector<std::string_view> splitFields (std::string_view line)
    {
        std::vector<std::string_view> fields;
        for (;;)
        {
            const auto comma = line.find (',');
            fields.push_back (trimBlanks (line.substr (0, comma)));
            if (comma == std::string_view::npos)
                return fields;
            line.remove_prefix (comma + 1);
        }
    }

    std::string lineLabel (int lineNumber) { return "Line " + std::to_string (lineNumber); }

    struct Header
    {
        std::array<int, columnCount> fieldOf {}; // field index of each known column, -1 if absent
        // Counts every header field, known or not, since each row must carry exactly that many.
        size_t fieldCount = 0;
    };

    // Returns a message when the header breaks a rule, or nothing when it is accepted. A known
    // name given twice is refused; unknown names, even repeated ones, are only counted.
    std::optional<std::string> parseHeader (std::string_view line, Header& header)
    {
        header.fieldOf.fill (-1);
        const auto names = splitFields (line);
        header.fieldCount = names.size();
        for (size_t field = 0; field < names.size(); ++field)
            for (int column = 0; column < columnCount; ++column)
                if (names[field] == columnNames[static_cast<size_t> (column)])
                {
                    if (header.fieldOf[static_cast<size_t> (column)] >= 0)
                        return "The header names the column \"" + std::string (names[field]) + "\" twice.";
                    header.fieldOf[static_cast<size_t> (column)] = static_cast<int> (field);
                }

        // Only ax, ay and az must appear. The gyro and t_ms entries stay at -1 when their columns
        // are absent.
        for (int column = 0; column < requiredColumns; ++column)
            if (header.fieldOf[static_cast<size_t> (column)] < 0)
                return "The header has no \"" + std::string (columnNames[static_cast<size_t> (column)]) + "\" column.";
        return std::nullopt;
    }

    SampleStreamReadResult failure (std::string message) { return { false, std::move (message), {} }; }

    std::string sizeText (std::int64_t bytes)
    {
        // 268435456 bytes prints as "256 MiB"; a bound that is not a whole number of MiB prints in
        // bytes.
        return bytes % (1024 * 1024) == 0 ? std::to_string (bytes / (1024 * 1024)) + " MiB" : std::to_string (bytes) + " bytes";
    }

    // Plain digits for the bounds and gaps a message quotes: 600000, not 6e+05.
    std::string formatValue (double value)
    {
        std::array<char, 40> buffer {};
        std::snprintf (buffer.data(), buffer.size(), "%.15g", value);
        // With 15 significant digits, the default 1e13 time bound prints as 10000000000000.
        return buffer.data();
    }

    // The largest magnitude each column may take, from what a real sensor and clock can report.
    std::array<double, columnCount> columnLimits (const SampleStreamBounds& bounds) noexcept
    {
        return { bounds.largestAccelerationG, bounds.largestAccelerationG, bounds.largestAccelerationG, bounds.largestRotationDps,
                 bounds.largestRotationDps,   bounds.largestRotationDps,   bounds.largestTimeMs };
    }
    constexpr std::array<const char*, columnCount> columnUnits {
        "g", "g", "g", "degrees per second", "degrees per second", "degrees per second", "ms"
    };

    // The known columns of one data row; the problem after "Line N" when a value is refused.
    std::optional<std::string> parseRow (std::string_view text, const Header& header, const SampleStreamBounds& bounds,
                                         std::array<double, columnCount>& values)
    {
        const auto limits = columnLimits (bounds);
        const auto fields = splitFields (text);
        // A row must match the header's field count even though fields in unknown columns are then
        // ignored.
        if (fields.size() != header.fieldCount)
            return " has " + std::to_string (fields.size()) + " values where the header names " + std::to_string (header.fieldCount) + ".";

        for (size_t column = 0; column < columnCount; ++column)
        {
            const int field = header.fieldOf[column];
            // Absent columns are not parsed and keep the zero the caller's array holds, so streams
            // without gyro columns come out with zero rotation.
            if (field < 0)
                continue;
            const auto raw = fields[static_cast<size_t> (field)];
            const auto value = parseFiniteField (raw);
            const auto quoted = "\"" + std::string (raw) + "\" in column \"" + columnNames[column] + "\"";
            if (! value)
                return ": " + quoted + " is not a finite number.";
            // A value equal to its column's limit still passes; only a larger magnitude is
            // refused.
            if (std::abs (*value) > limits[column])
                return ": " + quoted + " is outside a stream's bounds of -" + formatValue (limits[column]) + " to "
                       + formatValue (limits[column]) + " " + columnUnits[column] + ".";
            values[column] = *value;
        }
        return std::nullopt;
    }
} // namespace

std::uint64_t SampleStream::arrivalOffsetNs (size_t index, double rateHz) const noexcept
{
    // Offsets count from the first arrival, so with t_ms 1000.0 then 1001.25, index 1 gives
    // 1250000 ns. Without arrival times, index 3 at 1000 Hz gives 3000000 ns. index must be a
    // valid sample index and rateHz must not be zero.
    if (hasArrivalTimes())
        return static_cast<std::uint64_t> (std::llround ((arrivalMs[index] - arrivalMs.front()) * 1'000'000.0));
    return static_cast<std::uint64_t> (std::llround (static_cast<double> (index) * 1'000'000'000.0 / rateHz));
}

SampleStreamReadResult readSampleStream (std::istream& in, double rateHz, const SampleStreamBounds& bounds)
{
    SampleStreamReadResult result;
    auto& samples = result.stream.samples;
    auto& arrivals = result.stream.arrivalMs;
    std::optional<Header> header;
    // One byte more than the longest line lets an over-long line show itself without reading it all.
    std::vector<char> line (bounds.longestLineBytes + 1);
    std::int64_t bytesRead = 0;
    int lineNumber = 0;

    for (;;)
    {
        // getline stores at most longestLineBytes characters. A line of exactly that length is
        // still taken whole with its newline, while a longer one sets failbit without eof.
        in.getline (line.data(), static_cast<std::streamsize> (line.size()));
        const auto consumed = static_cast<std::int64_t> (in.gcount());
        // Nothing was read and the input has ended, which also covers a file ending in a newline.
        if (consumed == 0 && in.eof())
            break;
        ++lineNumber;
        // Reaching the end sets failbit together with eof, and bad marks a read error, so only
        // this combination means the line was cut short.
        if (in.fail() && ! in.eof() && ! in.bad())
            return failure (lineLabel (lineNumber) + " is longer than " + std::to_string (bounds.longestLineBytes) + " bytes.");
        bytesRead += consumed;
        // The count includes each line's newline and is checked per line, so the message names the
        // line that crosses the bound.
        if (bytesRead > bounds.largestFileBytes)
            return failure (lineLabel (lineNumber) + " goes past the " + sizeText (bounds.largestFileBytes) + " a stream may take.");
        // A read error stops the loop, and the check after the loop turns it into a failure.
        if (in.bad())
            break;

        // gcount includes the newline that ended the line, unless the file ended first.
        const auto length = static_cast<size_t> (consumed) - (in.eof() ? 0 : 1);
        const auto text = trimBlanks ({ line.data(), length });
        if (text.empty() || text.front() == '#')
            continue;

        // Comments and blank lines may come before the header. The first other line becomes the
        // header even if it looks like data.
        if (! header)
        {
            header.emplace();
            if (auto problem = parseHeader (text, *header))
                return failure (*problem);
            continue;
        }

        // Checked before parsing, so exactly mostRows rows are kept and the next data row fails.
        if (samples.size() == bounds.mostRows)
            return failure (lineLabel (lineNumber) + ": a stream may hold at most " + std::to_string (bounds.mostRows) + " rows.");

        std::array<double, columnCount> values {};
        if (auto problem = parseRow (text, *header, bounds, values))
            return failure (lineLabel (lineNumber) + *problem);

        if (header->fieldOf[tMs] >= 0)
        {
            // Equal times pass. With the default 10000 ms gap, a row at 11000 after one at 1000 is
            // kept, while 11000.5 is refused.
            if (! arrivals.empty() && values[tMs] < arrivals.back())
                return failure (lineLabel (lineNumber) + ": t_ms goes back in time.");
            if (! arrivals.empty() && values[tMs] - arrivals.back() > bounds.longestGapMs)
                return failure (lineLabel (lineNumber) + ": t_ms jumps " + formatValue (values[tMs] - arrivals.back())
                                + " ms after the row before; rows may be at most " + formatValue (bounds.longestGapMs) + " ms apart.");
            arrivals.push_back (values[tMs]);
        }

        // Without t_ms, a row's time is its index over the rate, taken before the push. At 1000 Hz
        // the 3600000th row has index 3599999 and sits at 3599999 ms, inside the default hour.
        const double sinceFirstMs =
            arrivals.empty() ? static_cast<double> (samples.size()) * 1000.0 / rateHz : arrivals.back() - arrivals.front();
        if (sinceFirstMs > bounds.longestSpanMs)
            return failure (lineLabel (lineNumber) + " arrives " + formatValue (sinceFirstMs)
                            + " ms after the first row; a stream may span at most " + formatValue (bounds.longestSpanMs) + " ms.");

        // A row that fails any check returns a fresh failure, so only a complete read hands back
        // samples, with arrivalMs either empty or matching them one for one.
        samples.push_back ({ values[ax], values[ay], values[az], values[gx], values[gy], values[gz], false });
    }

    // A read error fails the whole read even after good rows. A stream with a header but no rows
    // succeeds with no samples.
    if (in.bad())
        return failure ("The stream could not be read to its end.");
    if (! header)
        return failure ("The stream has no header line.");

    result.ok = true;
    return result;
}

SampleStreamReadResult readSampleStreamFile (const std::string& path, double rateHz, const SampleStreamBounds& bounds)
{
    RegularFile file (path);
    if (file.status() == RegularFile::Status::notRegular)
        return failure ("Could not read the stream file \"" + path + "\": it is not a regular file.");
    if (! file.isOpen())
        return failure ("Could not open the stream file \"" + path + "\".");
    // The file's size refuses a large file before a byte is read; readSampleStream's own count
    // still guards what is actually read.
    if (file.size() > bounds.largestFileBytes)
        return failure ("The stream file \"" + path + "\" is larger than the " + sizeText (bounds.largestFileBytes)
                        + " a stream may take.");

    RegularFileBuffer buffer (file);
    std::istream in (&buffer);
    auto result = readSampleStream (in, rateHz, bounds);
    // A failure caused by a read error gets a message naming the file in place of the stream-level
    // one.
    if (! result.ok && in.bad())
        return failure ("Could not read the stream file \"" + path + "\".");
    return result;
}

SampleStreamWriter::SampleStreamWriter (std::ostream& destination, bool timedRows) : out (destination), timed (timedRows)
{
    // The header is written as soon as the writer is made, so each stream needs exactly one
    // writer. Gyro values are never written and read back as zero.
    out << (timed ? "t_ms,ax,ay,az\n" : "ax,ay,az\n");
}

void SampleStreamWriter::put (double value, char after)
{
    std::array<char, 32> buffer {};
    // to_chars without a format gives the shortest digits that read back as the same double.
    const auto end = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value).ptr;
    out.write (buffer.data(), end - buffer.data());
    out.put (after);
}

void SampleStreamWriter::write (const SensorReader::Sample& sample, double arrivalMs)
{
    if (timed)
        put (arrivalMs, ',');
    put (sample.accelX, ',');
    put (sample.accelY, ',');
    put (sample.accelZ, '\n');
}

void writeSampleStream (std::ostream& out, const SampleStream& stream)
{
    // When the stream has no arrival times, the 0.0 passed is ignored by the untimed writer.
    SampleStreamWriter writer (out, stream.hasArrivalTimes());
    for (size_t i = 0; i < stream.samples.size(); ++i)
        writer.write (stream.samples[i], stream.hasArrivalTimes() ? stream.arrivalMs[i] : 0.0);
}

} // namespace bopwell

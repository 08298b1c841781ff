/*
 * Tests the CSV reader and writer for recorded sensor sample streams. The reader takes named
 * columns in any order and skips comments and blank lines. It either fills a SampleStream or
 * returns ok false with a message naming the line, and leaves no samples. Arrival offsets come
 * from a t_ms column when present and otherwise from even spacing at the rate passed in. Limits on
 * values, line length, row count, file size and time span come from SampleStreamBounds, and the
 * file reader checks the file's kind and size before reading.
 */
#include "sensor/SampleStreamCsv.h"

#include "packs/PackFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace bopwell;

namespace
{
// Reads the text as a stream at a nominal 800 Hz with the default bounds.
SampleStreamReadResult read (const std::string& text)
{
    std::istringstream in (text);
    return readSampleStream (in, 800.0);
}
} // namespace

TEST (SampleStreamCsv, ReadsColumnsInAnyOrderAndSkipsComments)
{
    // Covers a comment line, a blank line, padded column names, a CRLF header, an unknown extra
    // column and a comment between rows.
    const auto result = read ("# recorded on a desk\n"
                              "\n"
                              "t_ms, az ,ay,ax,gz,extra\r\n"
                              "0,-1.0,0.5,0.25,3,x\n"
                              "# midway\n"
                              "1.25,-0.99,0,1e-3,-2,y\n");
    ASSERT_TRUE (result.ok) << result.message;
    ASSERT_EQ (result.stream.samples.size(), 2u);
    const auto& s = result.stream.samples[1];
    EXPECT_EQ (s.accelX, 1e-3);
    EXPECT_EQ (s.accelZ, -0.99);
    EXPECT_EQ (s.gyroZ, -2.0);
    // gx is absent from the header, so it reads as 0.
    EXPECT_EQ (s.gyroX, 0.0);
    // With t_ms present, the 1.25 ms offset is taken from the column rather than derived from the
    // 802.5 passed in.
    EXPECT_EQ (result.stream.arrivalOffsetNs (1, 802.5), 1'250'000u);
}

TEST (SampleStreamCsv, WithoutArrivalTimesSamplesAreEvenlySpaced)
{
    const auto result = read ("ax,ay,az\n0,0,-1\n0,0,-1\n0,0,-1\n");
    ASSERT_TRUE (result.ok);
    EXPECT_FALSE (result.stream.hasArrivalTimes());
    // Row 2 at 800 Hz lands 2 / 800 s = 2.5 ms = 2,500,000 ns after row 0.
    EXPECT_EQ (result.stream.arrivalOffsetNs (2, 800.0), 2'500'000u);
}

TEST (SampleStreamCsv, RefusesMalformedStreamsWithTheReason)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Line numbers count from 1 and include the header. An overflowing value such as 1e999, a nan,
    // a word and an empty field all fail the finiteness check, and a t_ms below the row before is
    // refused.
    const Case cases[] = {
        { "", "The stream has no header line." },
        { "# only a comment\n", "The stream has no header line." },
        { "ax,ay\n", "The header has no \"az\" column." },
        { "ax,ay,az,ax\n", "The header names the column \"ax\" twice." },
        { "ax,ay,az\n0,0\n", "Line 2 has 2 values where the header names 3." },
        { "ax,ay,az\n0,0,-1\n0,zero,-1\n", "Line 3: \"zero\" in column \"ay\" is not a finite number." },
        { "ax,ay,az\n0,0,nan\n", "Line 2: \"nan\" in column \"az\" is not a finite number." },
        { "ax,ay,az\n0,0,1e999\n", "Line 2: \"1e999\" in column \"az\" is not a finite number." },
        { "ax,ay,az\n0,,-1\n", "Line 2: \"\" in column \"ay\" is not a finite number." },
        { "t_ms,ax,ay,az\n5,0,0,-1\n4,0,0,-1\n", "Line 3: t_ms goes back in time." },
    };
    for (const auto& c : cases)
    {
        const auto result = read (c.text);
        EXPECT_FALSE (result.ok) << c.text;
        EXPECT_EQ (result.message, c.message) << c.text;
        // A refused stream keeps none of the rows read before the error.
        EXPECT_TRUE (result.stream.samples.empty());
    }
}

TEST (SampleStreamCsv, WrittenStreamsReadBackExactly)
{
    SampleStream stream;
    // Values such as -1/3 and 1e-7 need every significant digit, so exact equality after reading
    // back shows the writer keeps them all.
    stream.samples = { { 0.1, -0.2, -1.0 / 3.0 }, { 1e-7, 0.0, -0.99999 } };
    stream.arrivalMs = { 0.0, 1.2461059190031152 };

    std::stringstream text;
    writeSampleStream (text, stream);
    const auto result = readSampleStream (text, 800.0);
    ASSERT_TRUE (result.ok);
    ASSERT_EQ (result.stream.samples.size(), 2u);
    EXPECT_EQ (result.stream.samples[0].accelZ, -1.0 / 3.0);
    EXPECT_EQ (result.stream.samples[1].accelX, 1e-7);
    EXPECT_EQ (result.stream.arrivalMs, stream.arrivalMs);
}

TEST (SampleStreamCsv, AMissingFileIsReported)
{
    const auto result = readSampleStreamFile ("/nonexistent/stream.csv", 800.0);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Could not open the stream file \"/nonexistent/stream.csv\".");
}

TEST (SampleStreamCsv, RefusesWhatNoRealSensorReportsAndNamesTheLine)
{
    struct Case
    {
        std::string text;
        std::string message; // empty: read
    };
    // The comment line of 2 + 4094 = 4096 bytes passes, while 4097 zeros fail with or without a
    // final newline. 5000 NUL bytes count as one over-long line, since a NUL ends no line.
    const std::string longLine (4097, '0');
    const Case cases[] = {
        { "ax,ay,az\n16,-16,0\n", "" },
        { "ax,ay,az\n0,0,1e155\n", "Line 2: \"1e155\" in column \"az\" is outside a stream's bounds of -16 to 16 g." },
        { "ax,ay,az\n0,-16.5,0\n", "Line 2: \"-16.5\" in column \"ay\" is outside a stream's bounds of -16 to 16 g." },
        { "ax,ay,az,gx\n0,0,-1,2000\n", "" },
        { "ax,ay,az,gz\n0,0,-1,2000.5\n",
          "Line 2: \"2000.5\" in column \"gz\" is outside a stream's bounds of -2000 to 2000 degrees per second." },
        { "t_ms,ax,ay,az\n0,0,0,-1\n10000,0,0,-1\n", "" },
        { "t_ms,ax,ay,az\n0,0,0,-1\n# ten minutes later\n600000,0,0,-1\n",
          "Line 4: t_ms jumps 600000 ms after the row before; rows may be at most 10000 ms apart." },
        { "t_ms,ax,ay,az\n1e300,0,0,-1\n",
          "Line 2: \"1e300\" in column \"t_ms\" is outside a stream's bounds of -10000000000000 to 10000000000000 ms." },
        { "# " + std::string (4094, '-') + "\nax,ay,az\n", "" },
        { "ax,ay,az\n" + longLine + "\n", "Line 2 is longer than 4096 bytes." },
        { "ax,ay,az\n" + longLine, "Line 2 is longer than 4096 bytes." },
        { std::string (5000, '\0'), "Line 1 is longer than 4096 bytes." },
    };
    for (const auto& c : cases)
    {
        const auto result = read (c.text);
        EXPECT_EQ (result.ok, c.message.empty()) << c.text.substr (0, 80);
        EXPECT_EQ (result.message, c.message) << c.text.substr (0, 80);
    }
}

TEST (SampleStreamCsv, StopsAtTheMostRowsBytesAndTimeAStreamMayTake)
{
    // Tight bounds make each limit easy to reach.
    SampleStreamBounds small;
    small.mostRows = 2;
    small.largestFileBytes = 30;
    small.longestSpanMs = 2.0;
    const auto readSmall = [&small] (const std::string& text)
    {
        std::istringstream in (text);
        return readSampleStream (in, 800.0, small);
    };

    EXPECT_TRUE (readSmall ("ax,ay,az\n0,0,1\n0,0,1\n").ok);
    EXPECT_EQ (readSmall ("ax,ay,az\n0,0,1\n0,0,1\n0,0,1\n").message, "Line 4: a stream may hold at most 2 rows.");
    EXPECT_EQ (readSmall ("# comment\nax,ay,az\n0,0,1\n0,0,1\n").message, "Line 4 goes past the 30 bytes a stream may take.");

    small.mostRows = 10;
    small.largestFileBytes = 1000;
    // Without t_ms the rows arrive 1.25 ms apart at 800 Hz.
    EXPECT_EQ (readSmall ("ax,ay,az\n0,0,1\n0,0,1\n0,0,1\n").message,
               "Line 4 arrives 2.5 ms after the first row; a stream may span at most 2 ms.");
    // The span is measured from the first row's t_ms, not from zero. 5 to 7 is exactly 2 ms and
    // passes, while 5 to 7.5 is 2.5 ms and fails.
    EXPECT_EQ (readSmall ("t_ms,ax,ay,az\n5,0,0,1\n7,0,0,1\n").message, "");
    EXPECT_EQ (readSmall ("t_ms,ax,ay,az\n5,0,0,1\n7.5,0,0,1\n").message,
               "Line 3 arrives 2.5 ms after the first row; a stream may span at most 2 ms.");
}

TEST (SampleStreamCsv, RefusesFilesThatAreTooLargeOrNotRegularWithoutReadingThem)
{
    const bopwell::testing::ScratchFolder scratch;
    const auto sparse = scratch.file ("huge.csv").getFullPathName().toStdString();
    {
        std::ofstream create (sparse);
    }
    // A hole, not data: the disk holds none of it.
    ASSERT_EQ (::truncate (sparse.c_str(), SampleStreamBounds {}.largestFileBytes + 1), 0);
    EXPECT_EQ (readSampleStreamFile (sparse, 800.0).message,
               "The stream file \"" + sparse + "\" is larger than the 256 MiB a stream may take.");

    const auto fifo = scratch.file ("fifo.csv").getFullPathName().toStdString();
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    // A named pipe with no writer, an endless device and a directory are all refused by their
    // kind. A blocking open of that pipe, or reading /dev/zero to its end, would hang the test.
    for (const auto& path : { fifo, std::string ("/dev/zero"), scratch.root().getFullPathName().toStdString() })
        EXPECT_EQ (readSampleStreamFile (path, 800.0).message,
                   "Could not read the stream file \"" + path + "\": it is not a regular file.");
}

#include "cli/Commands.h"

#include "core/FileReplacement.h"
#include "sensor/KeyPressFile.h"
#include "sensor/SampleStreamCsv.h"
#include "sensor/platform/DeskActivity.h"
#include "sensor/platform/DeskModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace bopwell::cli
{

namespace
{
    constexpr double maximumTapStrengthG = 8.0;

    // Lets the stream writer's std::ostream write into a JUCE stream, through a buffer of its own
    // so that rows reach the disk as they are made.
    class JuceStreamBuffer final : public std::streambuf
    {
    public:
        explicit JuceStreamBuffer (juce::OutputStream& destination) : out (destination)
        {
            setp (buffer.data(), buffer.data() + buffer.size());
        }

        bool failed() const noexcept { return writeFailed; }

    protected:
        int_type overflow (int_type c) override
        {
            if (sync() != 0)
                return traits_type::eof();
            if (! traits_type::eq_int_type (c, traits_type::eof()))
                sputc (traits_type::to_char_type (c));
            return traits_type::not_eof (c);
        }

        int sync() override
        {
            const auto pending = static_cast<size_t> (pptr() - pbase());
            writeFailed = writeFailed || (pending > 0 && ! out.write (pbase(), pending));
            setp (buffer.data(), buffer.data() + buffer.size());
            return writeFailed ? -1 : 0;
        }

    private:
        juce::OutputStream& out;
        std::array<char, 64 * 1024> buffer {};
        bool writeFailed = false;
    };

    // Writes the desk's samples row by row into a file that replaces the target only once whole.
    bool writeDeskStream (const juce::File& target, DeskModel& desk, const std::string& comment, size_t sampleCount, double rateHz)
    {
        FileReplacement replacement (target);
        {
            const auto stream = replacement.openStream();
            if (stream == nullptr)
                return false;
            JuceStreamBuffer buffer (*stream);
            std::ostream text (&buffer);
            text << comment;
            SampleStreamWriter writer (text, true);
            for (size_t i = 0; i < sampleCount && ! buffer.failed(); ++i)
                writer.write (desk.nextSample(), static_cast<double> (i) * 1000.0 / rateHz);
            text.flush();
            if (buffer.failed())
                return false;
        }
        return replacement.commit();
    }

    bool writeKeyPresses (const juce::File& target, const std::vector<DeskKeystroke>& keystrokes)
    {
        std::vector<double> timesMs;
        for (const auto& keystroke : keystrokes)
            timesMs.push_back (keystroke.timeSeconds * 1000.0);
        FileReplacement replacement (target);
        {
            const auto stream = replacement.openStream();
            if (stream == nullptr || ! stream->writeText (keyPressText (timesMs), false, false, nullptr))
                return false;
        }
        return replacement.commit();
    }

    std::vector<DeskTap> evenlySpacedTaps (double seconds)
    {
        std::vector<DeskTap> taps;
        for (double t = 0.5; t < seconds; t += 1.0)
            taps.push_back ({ t, DeskTap::ordinaryStrengthG });
        return taps;
    }

    std::optional<UsageError> parseTaps (const std::string& text, double seconds, std::vector<DeskTap>& taps)
    {
        taps.clear();
        if (text.empty() || text == "none")
            return std::nullopt;

        std::istringstream list (text);
        std::string item;
        while (std::getline (list, item, ','))
        {
            const auto colon = item.find (':');
            const auto time = parseFiniteNumber (item.substr (0, colon));
            if (! time || *time < 0.0 || *time >= seconds)
                return UsageError { "--taps: \"" + item + "\" is not a time within the stream's " + juce::String (seconds).toStdString()
                                    + " s" };

            DeskTap tap { *time, DeskTap::ordinaryStrengthG };
            if (colon != std::string::npos)
            {
                const auto strength = parseFiniteNumber (item.substr (colon + 1));
                if (! strength || *strength <= 0.0 || *strength > maximumTapStrengthG)
                    return UsageError { "--taps: \"" + item + "\" needs a strength above 0 and at most 8 g" };
                tap.strengthG = *strength;
            }
            taps.push_back (tap);
        }
        return std::nullopt;
    }
} // namespace

int runSimulate (const CliArgs& args, std::ostream& out, std::ostream& err)
{
    if (! args.positionals().empty())
        return reportUsageError ("simulate", { "takes no positional arguments" }, err);

    const auto outPath = args.text ("out");
    if (! outPath || outPath->empty())
        return reportUsageError ("simulate", { "--out FILE is required" }, err);

    double seconds = 5.0;
    double rateHz = 800.0;
    long long seed = 1;
    long long tiltCount = 0;
    for (auto problem : { args.number ("seconds", 0.001, 3600.0, seconds), args.number ("rate", 1.0, 100000.0, rateHz),
                          args.wholeNumber ("seed", 0, 1LL << 53, seed), args.wholeNumber ("tilts", 0, 1000, tiltCount) })
        if (problem)
            return reportUsageError ("simulate", *problem, err);

    // What is written must read back: no more rows than a stream may hold.
    const auto sampleCount = static_cast<size_t> (std::llround (seconds * rateHz));
    if (const auto mostRows = SampleStreamBounds {}.mostRows; sampleCount > mostRows)
        return reportUsageError ("simulate",
                                 { "--seconds times --rate gives " + std::to_string (sampleCount) + " rows, more than the "
                                   + std::to_string (mostRows) + " a stream may hold" },
                                 err);

    auto taps = evenlySpacedTaps (seconds);
    if (const auto tapText = args.text ("taps"))
        if (auto problem = parseTaps (*tapText, seconds, taps))
            return reportUsageError ("simulate", *problem, err);

    DeskModel::Options options;
    options.rateHz = rateHz;
    options.seed = static_cast<std::uint64_t> (seed);
    if (const auto surface = args.text ("surface"); surface && *surface != "factory")
    {
        if (*surface != "ringing")
            return reportUsageError ("simulate", { "--surface is \"factory\" or \"ringing\", not \"" + *surface + "\"" }, err);
        options.surface = DeskSurface::slowlyRinging (rateHz);
    }
    DeskModel desk (options);
    for (const auto& tap : taps)
        desk.addTap (tap);
    for (const auto& tilt : spreadTilts (static_cast<int> (tiltCount), seconds, options.seed))
        desk.addTilt (tilt);
    const auto keystrokes = args.flag ("typing") ? typing (seconds, options.seed) : std::vector<DeskKeystroke> {};
    for (const auto& keystroke : keystrokes)
        desk.addKeystroke (keystroke);

    if (args.has ("calibration"))
    {
        double start = 0.0;
        if (auto problem = args.number ("calibration", 0.0, seconds, start))
            return reportUsageError ("simulate", *problem, err);
        const double end = desk.performCalibration (start);
        if (end > seconds)
            return reportUsageError ("simulate",
                                     { "a calibration from " + juce::String (start).toStdString() + " s needs --seconds "
                                       + juce::String (std::ceil (end)).toStdString() + " or more" },
                                     err);
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (*outPath));
    std::ostringstream comment;
    comment << "# Bopwell simulated desk: " << taps.size() << " taps, seed " << seed << ", " << rateHz << " Hz\n";
    if (! writeDeskStream (target, desk, comment.str(), sampleCount, rateHz))
    {
        err << "Could not write the stream file \"" << *outPath << "\".\n";
        return exitFailure;
    }

    out << "Wrote " << sampleCount << " samples with " << taps.size() << (taps.size() == 1 ? " tap" : " taps") << " to " << *outPath
        << ".\n";
    if (args.flag ("typing"))
    {
        const auto keyFile = target.withFileExtension ("keys");
        if (! writeKeyPresses (keyFile, keystrokes))
        {
            err << "Could not write the key press file \"" << keyFile.getFullPathName() << "\".\n";
            return exitFailure;
        }
        out << "Wrote " << keystrokes.size() << " key presses to " << keyFile.getFullPathName() << ".\n";
    }
    return exitSuccess;
}

} // namespace bopwell::cli

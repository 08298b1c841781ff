/*
 * Writes sample stream files through a FileReplacement, so the target changes only after every row
 * is written and the replacement commits. It also parses the --taps list into desk taps. Text goes
 * from an std::ostream into a 64 KiB buffer that empties into the JUCE output stream whenever it
 * fills or is flushed. The first failed write stops the row loop.
 */
#include "cli/StreamFiles.h"

#include "core/FileReplacement.h"
#include "sensor/SampleStreamCsv.h"

#include <array>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace bopwell::cli
{

namespace
{
    // Upper limit for a tap's strength, matching the "at most 8 g" in the error text.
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
        // The full buffer is emptied first, then c goes into the now empty buffer; eof tells the
        // ostream the write failed.
        int_type overflow (int_type c) override
        {
            if (sync() != 0)
                return traits_type::eof();
            if (! traits_type::eq_int_type (c, traits_type::eof()))
                sputc (traits_type::to_char_type (c));
            return traits_type::not_eof (c);
        }

        // Pending bytes are written once and the buffer is reset even on failure; the failure
        // stays set, so later rows are refused too.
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
} // namespace

bool writeStreamFile (const juce::File& target, const std::string& comment, size_t rowCount, const std::function<StreamRow (size_t)>& rowAt)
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
        // The failure check each row stops making rows once the disk has refused a write.
        for (size_t i = 0; i < rowCount && ! buffer.failed(); ++i)
        {
            const auto [sample, arrivalMs] = rowAt (i);
            writer.write (sample, arrivalMs);
        }
        // Flushing pushes the last partly filled buffer out before the failure is judged.
        text.flush();
        if (buffer.failed())
            return false;
    }
    // Commit runs after the stream's scope has ended.
    return replacement.commit();
}

std::optional<UsageError> parseTaps (const std::string& text, double seconds, std::vector<DeskTap>& taps)
{
    // Cleared first, so an empty text or "none" leaves no taps at all.
    taps.clear();
    if (text.empty() || text == "none")
        return std::nullopt;

    std::istringstream list (text);
    std::string item;
    // Items are split at commas, each TIME or TIME:G; "1.5,3:2" gives an ordinary tap at 1.5 s and
    // a 2 g tap at 3 s.
    while (std::getline (list, item, ','))
    {
        const auto colon = item.find (':');
        const auto time = parseFiniteNumber (item.substr (0, colon));
        // A time must fall in [0, seconds), so a tap at exactly the stream's length is refused.
        if (! time || *time < 0.0 || *time >= seconds)
            return UsageError { "--taps: \"" + item + "\" is not a time within the stream's " + juce::String (seconds).toStdString()
                                + " s" };

        DeskTap tap { *time, DeskTap::ordinaryStrengthG };
        if (colon != std::string::npos)
        {
            const auto strength = parseFiniteNumber (item.substr (colon + 1));
            // A strength must be above 0 and no more than maximumTapStrengthG.
            if (! strength || *strength <= 0.0 || *strength > maximumTapStrengthG)
                return UsageError { "--taps: \"" + item + "\" needs a strength above 0 and at most 8 g" };
            tap.strengthG = *strength;
        }
        taps.push_back (tap);
    }
    return std::nullopt;
}

} // namespace bopwell::cli

/*
 * Runs the Google Benchmark suite with a reporter that keeps each benchmark's time. Each
 * comparison is then turned into one JSON line of ours, peer and peer/ours ratio. A peer is either
 * another benchmark in the same run or a fixed time in ns. A comparison whose benchmark did not
 * run, or whose figures are not all positive, returns 1 and stops the remaining comparisons.
 * Unrecognised command-line flags return 2 before anything runs.
 */
#include "PeerReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace bopwell::bench
{

namespace
{
    // Prints the usual console table and keeps each benchmark's mean time per iteration.
    class CapturingReporter final : public benchmark::ConsoleReporter
    {
    public:
        CapturingReporter() : ConsoleReporter (OO_Tabular) {}

        // Aggregate rows, from repetitions, are skipped. If a name runs more than once, the last
        // run overwrites the earlier ones.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                    nsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime() * toNs (run.time_unit);
        }

        std::map<std::string, double> nsPerIteration;

    private:
        static double toNs (benchmark::TimeUnit unit)
        {
            switch (unit)
            {
                case benchmark::kNanosecond: return 1.0;
                case benchmark::kMicrosecond: return 1e3;
                case benchmark::kMillisecond: return 1e6;
                case benchmark::kSecond: return 1e9;
            }
            return 1.0;
        }
    };

    // Escapes only quotes and backslashes, which is enough for the fixed names and units the
    // benches pass.
    std::string jsonString (const std::string& text)
    {
        std::string quoted = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    }
} // namespace

int runAndCompare (int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    // Initialize removes the flags it knows from argv. Anything left over is reported and the
    // program exits with 2.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 2;

    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    for (const auto& comparison : comparisons)
    {
        const auto ours = reporter.nsPerIteration.find (comparison.ourBenchmark);
        const auto& peer = comparison.peer;
        // A peer benchmark that did not run reads as 0 through operator[], and printComparison
        // then rejects it.
        const double peerNs = peer.benchmark.empty() ? peer.fixedNs : reporter.nsPerIteration[peer.benchmark];
        if (ours == reporter.nsPerIteration.end())
        {
            std::fprintf (stderr, "bench %s: the benchmarks to compare did not run\n", comparison.name.c_str());
            return 1;
        }
        if (const auto status = printComparison (comparison.name, ours->second, peer.description, peerNs, comparison.unit); status != 0)
            return status;
    }
    return 0;
}

int runAndCompare (int argc, char** argv, const std::string& name, const std::string& ourBenchmark, const Peer& peer,
                   const std::string& unit)
{
    return runAndCompare (argc, argv, { { name, ourBenchmark, peer, unit } });
}

// The ratio is peer over ours, so above 1 means ours is faster. For example, a 1.25e6 ns period
// against 500 ns gives 2500. Further figures are appended as extra keys in the same object.
int printComparison (const std::string& name, double oursNs, const std::string& peerDescription, double peerNs, const std::string& unit,
                     const std::vector<FurtherFigure>& further)
{
    const auto positive = [] (double value) { return value > 0.0; };
    // A zero or negative figure, usually from a benchmark that never ran, would make the ratio
    // meaningless, so nothing is printed for it.
    if (! positive (oursNs) || ! positive (peerNs)
        || ! std::all_of (further.begin(), further.end(), [&] (const FurtherFigure& f) { return positive (f.ours) && positive (f.peer); }))
    {
        std::fprintf (stderr, "bench %s: no figures to compare\n", name.c_str());
        return 1;
    }

    std::printf ("{\"name\":%s,\"ours\":%.6g,\"peer\":%s,\"peerNs\":%.6g,\"unit\":%s,\"ratio\":%.6g", jsonString (name).c_str(), oursNs,
                 jsonString (peerDescription).c_str(), peerNs, jsonString (unit).c_str(), peerNs / oursNs);
    for (const auto& f : further)
        std::printf (",%s:{\"ours\":%.6g,\"peer\":%.6g,\"unit\":%s,\"ratio\":%.6g}", jsonString (f.key).c_str(), f.ours, f.peer,
                     jsonString (f.unit).c_str(), f.peer / f.ours);
    std::printf ("}\n");
    return 0;
}

} // namespace bopwell::bench

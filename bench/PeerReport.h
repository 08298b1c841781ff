#pragma once

#include <string>
#include <vector>

namespace bopwell::bench
{

// What a benchmark is compared with: another benchmark of the same run, or a fixed budget such as
// a sensor's sample period.
struct Peer
{
    std::string description; // names what was measured beside us
    std::string benchmark;   // a benchmark of this program, or empty for a fixed budget
    double fixedNs = 0.0;    // the budget when there is no peer benchmark
};

// One figure of a benchmark program: our benchmark against its peer.
struct Comparison
{
    std::string name;
    std::string ourBenchmark;
    Peer peer;
    std::string unit;
};

// Runs the registered benchmarks, then prints one JSON line per comparison, as below, in the
// order given: the last is the headline figure.
int runAndCompare (int argc, char** argv, const std::vector<Comparison>& comparisons);

// Runs the registered benchmarks, then prints as the last line one JSON object
// {"name", "ours", "peer", "peerNs", "unit", "ratio"} with ratio = peer time / our time, so that
// above 1 means we are faster. Returns the process exit status.
int runAndCompare (int argc, char** argv, const std::string& name, const std::string& ourBenchmark, const Peer& peer,
                   const std::string& unit);

// A further figure of the same comparison, such as memory beside time: printed inside the JSON
// line as "key":{"ours", "peer", "unit", "ratio"}, its ratio peer / ours as well, so that above 1
// means we use less.
struct FurtherFigure
{
    std::string key;
    double ours = 0.0;
    double peer = 0.0;
    std::string unit;
};

// Prints that JSON line for figures a benchmark measured its own way (a real-time run rather than
// Google Benchmark's loop), with ours and the peer in nanoseconds. Returns the process exit
// status: 1, and no line, when any figure is not positive.
int printComparison (const std::string& name, double oursNs, const std::string& peerDescription, double peerNs, const std::string& unit,
                     const std::vector<FurtherFigure>& further = {});

} // namespace bopwell::bench

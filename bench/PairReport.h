#pragma once
// Side-by-side figures: benchmarks named "<Pair>_ours/<arg>" and "<Pair>_naive/<arg>" are
// matched after the run and printed as one line each, ours against naive with their ratio.
// A run's figure is its "sim_ms" counter when it has one (a simulated clock), otherwise its
// CPU time per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const auto split = pairKey(name);
            if (split.first.empty())
                continue;
            const auto sim = run.counters.find("sim_ms");
            const double ms = sim != run.counters.end() ? double(sim->second)
                                                        : run.GetAdjustedCPUTime() * 1e3 /
                                                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            (split.second ? m_pairs[split.first].naive : m_pairs[split.first].ours) = ms;
        }
    }

    void printSummary() const
    {
        std::printf("\n%-32s %14s %14s %12s\n", "pair", "ours (ms)", "naive (ms)", "naive/ours");
        for (const auto &[key, p] : m_pairs) {
            if (p.ours < 0 || p.naive < 0)
                continue;
            std::printf("%-32s %14.6g %14.6g %12.4g\n", key.c_str(), p.ours, p.naive,
                        p.ours > 0 ? p.naive / p.ours : 0.0);
        }
    }

private:
    struct Pair {
        double ours = -1;
        double naive = -1;
    };

    // ("Cutter/1000", false) for "Cutter_ours/1000"; an empty key for names of neither kind.
    static std::pair<std::string, bool> pairKey(const std::string &name)
    {
        for (const auto &[tag, naive] : {std::pair<std::string, bool>{"_ours", false}, {"_naive", true}}) {
            const auto at = name.find(tag);
            if (at == std::string::npos)
                continue;
            std::string key = name.substr(0, at) + name.substr(at + tag.size());
            if (const auto it = key.find("/iterations:"); it != std::string::npos)
                key.erase(it, key.find('/', it + 1) - it);
            return {key, naive};
        }
        return {};
    }

    std::map<std::string, Pair> m_pairs;
};

// The body of a pair program's main(), after its application object and catalog are set up.
inline int runPairs(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// Side-by-side figures: benchmarks named "<Pair>_ours/<arg>" and "<Pair>_naive/<arg>" are
// matched after the run and printed as one line each, ours against naive with their ratio.
// A run's figure is its CPU time per iteration, except where it sets the counter
// "extrapolated_ms": then it timed a sample only (the counter "sample_pct" says how much) and
// that counter is the whole, marked so in the line. Runs with the counter "model_ms" are
// figures of a model, not measured, and are listed apart.
#include "BenchRun.h"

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
            if (const auto model = run.counters.find("model_ms"); model != run.counters.end()) {
                m_models[withoutOptions(name)] = double(model->second);
                continue;
            }
            const auto split = pairKey(name);
            if (split.first.empty())
                continue;
            Figure f;
            f.ms = run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (const auto ex = run.counters.find("extrapolated_ms"); ex != run.counters.end()) {
                f.ms = double(ex->second);
                const auto pct = run.counters.find("sample_pct");
                f.samplePct = pct != run.counters.end() ? double(pct->second) : 0;
            }
            (split.second ? m_pairs[split.first].naive : m_pairs[split.first].ours) = f;
        }
    }

    void printSummary() const
    {
        std::printf("\n%-32s %14s %14s %12s  (CPU time per run)\n", "pair", "ours (ms)", "naive (ms)",
                    "naive/ours");
        for (const auto &[key, p] : m_pairs) {
            if (p.ours.ms < 0 || p.naive.ms < 0)
                continue;
            std::printf("%-32s %14.6g %14.6g %12.4g", key.c_str(), p.ours.ms, p.naive.ms,
                        p.ours.ms > 0 ? p.naive.ms / p.ours.ms : 0.0);
            for (const auto &[side, f] : {std::pair<const char *, Figure>{"ours", p.ours}, {"naive", p.naive}})
                if (f.samplePct >= 0)
                    std::printf("  %s extrapolated from a timed sample of %.3g %%", side, f.samplePct);
            std::printf("\n");
        }
        if (m_models.empty())
            return;
        std::printf("\n%-32s %14s  (a model: counted, not measured)\n", "model", "ms");
        for (const auto &[name, ms] : m_models)
            std::printf("%-32s %14.6g\n", name.c_str(), ms);
    }

private:
    struct Figure {
        double ms = -1;
        double samplePct = -1; // >= 0: extrapolated
    };
    struct Pair {
        Figure ours;
        Figure naive;
    };

    // ("Cutter/1000", false) for "Cutter_ours/1000"; an empty key for names of neither kind.
    static std::pair<std::string, bool> pairKey(const std::string &name)
    {
        for (const auto &[tag, naive] : {std::pair<std::string, bool>{"_ours", false}, {"_naive", true}}) {
            const auto at = name.find(tag);
            if (at == std::string::npos)
                continue;
            return {withoutOptions(name.substr(0, at) + name.substr(at + tag.size())), naive};
        }
        return {};
    }

    // "Cutter/1000" for "Cutter/1000/iterations:3/process_time".
    static std::string withoutOptions(std::string name)
    {
        for (const char *option : {"/iterations:", "/process_time", "/real_time"})
            if (const auto it = name.find(option); it != std::string::npos)
                name.erase(it, name.find('/', it + 1) - it);
        return name;
    }

    std::map<std::string, Pair> m_pairs;
    std::map<std::string, double> m_models;
};

// The body of a pair program's main(), after its application object and catalog are set up.
inline int runPairs(int argc, char **argv)
{
    PairReporter reporter;
    if (const int rc = runBenchmarks(argc, argv, &reporter))
        return rc;
    reporter.printSummary();
    return 0;
}

#pragma once
// The main of a benchmark that prints figures of its own after the usual
// table (ratios against a baseline run): one real time per benchmark, the
// median over repetitions or else the single run, keyed "name" or
// "name/args", goes to `summary` once all have run. The benchmarks run in a
// Qt application with the emulator's log off.

#include "simlog.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using BenchTimes = std::map<std::string, double>;

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::function<void(BenchTimes &)> summary) : m_summary(std::move(summary)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                const std::string &args = run.run_name.args;
                m_times[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        m_summary(m_times);
    }

private:
    std::function<void(BenchTimes &)> m_summary;
    BenchTimes m_times;
};

inline int runWithSummary(int argc, char **argv, std::function<void(BenchTimes &)> summary)
{
    QCoreApplication app(argc, argv);
    Sim::setLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

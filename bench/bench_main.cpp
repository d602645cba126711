#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::function<void(const BenchMedians&)>>& summaries()
{
    static std::vector<std::function<void(const BenchMedians&)>> all;
    return all;
}

// The console output, keeping each benchmark's median for the summaries.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    MedianKeeper()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name]
                    = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(reports);
    }

    BenchMedians medians;
};

} // namespace

void printAgainstBound(const BenchMedians& medians, const std::string& name, const std::string& what,
                       double boundSeconds)
{
    const auto median = medians.find(name);
    if (median == medians.end())
        return;
    std::printf("%s in %.1f ms: %s %g s\n", what.c_str(), median->second * 1e3,
                median->second < boundSeconds ? "under" : "NOT under", boundSeconds);
}

bool addBenchSummary(std::function<void(const BenchMedians&)> summary)
{
    summaries().push_back(std::move(summary));
    return true;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Another output format (JSON, CSV) stays as the library writes it, without the summaries.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        console = console && (!arg.startsWith("--benchmark_format=") || arg == "--benchmark_format=console");
    }
    // Benchmarks compared with each other take turns, repetition by
    // repetition, so that a change in the machine's load weighs on both; a
    // flag given on the command line still decides.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!summaries().empty())
        args.insert(args.begin() + 1, interleave);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (summaries().empty() || !console) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        MedianKeeper reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const auto& summary : summaries())
            summary(reporter.medians);
    }
    benchmark::Shutdown();
    return 0;
}

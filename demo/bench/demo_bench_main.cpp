// Runs the demonstration's benchmarks as bench/ runs the library's:
// interleaved in random order over several repetitions, then the start-up
// and the showcase frame from the medians. Arguments given on the command
// line override the defaults.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved runs stay plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A single repetition has no aggregates: its one run stands in.
            if (!median && (run.run_type != Run::RT_Iteration || run.repetitions > 1)) continue;
            medianNs_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }

    void PrintSummary() const {
        std::printf("\n");
        if (Ns("startup/first_frame") > 0.0)
            std::printf("start-up to first frame: %.1f ms on our GL, %.1f ms on SDL's renderer\n",
                        Ns("startup/first_frame") / 1e6, Ns("startup/first_frame_sdl") / 1e6);
        if (Ns("frame/showcase_engine_calls") > 0.0)
            std::printf("showcase: 21 engine calls %.1f us; frame with fill %.2f ms (fill %.2f ms, "
                        "readback %.2f ms); capture picture %.2f ms (PNG encoding %.2f ms)\n",
                        Ns("frame/showcase_engine_calls") / 1e3, Ns("frame/showcase_with_fill") / 1e6,
                        Ns("frame/showcase_fill_only") / 1e6, Ns("frame/read_pixels") / 1e6,
                        Ns("frame/capture_picture") / 1e6, Ns("frame/encode_png") / 1e6);
    }

private:
    double Ns(const std::string& name) const {
        const auto it = medianNs_.find(name);
        return it == medianNs_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> medianNs_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char minTime[] = "--benchmark_min_time=0.1";
    args.insert(args.end(), {interleave, repetitions, aggregates, minTime});
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}

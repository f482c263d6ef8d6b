// The demonstration's steady frame (RenderFrame), counted rather than timed:
// after a warm-up, the draw calls a frame makes and the fresh pages (minor
// page faults of the process) taken while it is drawn, from the clear to the
// last command handed to the driver; the flip after it, where the GL driver
// works, is counted apart. Heap allocations of the same frames are held at
// zero by the demonstration's tests (perf_allocation_tests).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <ctime>

#include "demo_bench.h"
#include "frame.h"

namespace {

constexpr int kWarmUp = 10;

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// CPU time of the whole process, the GL driver's threads included.
double ProcessCpuSeconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_SteadyShowcase(benchmark::State& state) {
    Screen& screen = BenchScreen();
    ResetFontStyles();
    float t = 1.0f;
    for (int frame = 0; frame < kWarmUp; ++frame) {
        RenderFrame(screen, t);
        t += 1.0f;
        screen.Flip();
    }
    long drawingFaults = 0, flipFaults = 0;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        const long before = MinorFaults();
        RenderFrame(screen, t);
        t += 1.0f;
        const long drawn = MinorFaults();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        calls = screen.Stats().frameGeometryCalls;
        screen.Flip();
        drawingFaults += drawn - before;
        flipFaults += MinorFaults() - drawn;
    }
    const auto perFrame = [&](long count) {
        return benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
    };
    state.counters["fresh_pages"] = perFrame(drawingFaults);
    state.counters["flip_fresh_pages"] = perFrame(flipFaults);
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls));
    state.counters["quads"] = benchmark::Counter(static_cast<double>(screen.Stats().frameQuads));
    ResetFontStyles();
}

BENCHMARK(BM_SteadyShowcase)->Name("steady/showcase")->UseManualTime()->Iterations(50)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

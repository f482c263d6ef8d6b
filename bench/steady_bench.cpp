// Steady frames, counted rather than timed: after a warm-up, the draw calls
// a frame makes and the fresh pages (minor page faults of the process) taken
// while it is drawn, from the clear to the last command handed to the
// driver; the flip after it, where the GL driver works, is counted apart.
//   steady/straight_100000 - 100,000 straight glyphs of the drawing benchmark's lines.
// The demonstration's steady frame (steady/showcase) is measured beside its
// frame, in demo/bench.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

#include "bench_screen.h"
#include "process_clock.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;
constexpr int kWarmUp = 10;

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_SteadyStraight(benchmark::State& state) {
    Screen& screen = BenchScreen();
    ResetFontStyles();
    const auto draw = [&] {
        screen.Clear(0xFFFFFF);
        screen.BeginSprite3D();
        for (std::int32_t line = 0; line < 100000 / kLineGlyphs; ++line)
            DrawSpriteFontText(1, 0, kOffscreenY, kLine, 255.0f, 1.0f);
        screen.EndSprite3D();
    };
    for (int frame = 0; frame < kWarmUp; ++frame) {
        draw();
        screen.Flip();
    }
    long drawingFaults = 0, flipFaults = 0;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        const long before = MinorFaults();
        draw();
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

BENCHMARK(BM_SteadyStraight)->Name("steady/straight_100000")->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

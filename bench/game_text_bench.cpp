// Markup's cost per glyph: the same 40-glyph UTF-8 line drawn batched,
//   game/plain/N  - DrawSpriteFontTextUtf8 with the font's styles;
//   game/markup/N - DrawSpriteFontTextStyledUtf8 with markup on, one word of
//                   the line in a colour tag (the tags draw nothing).
// CPU time of the process, per glyph, as the drawing benchmark counts it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_screen.h"
#include "process_clock.h"

namespace {

constexpr char kPlain[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr char kMarked[] = "Standard [color=#FF8040]Style[/color] einer Quillon Bogen-Style";
constexpr std::int32_t kLineGlyphs = sizeof kPlain - 1;
constexpr std::int32_t kOffscreenY = -5000;

void BM_GameText(benchmark::State& state, bool markup) {
    Screen& screen = BenchScreen();
    ResetFontStyles();
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    TextStyle style;
    style.markup = true;
    std::uint64_t glyphs = 0;
    for (auto _ : state) {
        const std::uint64_t quadsBefore = screen.Stats().quads;
        const double start = ProcessCpuSeconds();
        screen.BeginSprite3D();
        for (std::int32_t line = 0; line < lines; ++line) {
            if (markup) {
                DrawSpriteFontTextStyledUtf8(1, 0, kOffscreenY, kMarked, style);
            } else {
                DrawSpriteFontTextUtf8(1, 0, kOffscreenY, kPlain, 255.0f, 1.0f);
            }
        }
        screen.EndSprite3D();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
        glyphs = screen.Stats().quads - quadsBefore;
    }
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs));
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(glyphs),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

[[maybe_unused]] const int registered = [] {
    for (const bool markup : {false, true})
        for (const std::int64_t glyphs : {160, 10000, 100000}) {
            const std::string name = std::string("game/") + (markup ? "markup/" : "plain/") + std::to_string(glyphs);
            benchmark::RegisterBenchmark(name.c_str(), BM_GameText, markup)
                ->Arg(glyphs)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    return 0;
}();

}  // namespace

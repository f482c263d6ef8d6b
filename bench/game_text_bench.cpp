// Markup's cost per glyph: the same 40-glyph UTF-8 line drawn batched,
//   game/plain/N  - DrawSpriteFontTextUtf8 with the font's styles;
//   game/markup/N - DrawSpriteFontTextStyledUtf8 with markup on, one word of
//                   the line in a colour tag (the tags draw nothing);
//   game/styled/N - the same call on the plain line: a style per call and
//                   markup read, no tags.
// CPU time of the process, per glyph, as the drawing benchmark counts it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "bench_screen.h"
#include "process_clock.h"

namespace {

constexpr char kPlain[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr char kMarked[] = "Standard [color=#FF8040]Style[/color] einer Quillon Bogen-Style";
constexpr std::int32_t kLineGlyphs = sizeof kPlain - 1;
constexpr std::int32_t kOffscreenY = -5000;

enum class Way { Plain, Markup, Styled };

void BM_GameText(benchmark::State& state, Way way) {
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
            if (way != Way::Plain) {
                DrawSpriteText({.font = 1, .text = way == Way::Markup ? kMarked : kPlain, .style = &style, .x = 0,
                                .y = kOffscreenY});
            } else {
                DrawSpriteText({.font = 1, .text = kPlain, .size = 1.0f, .transparency = 255.0f, .x = 0,
                                .y = kOffscreenY});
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
    const std::pair<const char*, Way> ways[] = {{"plain", Way::Plain}, {"markup", Way::Markup}, {"styled", Way::Styled}};
    for (const auto& [wayName, way] : ways)
        for (const std::int64_t glyphs : {160, 10000, 100000}) {
            const std::string name = std::string("game/") + wayName + "/" + std::to_string(glyphs);
            benchmark::RegisterBenchmark(name.c_str(), BM_GameText, way)
                ->Arg(glyphs)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    return 0;
}();

}  // namespace

// The two text queries a program asks without drawing, per glyph of the
// same 40-glyph lines and glyph counts as the drawing benchmark:
//   text/quads/N - SpriteFontTextQuads of every line into a frame's buffer
//                  (each line into its own slots, as a renderer would keep them);
//   text/width/N - SpriteFontTextWidth of every line;
//   text/width_one_line/N - SpriteFontTextWidth of one line of N glyphs (the
//                  lines above joined): what a short line's set-up costs shows
//                  as the difference per glyph.
// Straight text at size 1. Their peers are imgui/add_text and
// imgui/calc_text_size (imgui_baseline.cpp). CPU time of the process, as the
// drawing benchmark's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "process_clock.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;

enum class Query { Quads, Width, WidthOneLine };

void BM_TextQuery(benchmark::State& state, Query query) {
    BenchScreen();
    ResetFontStyles();
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    std::vector<GlyphQuad> quads(static_cast<std::size_t>(lines) * kLineGlyphs);
    std::uint64_t reported = 0;
    std::string joined;
    for (std::int32_t line = 0; line < lines; ++line) joined += kLine;
    for (auto _ : state) {
        reported = 0;
        const double start = ProcessCpuSeconds();
        if (query == Query::Quads) {
            GlyphQuad* out = quads.data();
            for (std::int32_t line = 0; line < lines; ++line, out += kLineGlyphs)
                reported += GetSpriteTextQuads({.font = 1, .text = kLine, .encoding = TextEncodingBytes,
                                                .size = 1.0f, .x = 0, .y = kOffscreenY}, out, kLineGlyphs);
            benchmark::DoNotOptimize(quads.data());
            benchmark::ClobberMemory();
        } else if (query == Query::WidthOneLine) {
            std::int32_t width = SpriteFontTextWidth(1, joined.c_str(), 1.0f);
            benchmark::DoNotOptimize(width);
        } else {
            std::int64_t sum = 0;
            for (std::int32_t line = 0; line < lines; ++line) {
                std::int32_t width = SpriteFontTextWidth(1, kLine, 1.0f);
                benchmark::DoNotOptimize(width);
                sum += width;
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    // Per glyph of the text, as the peer is counted; quads tells how many
    // of them showed.
    const double glyphs = static_cast<double>(lines) * kLineGlyphs;
    if (query == Query::Quads) state.counters["quads"] = benchmark::Counter(static_cast<double>(reported));
    state.counters["glyphs"] = benchmark::Counter(glyphs);
    state.counters["per_glyph"] = benchmark::Counter(
        glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[maybe_unused]] const int registered = [] {
    const std::pair<const char*, Query> queries[] = {{"quads", Query::Quads}, {"width", Query::Width}, {"width_one_line", Query::WidthOneLine}};
    for (const auto& [name, query] : queries)
        for (const std::int64_t glyphs : {160, 10000, 100000}) {
            const std::string full = std::string("text/") + name + "/" + std::to_string(glyphs);
            benchmark::RegisterBenchmark(full.c_str(), BM_TextQuery, query)
                ->Arg(glyphs)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    return 0;
}();

}  // namespace

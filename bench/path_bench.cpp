// Text along paths and the glyph-quads query: ns per glyph, beside the
// arced and straight drawing they are compared with (draw/*/batched).
//
// As there, every text lies far above the screen, so the GL driver fills
// nothing, and only the work up to the batch's hand-over to SDL is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_screen.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
// sizeof counts the terminating null, so subtracting one leaves the 40 visible glyphs.
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr float kAbove = -5000.0f;

enum class Kind { Circle, Polyline, Bezier, QuadsStraight, QuadsArced };

// A wave of cubic curves and a zig-zag of segments, each about 2000 pixels
// long (the 40 glyphs take about 800), and a circle of radius 300.
struct Paths {
    TextPathPoint wave[13];
    TextPathPoint zigzag[21];
    Paths() {
        for (int i = 0; i < 13; ++i) {
            // The 13 control points sit 100 pixels apart in x, from 0 to 1200.
            const float x = 100.0f * static_cast<float>(i);
            // y cycles through three heights around kAbove: i = 4 gives phase 1, so y = kAbove -
            // 120.
            const int phase = i % 3;
            wave[i] = {x, kAbove + (phase == 0 ? 0.0f : (phase == 1 ? -120.0f : 120.0f))};
        }
        // The 21 points sit 90 pixels apart, and odd points are shifted 40 pixels from kAbove.
        for (int i = 0; i < 21; ++i)
            zigzag[i] = {90.0f * static_cast<float>(i), kAbove + ((i % 2) != 0 ? 40.0f : 0.0f)};
    }
};

void BM_Path(benchmark::State& state, Kind kind) {
    Screen& screen = BenchScreen();
    ResetFontStyles();
    // Styles are reset just before, so only the arced query carries the arc style, and the other
    // kinds draw with the defaults.
    if (kind == Kind::QuadsArced) SetSpriteFontStyle(1, StyleArc, 15.0f);
    // Integer division drops any remainder: 160 gives 4 lines, 10000 gives 250, and 100000 gives
    // 2500.
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    const Paths paths;
    // Circle and Polyline get their own paths, and every other kind gets the Bezier wave.
    const TextPath path = kind == Kind::Circle     ? TextPath::Circle(400.0f, kAbove, 300.0f, -90.0f)
                          : kind == Kind::Polyline ? TextPath::Polyline(paths.zigzag, 21)
                                                   : TextPath::Bezier(paths.wave, 13);
    // Room for one line's quads, which each query call overwrites.
    std::vector<GlyphQuad> quads(kLineGlyphs);
    std::uint64_t glyphs = 0;
    const bool query = kind == Kind::QuadsStraight || kind == Kind::QuadsArced;
    for (auto _ : state) {
        // The quad count before drawing; its difference after Flip gives the glyphs that were
        // drawn.
        const std::uint64_t quadsBefore = screen.Stats().quads;
        std::uint64_t reported = 0;
        const auto start = BenchClock::now();
        screen.BeginSprite3D();
        for (std::int32_t line = 0; line < lines; ++line) {
            if (query) {
                reported += GetSpriteTextQuads({.font = 1, .text = kLine, .encoding = TextEncodingBytes,
                                                .size = 1.0f, .x = 0, .y = static_cast<std::int32_t>(kAbove)},
                                                quads.data(), quads.size());
                // Keeps the query's output from being optimised away.
                benchmark::DoNotOptimize(quads.data());
            } else {
                DrawSpriteText({.font = 1, .text = kLine, .encoding = TextEncodingBytes,
                                .layout = {.kind = TextLayoutPath, .path = path, .pathOffset = 0.0f,
                                .pathAlign = TextAlignLeft}, .size = 1.0f, .transparency = 255.0f});
            }
        }
        screen.EndSprite3D();
        // The clock stops before Flip, so the flip is not part of the timed span.
        state.SetIterationTime(SecondsSince(start));
        screen.Flip();
        // Only the last iteration's count is kept for the counters.
        glyphs = query ? reported : screen.Stats().quads - quadsBefore;
    }
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs));
    // The counter is multiplied by the iterations, divided by the time and then inverted, which
    // gives time per glyph.
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(glyphs),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    // Clears the arc style so benchmarks that run later start from the defaults.
    ResetFontStyles();
}

// Runs during static initialisation, so every row is registered before the benchmark library's
// main runs.
[[maybe_unused]] const int registered = [] {
    const std::pair<const char*, Kind> kinds[] = {{"circle", Kind::Circle},
                                                  {"polyline", Kind::Polyline},
                                                  {"bezier", Kind::Bezier},
                                                  {"quads_straight", Kind::QuadsStraight},
                                                  {"quads_arced", Kind::QuadsArced}};
    for (const auto& [name, kind] : kinds)
        for (const std::int64_t glyphs : {160, 10000, 100000}) {
            // Five kinds with three sizes give 15 rows, such as "paths/circle/160".
            const std::string full = std::string("paths/") + name + "/" + std::to_string(glyphs);
            // With manual time, the span passed to SetIterationTime is what gets reported.
            benchmark::RegisterBenchmark(full.c_str(), BM_Path, kind)
                ->Arg(glyphs)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    return 0;
}();

}  // namespace

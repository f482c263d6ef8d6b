// Faces at run time against the packed font the maker bakes from the same
// face at the same pixel size (DejaVu Sans, 20 px), on the offscreen screen:
//   face/steady/{baked,face}/N: CPU time per glyph of drawing N glyphs (40-
//     glyph lines, far above the screen) in a frame whose glyphs are all on
//     pages already; uploaded_bytes counts what the face font sent (0);
//   face/first_draw/N: per glyph of a frame that rasterises and uploads its
//     N distinct glyphs (a font loaded anew each iteration, its load untimed);
//   face/measure: per glyph of measuring a line (metrics only).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spritefont/sprite_font_face.h>

#include "bench_screen.h"
#include "process_clock.h"
#include "truetype.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;
constexpr std::int32_t kPixelSize = 20;

struct Fonts {
    FontId baked = 0, face = 0;
};

const Fonts& TheFonts() {
    static const Fonts fonts = [] {
        BenchScreen();
        Fonts f;
        std::ifstream in(DEJAVU_SANS_FILE, std::ios::binary);
        const std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(in), {});
        font_maker::Style style;
        style.pixelSize = kPixelSize;
        std::vector<std::uint8_t> block;
        std::vector<std::string> notes;
        if (font_maker::MakeFaceBlock(file, style, CodePageWindows1252, true, {}, font_maker::Packing::Tight, &block,
                                      &notes)
                .ok())
            f.baked = LoadSpriteFont(AutoId, block.data(), block.size());
        f.face = LoadSpriteFontFace(AutoId, DEJAVU_SANS_FILE, FaceOptions{.pixelSize = kPixelSize});
        return f;
    }();
    return fonts;
}

void Steady(benchmark::State& state, bool face) {
    Screen& screen = BenchScreen();
    const Fonts& fonts = TheFonts();
    const FontId font = face ? fonts.face : fonts.baked;
    if (font == 0) {
        state.SkipWithError("the fonts did not load");
        return;
    }
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    const auto frame = [&] {
        screen.BeginSprite3D();
        for (std::int32_t line = 0; line < lines; ++line)
            DrawSpriteText({.font = font, .text = kLine, .size = 1.0f, .transparency = 255.0f, .x = 0,
                            .y = kOffscreenY});
        screen.EndSprite3D();
    };
    frame();  // untimed: the glyphs reach the pages, the batch its size
    screen.Flip();
    const std::uint64_t uploaded = GetSpriteFontFaceStats(font).bytesUploaded;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        frame();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
    }
    state.counters["uploaded_bytes"] = benchmark::Counter(static_cast<double>(GetSpriteFontFaceStats(font).bytesUploaded - uploaded));
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(state.iterations()) * lines * kLineGlyphs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FirstDraw(benchmark::State& state) {
    Screen& screen = BenchScreen();
    TheFonts();
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) text += static_cast<char>('!' + i % 94);
    std::uint64_t rasterised = 0;
    for (auto _ : state) {
        const FontId font = LoadSpriteFontFace(AutoId, DEJAVU_SANS_FILE, FaceOptions{.pixelSize = kPixelSize});
        const double start = ProcessCpuSeconds();
        screen.BeginSprite3D();
        DrawSpriteText({.font = font, .text = text.c_str(), .size = 1.0f, .transparency = 255.0f, .x = 0,
                        .y = kOffscreenY});
        screen.EndSprite3D();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
        rasterised += GetSpriteFontFaceStats(font).rasterised;
        UnloadSpriteFont(font);
    }
    state.counters["rasterised_per_frame"] =
        benchmark::Counter(static_cast<double>(rasterised) / static_cast<double>(state.iterations()));
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Measure(benchmark::State& state) {
    const FontId font = TheFonts().face;
    std::int64_t width = 0;
    for (auto _ : state) width += MeasureSpriteText({.font = font, .text = kLine, .size = 1.0f}).width;
    benchmark::DoNotOptimize(width);
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLineGlyphs,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    for (bool face : {false, true})
        benchmark::RegisterBenchmark(face ? "face/steady/face" : "face/steady/baked",
                                     [face](benchmark::State& s) { Steady(s, face); })
            ->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("face/first_draw", FirstDraw)->Arg(94)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("face/measure", Measure)->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetSpritePlatform(nullptr);
    return 0;
}

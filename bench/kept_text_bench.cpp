// Kept texts: laid out once by CreateSpriteText, used every frame.
//   kept/wrapped/12     - a UTF-8 Latin paragraph (latin_text.h) kept as a
//                         block wrapped to 12 lines, left aligned, drawn
//                         with DrawSpriteText once per iteration; its peer is
//                         imgui/add_text_wrapped/12, ImGui's AddText of the
//                         same paragraph wrapped to 12 lines at its own width
//                         (imgui_baseline.cpp). Per character of the text on
//                         both sides, so that neither side's count of drawn
//                         quads (spaces, the spaces a wrap drops) tilts it.
//   kept/hit_test/2000  - SpriteTextHitTest on a kept block of 2,000
//                         characters wrapped at 600 pixels (a dialogue box's
//                         width), the clicks spread over the block and a
//                         margin around it; counter per_hit is the time of
//                         one hit test.
// Drawing is timed up to the hand-over to the driver, far above the screen,
// in CPU time of the process, as draw/straight/batched is; the counter
// layouts is how often the kept text was laid out (1: only at creation).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "latin_text.h"
#include "process_clock.h"

namespace {

constexpr std::int32_t kOffscreenY = -5000;
constexpr std::int32_t kWrappedLines = 12;
constexpr std::size_t kHitCharacters = 2000;
constexpr std::int32_t kHitWrapWidth = 600;
constexpr std::size_t kClicks = 256;  // timed together: one clock read would outweigh one hit test

// The narrowest wrap width at which the text takes lines lines, or 0 when
// no width gives exactly that many.
std::int32_t WrapWidthFor(FontId font, const char* text, std::int32_t lines) {
    TextBlock block;
    const std::int32_t whole = MeasureSpriteText({.font = font, .text = text, .layout = {.kind = TextLayoutBlock,
                                                  .block = block}, .size = 1.0f}).width;
    std::int32_t low = 1, high = whole;  // lines at high: 1; search the first width with at most lines
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        block.wrapWidth = mid;
        if (MeasureSpriteText({.font = font, .text = text, .layout = {.kind = TextLayoutBlock, .block = block},
                               .size = 1.0f}).lines <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    block.wrapWidth = low;
    return MeasureSpriteText({.font = font, .text = text, .layout = {.kind = TextLayoutBlock, .block = block},
                              .size = 1.0f}).lines == lines ? low : 0;
}

SpriteTextLayout BlockLayout(std::int32_t wrapWidth) {
    SpriteTextLayout layout;
    layout.kind = TextLayoutBlock;
    layout.block.wrapWidth = wrapWidth;
    return layout;
}

void BM_KeptWrapped(benchmark::State& state) {
    Screen& screen = BenchScreen();
    ResetFontStyles();
    const auto lines = static_cast<std::int32_t>(state.range(0));
    const std::int32_t width = WrapWidthFor(1, kLatinParagraph, lines);
    if (width == 0) {
        state.SkipWithError("no wrap width breaks the paragraph into the lines asked for");
        return;
    }
    const SpriteTextHandle text = CreateSpriteText(1, kLatinParagraph, BlockLayout(width));
    const TextStyle style{};
    if (text == 0 || MeasureSpriteText({.style = &style, .kept = text}).lines != lines) {
        state.SkipWithError("the kept block does not have the lines asked for");
        DestroySpriteText(text);
        return;
    }
    std::uint64_t quads = 0;
    for (auto _ : state) {
        const std::uint64_t quadsBefore = screen.Stats().quads;
        const double start = ProcessCpuSeconds();
        screen.BeginSprite3D();
        DrawSpriteText({.style = &style, .x = 0, .y = kOffscreenY, .kept = text});
        screen.EndSprite3D();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
        quads = screen.Stats().quads - quadsBefore;
    }
    const double characters = static_cast<double>(Utf8Characters(kLatinParagraph));
    state.counters["wrap_width"] = benchmark::Counter(static_cast<double>(width));
    state.counters["quads"] = benchmark::Counter(static_cast<double>(quads));
    state.counters["layouts"] = benchmark::Counter(static_cast<double>(GetSpriteTextLayoutCount(text)));
    state.counters["glyphs"] = benchmark::Counter(characters);
    state.counters["per_glyph"] = benchmark::Counter(
        characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroySpriteText(text);
}

void BM_KeptHitTest(benchmark::State& state) {
    BenchScreen();
    ResetFontStyles();
    const std::string utf8 = LatinText(static_cast<std::size_t>(state.range(0)));
    const SpriteTextHandle text = CreateSpriteText(1, utf8.c_str(), BlockLayout(kHitWrapWidth));
    const TextStyle style{};
    const TextExtent extent = MeasureSpriteText({.style = &style, .kept = text});
    if (text == 0 || extent.lines < 2) {
        state.SkipWithError("the kept block was not made");
        DestroySpriteText(text);
        return;
    }
    // Clicks from a fixed sequence over the block and 20 pixels around it,
    // so that runs compare: inside lines, between them, beside them.
    std::vector<float> px(kClicks), py(kClicks);
    std::uint32_t seed = 12345u;
    const auto next = [&seed](float span) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * span;
    };
    for (std::size_t i = 0; i < kClicks; ++i) {
        px[i] = next(static_cast<float>(extent.width) + 40.0f) - 20.0f;
        py[i] = next(static_cast<float>(extent.height) + 40.0f) - 20.0f;
    }
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        for (std::size_t i = 0; i < kClicks; ++i) sum += HitTestSpriteText({.style = &style, .x = 0, .y = 0,
                                                                            .kept = text}, px[i], py[i]);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(extent.lines));
    state.counters["characters"] = benchmark::Counter(static_cast<double>(Utf8Characters(utf8.c_str())));
    state.counters["layouts"] = benchmark::Counter(static_cast<double>(GetSpriteTextLayoutCount(text)));
    state.counters["per_hit"] = benchmark::Counter(
        static_cast<double>(kClicks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroySpriteText(text);
}

[[maybe_unused]] const int registered = [] {
    benchmark::RegisterBenchmark(("kept/wrapped/" + std::to_string(kWrappedLines)).c_str(), BM_KeptWrapped)
        ->Arg(kWrappedLines)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("kept/hit_test/" + std::to_string(kHitCharacters)).c_str(), BM_KeptHitTest)
        ->Arg(static_cast<std::int64_t>(kHitCharacters))
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return 0;
}();

}  // namespace

// Costs that must grow no faster than the text, shown by doubling it:
//   doubling/marks_draw/<n>    - "e" under n combining acutes (U+0301),
//                                drawn in a style (game text: the reveal
//                                reads each glyph's grapheme cluster)
//   doubling/marks_measure/<n> - the same text measured
//   doubling/kept_latin/<MB>   - n MB of Latin (latin_text.h, repeated) set
//                                as a kept text's string and laid out again
//                                (SetSpriteTextString, MeasureSpriteText);
//                                counter glyphs is what it keeps
// n 1,000 to 8,000; 1 to 8 MB. On a platform that takes the quads and draws
// nothing, so that only the engine's cost is timed; CPU time of the process.
// bench/targets.py prints each step's ratio against 2.2.
#include "doubling.h"

#include <string>
#include <vector>

#include <spritefont/sprite_font.h>

#include "latin_text.h"
#include "packed_font_builder.h"
#include "process_clock.h"

void RegisterDoubling(const char* family, std::initializer_list<std::int64_t> sizes, DoublingRow row) {
    for (const std::int64_t size : sizes) {
        const std::string name = std::string("doubling/") + family + "/" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(), row)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

namespace {

using test_support::CellGlyphAt;

// Takes every quad into one reused room and shows nothing.
class NullPlatform final : public SpritePlatform {
public:
    SpriteHandle CreateSprite(std::int32_t, const void*, std::size_t, std::int32_t) override { return next_++; }
    SpriteHandle CreateSprite3D(std::int32_t, SpriteHandle) override { return next_++; }
    bool Sprite3DTextureSize(SpriteHandle, std::int32_t* width, std::int32_t* height) override {
        *width = *height = 1024;
        return true;
    }
    void SetSprite3DTexCoords(SpriteHandle, const float*) override {}
    void ZoomSprite3D(SpriteHandle, std::int32_t, std::int32_t) override {}
    void RotateSprite3D(SpriteHandle, float, std::int32_t) override {}
    void DisplaySprite3D(SpriteHandle, std::int32_t, std::int32_t, std::int32_t) override {}
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle, std::size_t, std::int32_t) override {
        Sprite3DQuadRoom room;
        room.vertices = room_.data();
        room.quads = room_.size() / Sprite3DQuadVertices;
        return room;
    }

private:
    SpriteHandle next_ = 1;
    std::vector<Sprite3DVertex> room_ = std::vector<Sprite3DVertex>(Sprite3DQuadVertices * 4096);
};

// The platform installed for a row, and the previous one back after it.
class Installed {
public:
    Installed() : previous_(GetSpritePlatform()) { SetSpritePlatform(&Platform()); }
    ~Installed() { SetSpritePlatform(previous_); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    static NullPlatform& Platform() {
        static NullPlatform platform;
        return platform;
    }

private:
    SpritePlatform* previous_;
};

// Printable ASCII, Latin-1 and the combining acute (no advance), by code point.
FontId TheFont() {
    static const FontId font = [] {
        InitSpriteFonts();
        const Installed installed;
        std::vector<test_support::CodePointRecord> glyphs;
        for (char32_t c = 0x20; c < 0x100; ++c)
            if (c < 0x7F || c >= 0xA0) glyphs.push_back(CellGlyphAt(c));
        glyphs.push_back(CellGlyphAt(0x301, 0, 0));
        const std::vector<unsigned char> block = test_support::PackedFontBuilder().Glyphs(glyphs).Build();
        return LoadSpriteFont(AutoId, block.data(), block.size());
    }();
    return font;
}

std::string Marks(std::int64_t count) {
    std::string text = "e";
    for (std::int64_t i = 0; i < count; ++i) text += "\xCC\x81";
    return text;
}

void BM_MarksDraw(benchmark::State& state) {
    const Installed installed;
    if (TheFont() == 0) {
        state.SkipWithError("the font did not load");
        return;
    }
    const std::string text = Marks(state.range(0));
    TextStyle style;
    style.markup = true;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        DrawSpriteText({.font = TheFont(), .text = text.c_str(), .style = &style, .x = 0, .y = 0});
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
}

void BM_MarksMeasure(benchmark::State& state) {
    const Installed installed;
    if (TheFont() == 0) {
        state.SkipWithError("the font did not load");
        return;
    }
    TextCall call;
    call.font = TheFont();
    const std::string text = Marks(state.range(0));
    call.text = text.c_str();
    TextStyle style;
    style.markup = true;
    call.style = &style;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        benchmark::DoNotOptimize(MeasureSpriteText(call));
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
}

void BM_KeptLatin(benchmark::State& state) {
    const Installed installed;
    if (TheFont() == 0) {
        state.SkipWithError("the font did not load");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1000000;
    std::string text;
    text.reserve(bytes + sizeof kLatinParagraph);
    while (text.size() < bytes) text += kLatinParagraph;
    const SpriteTextHandle kept = CreateSpriteText(TheFont(), "", SpriteTextLayout{});
    const TextStyle style;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        SetSpriteTextString(kept, text.c_str());
        benchmark::DoNotOptimize(MeasureSpriteText({.style = &style, .kept = kept}));
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["glyphs"] = static_cast<double>(GetSpriteTextCaretStops({.style = &style, .x = 0, .y = 0,
                                                                            .kept = kept}, nullptr, 0) - 1);
    DestroySpriteText(kept);
}

[[maybe_unused]] const int registered = [] {
    RegisterDoubling("marks_draw", {1000, 2000, 4000, 8000}, BM_MarksDraw);
    RegisterDoubling("marks_measure", {1000, 2000, 4000, 8000}, BM_MarksMeasure);
    RegisterDoubling("kept_latin", {1, 2, 4, 8}, BM_KeptLatin);
    return 0;
}();

}  // namespace

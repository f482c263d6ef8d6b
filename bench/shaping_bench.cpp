// Shaping a paragraph, ns per character, side by side in one run:
//   shaping/engine/L    - MeasureSpriteText of a 2,000-character paragraph as
//                         a block wrapped at 600 pixels, through the HarfBuzz
//                         shaper: bidi, itemisation, shaping, line breaking.
//                         Every call takes another paragraph (the same words
//                         in another order, more of them than the cache of
//                         shaped texts holds), so none is found whole; where
//                         the font goes by word, its words are found in the
//                         cache of words (wordHits);
//   shaping/harfbuzz/L  - hb_shape of the same paragraphs as one run, one
//                         buffer and one font kept from call to call;
//   shaping/raqm/L      - libraqm: a new raqm object per paragraph, bidi and
//                         shaping (raqm_layout), its glyphs read back.
// L is arabic or devanagari; fonts baked from Noto Sans Arabic and Noto Sans
// Devanagari (fonts-noto-core) with the paragraphs' characters; HarfBuzz and
// raqm shape from the face files themselves.
//   shaping/doubling/16-256KB - MeasureSpriteText of 16, 32, 64, 128 and 256
//                         KB of Arabic as a block wrapped at 600 pixels,
//                         each shaped afresh (the cache emptied, untimed):
//                         ms_K is each one's thread CPU time, x_K its ratio to the one
//                         of half its text (linear: about 2);
//   shaping/labels/immediate/200, shaping/labels/kept/200 - one frame of 200
//                         distinct Arabic labels, their quads taken by the
//                         immediate call (its shapings found in the cache)
//                         and from kept texts, side by side (thread_us: a
//                         frame's CPU time on the calling thread);
//   shaping/latin/{shaper,fast}/labels - one frame of 200 distinct Latin
//                         labels (four of 24 words and a number) in Noto Sans
//                         at 20 px, a face font whose GPOS kerns and whose
//                         GSUB joins Latin, their quads taken by the
//                         immediate call: through the HarfBuzz shaper (its
//                         shapings and layouts found in the caches) and on
//                         the fast path without it (no kerning: the face has
//                         no kern table); thread_us is a frame's CPU time;
//   shaping/latin/{shaper,fast}/fresh - per character of measuring a new
//                         2,000-character paragraph of those words as a block
//                         each call (through the shaper, its words found in
//                         the cache of words).
#include <benchmark/benchmark.h>

#include <hb.h>
#include <raqm.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code_page_names.h"
#include "file_io.h"
#include "process_clock.h"
#include "truetype.h"
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

constexpr std::size_t kCharacters = 2000;
// More paragraphs than the cache of shaped texts holds (kShapingCacheBytes:
// each takes about 60 KB), so that every call shapes afresh.
constexpr std::size_t kVariants = 96;
constexpr std::int32_t kWrap = 600;

struct Language {
    const char* name;
    const char* face;
    std::vector<std::string> words;
};

const Language kLanguages[] = {
    {"arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     {"مرحبا", "بالعالم", "هذا", "نص", "عربي", "طويل", "للاختبار", "يتكون", "من", "كلمات", "كثيرة", "لا",
      "بِسْمِ", "اللَّهِ", "الرَّحْمَنِ", "الرَّحِيمِ", "والكتابة", "تتصل", "حروفها", "في", "الكلمة", "الواحدة"}},
    {"devanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     {"यह", "एक", "लंबा", "हिंदी", "अनुच्छेद", "है", "जिसमें", "क्षत्रिय", "धर्म", "और", "संयुक्ताक्षर", "हैं",
      "नमस्ते", "दुनिया", "प्रकाश", "विद्यालय", "स्त्री", "कृष्ण", "श्रेष्ठ", "द्वार", "शब्द", "किताब"}},
};

std::size_t CountCharacters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// kVariants paragraphs of about kCharacters characters: the words in a
// different order each, so no two texts are alike.
std::vector<std::string> Paragraphs(const Language& language) {
    std::vector<std::string> out;
    const std::size_t n = language.words.size();
    for (std::size_t v = 0; v < kVariants; ++v) {
        std::string text;
        for (std::size_t i = 0; CountCharacters(text) < kCharacters; ++i) {
            std::string word = language.words[(i * (v % (n - 1) + 1) + v) % n];
            if (!text.empty()) word = " " + word;
            if (CountCharacters(text) + CountCharacters(word) > kCharacters) break;
            text += word;
        }
        while (CountCharacters(text) < kCharacters) text += ' ';
        out.push_back(std::move(text));
    }
    return out;
}

struct Prepared {
    std::vector<std::string> paragraphs;
    std::vector<std::uint8_t> face, block;
    FontId font = 0;
    std::string error;
};

Prepared& PreparedFor(const Language& language) {
    static std::map<std::string, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[language.name];
    if (slot) return *slot;
    slot = std::make_unique<Prepared>();
    Prepared& p = *slot;
    p.paragraphs = Paragraphs(language);
    std::string why;
    if (!std::filesystem::exists(language.face) || !sftools::ReadFile(language.face, &p.face, &why)) {
        p.error = std::string(language.face) + " is not installed (fonts-noto-core)";
        return p;
    }
    const auto characters = sftools::Utf8Characters(p.paragraphs[0], &why);
    font_maker::Style style;
    style.pixelSize = 24;
    std::vector<std::string> notes;
    if (!characters || !font_maker::MakeFaceBlock(p.face, style, CodePageWindows1252, true, {},
                                                  font_maker::Packing::Tight, &p.block, &notes, *characters, 0, {},
                                                  sftools::Compression::Default(), true).ok()) {
        p.error = "the font could not be baked for shaping";
        return p;
    }
    InitSpriteFonts();
    p.font = LoadSpriteFont(AutoId, p.block.data(), p.block.size());
    if (p.font == 0) p.error = "the baked font does not load";
    return p;
}

void SetCounters(benchmark::State& state, std::size_t characters) {
    state.counters["characters"] = benchmark::Counter(static_cast<double>(characters));
    state.counters["per_char"] = benchmark::Counter(static_cast<double>(characters),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_Engine(benchmark::State& state, const Language* language) {
    Prepared& p = PreparedFor(*language);
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    EnableSpriteFontShaping();
    TextStyle style;
    TextCall call;
    call.font = p.font;
    call.style = &style;
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = kWrap;
    const auto before = GetSpriteFontShapingStats();
    std::size_t v = 0;
    std::int32_t lines = 0;
    for (auto _ : state) {
        call.text = p.paragraphs[v].c_str();
        v = (v + 1) % kVariants;
        const TextExtent extent = MeasureSpriteText(call);
        lines = extent.lines;
        benchmark::DoNotOptimize(extent);
    }
    const auto after = GetSpriteFontShapingStats();
    DisableSpriteFontShaping();
    if (after.hits != before.hits) return state.SkipWithError("a paragraph was found in the cache");
    if (after.runs == before.runs) return state.SkipWithError("nothing was shaped");
    state.counters["lines"] = benchmark::Counter(lines);
    // The share of pieces found in the cache of words (0: shaped by runs).
    const double pieces = static_cast<double>(after.wordHits - before.wordHits + after.wordMisses - before.wordMisses);
    state.counters["words_found"] =
        benchmark::Counter(pieces > 0 ? static_cast<double>(after.wordHits - before.wordHits) / pieces : 0.0);
    SetCounters(state, kCharacters);
}

void BM_HarfBuzz(benchmark::State& state, const Language* language) {
    Prepared& p = PreparedFor(*language);
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(p.face.data()), static_cast<unsigned>(p.face.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    std::size_t v = 0;
    for (auto _ : state) {
        const std::string& text = p.paragraphs[v];
        v = (v + 1) % kVariants;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    SetCounters(state, kCharacters);
}

void BM_Raqm(benchmark::State& state, const Language* language) {
    Prepared& p = PreparedFor(*language);
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, p.face.data(), static_cast<FT_Long>(p.face.size()), 0, &face) != 0)
        return state.SkipWithError("FreeType does not open the face");
    FT_Set_Char_Size(face, 0, 24 * 64, 0, 0);
    std::size_t v = 0;
    bool failed = false;
    for (auto _ : state) {
        const std::string& text = p.paragraphs[v];
        v = (v + 1) % kVariants;
        raqm_t* rq = raqm_create();
        failed |= !raqm_set_text_utf8(rq, text.data(), text.size()) || !raqm_set_freetype_face(rq, face) ||
                  !raqm_set_par_direction(rq, RAQM_DIRECTION_DEFAULT) || !raqm_layout(rq);
        std::size_t count = 0;
        benchmark::DoNotOptimize(raqm_get_glyphs(rq, &count));
        benchmark::DoNotOptimize(count);
        raqm_destroy(rq);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (failed) return state.SkipWithError("raqm could not lay the paragraph out");
    SetCounters(state, kCharacters);
}

// About kilobytes of Arabic: the paragraph's words in order, again and again.
std::string ArabicOf(std::size_t kilobytes) {
    const Language& arabic = kLanguages[0];
    std::string text;
    for (std::size_t i = 0; text.size() < kilobytes * 1024; ++i) text += arabic.words[i % arabic.words.size()] + " ";
    return text;
}

// Every size in each iteration (rows would run in any order): the time of
// each, and the ratio of each to the one of half its text.
void BM_Doubling(benchmark::State& state) {
    Prepared& p = PreparedFor(kLanguages[0]);
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    constexpr std::size_t kSizes[] = {16, 32, 64, 128, 256};
    std::vector<std::string> texts;
    for (const std::size_t kilobytes : kSizes) texts.push_back(ArabicOf(kilobytes));
    TextCall call;
    call.font = p.font;
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = kWrap;
    SpriteFontShaper& shaper = GetHarfBuzzSpriteFontShaper();
    double seconds[std::size(kSizes)] = {};
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(kSizes); ++i) {
            state.PauseTiming();
            SetSpriteFontShaper(&shaper);  // set again: the cache empties
            state.ResumeTiming();
            call.text = texts[i].c_str();
            const double start = ThreadCpuSeconds();
            const TextExtent extent = MeasureSpriteText(call);
            seconds[i] += ThreadCpuSeconds() - start;
            benchmark::DoNotOptimize(extent);
        }
    }
    SetSpriteFontShaper(nullptr);
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const std::string kb = std::to_string(kSizes[i]);
        state.counters["ms_" + kb + "KB"] = benchmark::Counter(1e3 * seconds[i] / n);
        if (i > 0 && seconds[i - 1] > 0.0) state.counters["x_" + kb + "KB"] = benchmark::Counter(seconds[i] / seconds[i - 1]);
    }
    SetCounters(state, CountCharacters(texts.back()) * 2);
}

std::vector<std::string> Labels() {
    const Language& arabic = kLanguages[0];
    const std::size_t n = arabic.words.size();
    std::vector<std::string> labels;
    for (std::size_t i = 0; labels.size() < 200; ++i)
        labels.push_back(arabic.words[i % n] + " " + arabic.words[(i / n + 3 * i + 1) % n] + " " + std::to_string(i));
    return labels;
}

void BM_Labels(benchmark::State& state, bool kept) {
    Prepared& p = PreparedFor(kLanguages[0]);
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    EnableSpriteFontShaping();
    const std::vector<std::string> labels = Labels();
    std::vector<SpriteTextHandle> handles;
    if (kept)
        for (const std::string& label : labels) handles.push_back(CreateSpriteText(p.font, label.c_str(), SpriteTextLayout{}));
    TextStyle style;
    std::vector<GlyphQuad> quads(256);
    std::size_t total = 0;
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        total = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::int32_t x = static_cast<std::int32_t>(i % 10) * 80, y = static_cast<std::int32_t>(i / 10) * 30;
            if (kept) {
                total += GetSpriteTextQuads({.style = &style, .x = x, .y = y, .kept = handles[i]}, quads.data(),
                                             quads.size());
            } else {
                TextCall call;
                call.font = p.font;
                call.text = labels[i].c_str();
                call.style = &style;
                call.x = x;
                call.y = y;
                total += GetSpriteTextQuads(call, quads.data(), quads.size());
            }
        }
        benchmark::DoNotOptimize(total);
    }
    // The frame's CPU time on this thread: on a shared machine, waiting is not its cost.
    state.counters["thread_us"] = benchmark::Counter(1e6 * (ThreadCpuSeconds() - start), benchmark::Counter::kAvgIterations);
    for (const SpriteTextHandle h : handles) DestroySpriteText(h);
    DisableSpriteFontShaping();
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(total));
}

constexpr char kNotoSans[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* const kLatinWords[] = {"Wave",   "AVATAR", "To",    "Arms",  "Tyrant", "office", "Yawning", "Valley",
                                   "Forest", "Tower",  "affix", "Vault", "of",     "the",    "Water",   "Pyre",
                                   "Keep",   "LAVA",   "Taffy", "Raven", "Wyvern", "gold",   "AWAY",    "Tavern"};

FontId NotoSansFace() {
    static const FontId font = [] {
        InitSpriteFonts();
        return std::filesystem::exists(kNotoSans)
                   ? LoadSpriteFontFace(AutoId, kNotoSans, FaceOptions{.pixelSize = 20.0f})
                   : FontId{0};
    }();
    return font;
}

void BM_LatinLabels(benchmark::State& state, bool shaper) {
    const FontId font = NotoSansFace();
    if (font == 0) return state.SkipWithError("Noto Sans is not installed (fonts-noto-core)");
    std::vector<std::string> labels;
    for (std::size_t i = 0; labels.size() < 200; ++i)
        labels.push_back(std::string(kLatinWords[i % 24]) + " " + kLatinWords[(i / 24 + 5 * i + 1) % 24] + " " +
                         kLatinWords[(3 * i + 7) % 24] + " " + kLatinWords[(i / 3) % 24] + " " + std::to_string(i));
    if (shaper) EnableSpriteFontShaping();
    TextStyle style;
    std::vector<GlyphQuad> quads(64);
    std::size_t total = 0;
    const auto frame = [&] {
        total = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            TextCall call;
            call.font = font;
            call.text = labels[i].c_str();
            call.style = &style;
            call.x = static_cast<std::int32_t>(i % 4) * 200;
            call.y = static_cast<std::int32_t>(i / 4) * 24;
            total += GetSpriteTextQuads(call, quads.data(), quads.size());
        }
    };
    frame();  // untimed: shapings cached
    const auto before = GetSpriteFontShapingStats();
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(total);
    }
    state.counters["thread_us"] = benchmark::Counter(1e6 * (ThreadCpuSeconds() - start), benchmark::Counter::kAvgIterations);
    const auto after = GetSpriteFontShapingStats();
    DisableSpriteFontShaping();
    if (shaper && after.hits == before.hits) return state.SkipWithError("the shaper was not used");
    if (total == 0) return state.SkipWithError("no quads");
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(total));
}

void BM_LatinFresh(benchmark::State& state, bool shaper) {
    const FontId font = NotoSansFace();
    if (font == 0) return state.SkipWithError("Noto Sans is not installed (fonts-noto-core)");
    std::vector<std::string> paragraphs;
    for (std::size_t v = 0; v < kVariants; ++v) {
        std::string text;
        for (std::size_t i = 0; text.size() < kCharacters; ++i) (text += kLatinWords[(i * (v % 23 + 1) + v) % 24]) += ' ';
        paragraphs.push_back(text.substr(0, kCharacters));
    }
    if (shaper) EnableSpriteFontShaping();
    TextStyle style;
    TextCall call;
    call.font = font;
    call.style = &style;
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = kWrap;
    const auto before = GetSpriteFontShapingStats();
    std::size_t v = 0;
    for (auto _ : state) {
        call.text = paragraphs[v].c_str();
        v = (v + 1) % kVariants;
        benchmark::DoNotOptimize(MeasureSpriteText(call));
    }
    const auto after = GetSpriteFontShapingStats();
    DisableSpriteFontShaping();
    if (shaper && after.wordHits == before.wordHits) return state.SkipWithError("no word was found in the cache");
    SetCounters(state, kCharacters);
}

[[maybe_unused]] const int registered = [] {
    for (const Language& language : kLanguages) {
        const std::string name = language.name;
        benchmark::RegisterBenchmark(("shaping/engine/" + name).c_str(), BM_Engine, &language)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("shaping/harfbuzz/" + name).c_str(), BM_HarfBuzz, &language)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("shaping/raqm/" + name).c_str(), BM_Raqm, &language)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("shaping/doubling/16-256KB", BM_Doubling)->Iterations(6)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("shaping/labels/immediate/200", BM_Labels, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("shaping/labels/kept/200", BM_Labels, true)->Unit(benchmark::kMicrosecond);
    for (const bool shaper : {true, false}) {
        const std::string way = shaper ? "shaper" : "fast";
        benchmark::RegisterBenchmark(("shaping/latin/" + way + "/labels").c_str(), BM_LatinLabels, shaper)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("shaping/latin/" + way + "/fresh").c_str(), BM_LatinFresh, shaper)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace

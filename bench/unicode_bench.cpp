// Fonts of code points, per glyph of 40-glyph lines drawn batched far above
// the screen (as draw/straight/batched), with fonts made in memory from the
// embedded font's atlas and glyphs:
//   unicode/latin_bytes/N    - DrawSpriteFontText of Latin text, font "cjk";
//   unicode/latin_utf8/N     - DrawSpriteFontTextUtf8 of the same text, same font;
//   unicode/cjk_utf8/N       - DrawSpriteFontTextUtf8 of ideographs spread over
//                              the font's 7,000 and its four pages, same font;
//   unicode/chain_first/N    - those ideographs drawn by "cjk" itself;
//   unicode/chain_second/N   - the same ideographs drawn by a Latin font whose
//                              fallback is "cjk" (another baseline);
//   unicode/rtl_hebrew/N     - DrawSpriteFontTextUtf8 of a right-to-left line,
//                              Hebrew letters where the Latin line has letters
//                              (its spaces and hyphen kept), by the Latin font,
//                              which has them (no shaper: the bidirectional
//                              order on every call);
//   unicode/ltr_latin/N      - the Latin line by the same font;
//   unicode/load_cjk         - LoadSpriteFont of "cjk" (7,095 glyphs, four pages);
//   unicode/bare_pages       - libpng decode + glTexImage2D of its four pages;
//   unicode/property/P/M     - the class of each of 4,096 code points from the
//                              generated table of property P (line_break, bidi,
//                              grapheme, script, joining), the code points of
//                              mix M: "text", a sentence in eleven scripts
//                              (mostly warm blocks), or "spread", scattered
//                              over every plane's assigned blocks (cold ones).
// "cjk" holds the embedded font's byte slots, its printable ASCII by code
// point and U+4E00..U+5B57, 1,750 to a page. allocs_per_call counts the
// heap allocations of the drawing thread per drawing call, calls_per_frame
// the screen's draw calls; table_bytes_per_glyph is what the load's
// code-point tables take per glyph.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "arabic_joining.h"
#include "bare_load.h"
#include "bench_screen.h"
#include "bidi.h"
#include "demo_font.h"
#include "font_extras.h"
#include "grapheme.h"
#include "line_break.h"
#include "packed_font_builder.h"
#include "process_clock.h"
#include "script.h"

namespace {

using test_support::CodePointRecord;
using test_support::PackedFontBuilder;

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;
constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr std::int32_t kIdeographs = 7000;
constexpr std::int32_t kPages = 4;
constexpr char32_t kFirstHebrew = 0x05D0, kLastHebrew = 0x05EA;

std::vector<unsigned char> DemoAtlas() {
    std::int32_t length = 0;
    std::memcpy(&length, kDemoFont + 16, 4);
    return std::vector<unsigned char>(kDemoFont + 20, kDemoFont + 20 + length);
}

CodePointRecord FromSlot(char32_t codePoint, std::uint8_t page, const GlyphSlot& g) {
    const auto s = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
    return CodePointRecord{codePoint, page, s(g.offsetX), s(g.offsetY), s(g.advance), s(g.lineHeight),
                           s(g.srcX), s(g.srcY), s(g.srcWidth), s(g.srcHeight)};
}

// The embedded font's byte slots and its printable ASCII by code point; with
// ideographs, 7,000 of them drawn with the ASCII glyphs' boxes, on four pages;
// without, the Hebrew letters drawn so.
std::vector<unsigned char> MakeFont(bool ideographs, std::int16_t baseline) {
    const SpriteFont& demo = *GetSpriteFont(1);
    const std::vector<unsigned char> atlas = DemoAtlas();
    PackedFontBuilder builder;
    builder.Atlas(atlas);
    std::vector<const GlyphSlot*> ascii;
    std::vector<CodePointRecord> records;
    for (int code = 1; code < 256; ++code) {
        const GlyphSlot& g = demo.glyphs[code];
        if (g.present == 0) continue;
        const auto s = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
        builder.Add(test_support::Record{static_cast<unsigned char>(code), s(g.offsetX), s(g.offsetY), s(g.advance),
                                         s(g.lineHeight), s(g.srcX), s(g.srcY), s(g.srcWidth), s(g.srcHeight)});
        if (code < 0x20 || code > 0x7E) continue;
        records.push_back(FromSlot(static_cast<char32_t>(code), 0, g));
        if (code > 0x20) ascii.push_back(&g);
    }
    if (ideographs) {
        for (std::int32_t i = 0; i < kIdeographs; ++i)
            records.push_back(FromSlot(kFirstIdeograph + static_cast<char32_t>(i),
                                       static_cast<std::uint8_t>(i * kPages / kIdeographs),
                                       *ascii[static_cast<std::size_t>(i) % ascii.size()]));
        for (std::uint16_t page = 1; page < kPages; ++page) builder.Page(page, atlas);
    } else {
        for (char32_t c = kFirstHebrew; c <= kLastHebrew; ++c)
            records.push_back(FromSlot(c, 0, *ascii[(c - kFirstHebrew) % ascii.size()]));
    }
    builder.Glyphs(records);
    builder.Metrics(static_cast<std::int16_t>(demo.glyphs['A'].lineHeight), baseline, 1252);
    return builder.Build();
}

// 40 ideographs a stride apart, so a line reaches across the table's blocks and the pages.
std::string IdeographLine() {
    std::string line;
    for (std::int32_t k = 0; k < kLineGlyphs; ++k) {
        const char32_t c = kFirstIdeograph + static_cast<char32_t>((k * 173) % kIdeographs);
        line += static_cast<char>(0xE0 | (c >> 12));
        line += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (c & 0x3F));
    }
    return line;
}

// kLine with a Hebrew letter for each Latin one: as long, right to left.
std::string HebrewLine() {
    std::string line;
    for (const char c : std::string(kLine)) {
        if (c == ' ' || c == '-') {
            line += c;
            continue;
        }
        const char32_t h = kFirstHebrew + static_cast<char32_t>(c) % (kLastHebrew - kFirstHebrew + 1);
        line += static_cast<char>(0xC0 | (h >> 6));
        line += static_cast<char>(0x80 | (h & 0x3F));
    }
    return line;
}

struct Fonts {
    std::vector<unsigned char> cjkBlock;
    FontId cjk = 0;    // the 7,000-ideograph font
    FontId latin = 0;  // Latin only, "cjk" its fallback
    std::string ideographs = IdeographLine();
    std::string hebrew = HebrewLine();
};

const Fonts& TheFonts() {
    static const Fonts fonts = [] {
        BenchScreen();
        Fonts f;
        f.cjkBlock = MakeFont(true, 34);
        f.cjk = LoadSpriteFont(AutoId, f.cjkBlock.data(), f.cjkBlock.size());
        const std::vector<unsigned char> latin = MakeFont(false, 30);
        f.latin = LoadSpriteFont(AutoId, latin.data(), latin.size());
        SetSpriteFontFallbacks(f.latin, &f.cjk, 1);
        return f;
    }();
    return fonts;
}

enum class Row { LatinBytes, LatinUtf8, CjkUtf8, ChainFirst, ChainSecond, RtlHebrew, LtrLatin };

void BM_Unicode(benchmark::State& state, Row row) {
    Screen& screen = BenchScreen();
    const Fonts& fonts = TheFonts();
    if (fonts.cjk == 0 || fonts.latin == 0) {
        state.SkipWithError("the fonts did not load");
        return;
    }
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    const FontId font = row >= Row::ChainSecond ? fonts.latin : fonts.cjk;
    const char* text = row == Row::LatinBytes || row == Row::LatinUtf8 || row == Row::LtrLatin ? kLine
                       : row == Row::RtlHebrew                                             ? fonts.hebrew.c_str()
                                                                                           : fonts.ideographs.c_str();
    std::uint64_t glyphs = 0, calls = 0, drawCalls = 0;
    // One frame first, untimed and uncounted: the screen's batch grows to its size.
    screen.BeginSprite3D();
    for (std::int32_t line = 0; line < lines; ++line) DrawSpriteText({.font = font, .text = text, .size = 1.0f,
                                                                      .transparency = 255.0f, .x = 0,
                                                                      .y = kOffscreenY});
    screen.EndSprite3D();
    screen.Flip();
    ResetAllocationCount();
    for (auto _ : state) {
        const std::uint64_t quadsBefore = screen.Stats().quads;
        const std::uint64_t callsBefore = screen.Stats().geometryCalls;
        const double start = ProcessCpuSeconds();
        screen.BeginSprite3D();
        CountAllocations(true);
        for (std::int32_t line = 0; line < lines; ++line) {
            if (row == Row::LatinBytes)
                DrawSpriteFontText(font, 0, kOffscreenY, text, 255.0f, 1.0f);
            else
                DrawSpriteText({.font = font, .text = text, .size = 1.0f, .transparency = 255.0f, .x = 0,
                                .y = kOffscreenY});
        }
        CountAllocations(false);
        screen.EndSprite3D();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
        glyphs = screen.Stats().quads - quadsBefore;
        drawCalls = screen.Stats().geometryCalls - callsBefore;
        calls += static_cast<std::uint64_t>(lines);
    }
    // Counted by the screen: the draw calls its batch made for the frame.
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(drawCalls));
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(CountedAllocations().callingThread) / static_cast<double>(calls));
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs));
    state.counters["per_glyph"] = benchmark::Counter(
        static_cast<double>(glyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the code-point tables of a loaded font take, per glyph.
double TableBytesPerGlyph(FontId id) {
    const auto& extras = sprite_font_detail::ExtrasOf(*GetSpriteFont(id));
    const sprite_font_detail::UnicodeData* data = extras.unicode;
    if (data == nullptr || data->glyphCount <= 1) return 0.0;
    const std::size_t bytes = sizeof *data + std::size_t{data->blockCount} * 256 * sizeof(std::uint32_t) +
                              std::size_t{data->glyphCount} * sizeof(sprite_font_detail::UnicodeGlyph) +
                              std::size_t{data->pageCount} * sizeof(sprite_font_detail::PageRef) +
                              (data->kerningKeys ? std::size_t{data->kerningMask + 1} * 10 : 0);
    return static_cast<double>(bytes) / static_cast<double>(data->glyphCount - 1);
}

// Loads are timed one by one and unloaded untimed, so the count is fixed.
void BM_LoadCjk(benchmark::State& state) {
    const Fonts& fonts = TheFonts();
    double perGlyph = 0.0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        const FontId id = LoadSpriteFont(AutoId, fonts.cjkBlock.data(), fonts.cjkBlock.size());
        state.SetIterationTime(ProcessCpuSeconds() - start);
        perGlyph = TableBytesPerGlyph(id);
        UnloadSpriteFont(id);
    }
    state.counters["table_bytes_per_glyph"] = benchmark::Counter(perGlyph);
}

// The same pages decoded by libpng and uploaded, nothing else.
void BM_BarePages(benchmark::State& state) {
    Screen& screen = BenchScreen();
    const std::vector<unsigned char> atlas = DemoAtlas();
    screen.Flip();  // makes the screen's context current
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        for (std::int32_t page = 0; page < kPages; ++page) {
            BarePixels pixels;
            if (!BareLibpngDecode(atlas.data(), atlas.size(), &pixels)) {
                state.SkipWithError("libpng refused the atlas");
                return;
            }
            BareTexImage(pixels.width, pixels.height, pixels.pixels.data());
        }
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    BareTexImage(0, 0, nullptr);
}

// The code points the property rows look up, 4,096 of them.
constexpr std::size_t kLookups = 4096;

std::vector<char32_t> LookupText() {
    const std::u32string sentence =
        U"The quick fox, 1,234.5 (x) \u00e9t\u00e9 \u0627\u0644\u0633\u0644\u0627\u0645 \u05e9\u05dc\u05d5\u05dd "
        U"\u043f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d\u4e16\u754c \u3053\u3093\u306b\u3061\u306f "
        U"\ud55c\uad6d\uc5b4 \u0928\u092e\u0938\u094d\u0924\u0947 \u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 "
        U"\U0001F44B\U0001F3FD\u200d\U0001F680!";
    std::vector<char32_t> cps;
    while (cps.size() < kLookups) cps.push_back(sentence[cps.size() % sentence.size()]);
    return cps;
}

// A fixed scatter over the assigned planes (0, 1, 2, 3, 14), so that most
// lookups land in a block the last few did not touch.
std::vector<char32_t> LookupSpread() {
    std::vector<char32_t> cps;
    std::uint32_t x = 0x9E3779B9u;
    constexpr char32_t kPlanes[] = {0x00000, 0x00000, 0x00000, 0x10000, 0x20000, 0x30000, 0xE0000, 0x00000};
    while (cps.size() < kLookups) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        cps.push_back(kPlanes[x >> 29] + static_cast<char32_t>(x & 0xFFFF));
    }
    return cps;
}

enum class Property { LineBreak, Bidi, Grapheme, Script, Joining };

template <Property P>
unsigned LookUp(char32_t cp) noexcept {
    using namespace sprite_font_detail;
    if constexpr (P == Property::LineBreak) return LineBreakEntryOf(cp);
    if constexpr (P == Property::Bidi) return BidiEntryOf(cp);
    if constexpr (P == Property::Grapheme) return static_cast<unsigned>(TableGraphemeClass(cp));
    if constexpr (P == Property::Script) return ScriptEntryOf(cp);
    if constexpr (P == Property::Joining) return JoiningEntryOf(cp);
}

template <Property P>
void BM_PropertyLookup(benchmark::State& state, bool spread) {
    const std::vector<char32_t> cps = spread ? LookupSpread() : LookupText();
    for (auto _ : state) {
        unsigned sum = 0;
        for (const char32_t cp : cps) sum += LookUp<P>(cp);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cps.size()));
    state.counters["ns_per_lookup"] = benchmark::Counter(
        static_cast<double>(cps.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[maybe_unused]] const int registered = [] {
    const std::pair<const char*, Row> rows[] = {{"latin_bytes", Row::LatinBytes},
                                                {"latin_utf8", Row::LatinUtf8},
                                                {"cjk_utf8", Row::CjkUtf8},
                                                {"chain_first", Row::ChainFirst},
                                                {"chain_second", Row::ChainSecond},
                                                {"rtl_hebrew", Row::RtlHebrew},
                                                {"ltr_latin", Row::LtrLatin}};
    for (const auto& [name, row] : rows)
        for (const std::int64_t glyphs : {160, 10000}) {
            const std::string full = std::string("unicode/") + name + "/" + std::to_string(glyphs);
            benchmark::RegisterBenchmark(full.c_str(), BM_Unicode, row)
                ->Arg(glyphs)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::RegisterBenchmark("unicode/load_cjk", BM_LoadCjk)
        ->UseManualTime()
        ->Iterations(8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unicode/bare_pages", BM_BarePages)
        ->UseManualTime()
        ->Iterations(8)
        ->Unit(benchmark::kMillisecond);
    const std::pair<const char*, void (*)(benchmark::State&, bool)> properties[] = {
        {"line_break", BM_PropertyLookup<Property::LineBreak>},
        {"bidi", BM_PropertyLookup<Property::Bidi>},
        {"grapheme", BM_PropertyLookup<Property::Grapheme>},
        {"script", BM_PropertyLookup<Property::Script>},
        {"joining", BM_PropertyLookup<Property::Joining>}};
    for (const auto& [name, run] : properties)
        for (const bool spread : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("unicode/property/") + name + (spread ? "/spread" : "/text")).c_str(), run, spread)
                ->Unit(benchmark::kMicrosecond);
    return 0;
}();

}  // namespace

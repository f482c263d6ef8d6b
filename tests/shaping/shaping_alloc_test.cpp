// Shaped text through the engine's calls, counted: once a text was laid
// out and shaped, no call allocates (every layout, shaper on and off); the
// shaper is called once per run with room the engine hands it; the cache of
// shaped texts stays within its bytes, keeps what was used last, and
// survives the loading of other fonts; a shaped line's kept layouts, one
// per style, give what a fresh layout gives; the cache of words is bounded
// too, and a text too long for the cache of texts shapes from it without
// allocating. Fonts baked from Debian's Noto faces (fonts-noto-core);
// skipped without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code_page_names.h"
#include "counting_new.h"
#include "face_shaping.h"
#include "file_io.h"
#include "recording_platform.h"
#include "scratch.h"
#include "truetype.h"
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

using test_support::RecordingPlatform;
using test_support::ScopedPlatform;

const std::string kNoto = "/usr/share/fonts/truetype/noto/";

struct Baked {
    std::vector<std::uint8_t> block;
    FontId id = 0;
};

// A face baked for shaping with the characters of texts, loaded.
std::unique_ptr<Baked> Bake(const std::string& path, const std::string& texts) {
    std::vector<std::uint8_t> face;
    std::string why;
    if (!sftools::ReadFile(path, &face, &why)) return nullptr;
    auto characters = sftools::Utf8Characters(texts, &why);
    if (!characters) return nullptr;
    font_maker::Style style;
    style.pixelSize = 20;
    auto baked = std::make_unique<Baked>();
    std::vector<std::string> notes;
    const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, font_maker::Packing::Tight,
                                                  &baked->block, &notes, *characters, 0, {},
                                                  sftools::Compression::Default(), true);
    if (!status.ok()) return nullptr;
    baked->id = LoadSpriteFontChecked(AutoId, baked->block.data(), baked->block.size(), nullptr);
    if (baked->id == 0) return nullptr;
    return baked;
}

// Counts what the engine asks of the HarfBuzz shaper.
struct CountingShaper final : SpriteFontShaper {
    std::size_t calls = 0, counts = 0;  // counts: calls without room
    bool byWord = true;
    bool Shapes(FontId font) noexcept override { return GetHarfBuzzSpriteFontShaper().Shapes(font); }
    bool ShapesByWord(FontId font) noexcept override { return byWord && GetHarfBuzzSpriteFontShaper().ShapesByWord(font); }
    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        ++calls;
        if (out == nullptr || capacity == 0) ++counts;
        return GetHarfBuzzSpriteFontShaper().Shape(run, out, capacity);
    }
};

const TextPathPoint kZigzag[] = {{50, 300}, {250, 200}, {450, 320}, {700, 220}};

struct Layout {
    const char* name;
    std::function<void(TextCall&, TextStyle&)> set;
};

const Layout kLayouts[] = {
    {"line", [](TextCall&, TextStyle&) {}},
    {"cut", [](TextCall&, TextStyle& s) { s.maxLength = 157.0f; }},
    {"rotated and anchored", [](TextCall&, TextStyle& s) {
         s.rotation = 33.0f;
         s.alignX = 0.5f;
     }},
    {"arced", [](TextCall&, TextStyle& s) { s.arc = 12.0f; }},
    {"block", [](TextCall& c, TextStyle&) {
         c.layout.kind = TextLayoutBlock;
         c.layout.block.wrapWidth = 170;
         c.layout.block.align = TextAlignJustify;
     }},
    {"turned block", [](TextCall& c, TextStyle& s) {
         c.layout.kind = TextLayoutBlock;
         c.layout.block.wrapWidth = 230;
         s.rotation = 20.0f;
     }},
    {"path", [](TextCall& c, TextStyle&) {
         c.layout.kind = TextLayoutPath;
         c.layout.path = TextPath::Polyline(kZigzag, 4);
         c.layout.pathAlign = TextAlignCenter;
     }},
};

struct Script {
    const char* face;
    std::string text;  // right to left or not, two paragraphs
};

const Script kScripts[] = {
    {"NotoSansArabic-Regular.ttf", "مرحبا بالعالم، هذا نص عربي طويل 123\nبِسْمِ اللَّهِ الرَّحْمَنِ"},
    {"NotoSansHebrew-Regular.ttf", "שָׁלוֹם עוֹלָם (טֶקסט) 12\nשָׁלוֹם"},
    {"NotoSansDevanagari-Regular.ttf", "यह एक लंबा हिंदी अनुच्छेद है\nक्षत्रिय धर्म"},
    // One line longer than a kept line may be (laid out on every call).
    {"NotoSansArabic-Regular.ttf", [] {
         std::string line;
         while (line.size() < 6000) line += "مرحبا بالعالم، هذا نص عربي 123 ";
         return line;
     }()},
};

class ShapedCalls : public ::testing::Test {
protected:
    void SetUp() override {
        if (!font_maker::ShapingAvailable()) GTEST_SKIP() << "this build has no HarfBuzz subsetter";
        InitSpriteFonts();
        platform_.log.reserve(4096);
    }
    void TearDown() override { SetSpriteFontShaper(nullptr); }

    // Every verb once; the platform's log is emptied, not freed.
    void Everything(const TextCall& call) {
        for (const bool quads : {true, false}) {
            platform_.takesQuads = quads;
            platform_.log.clear();
            DrawSpriteText(call);
        }
        GetSpriteTextQuads(call, quads_.data(), quads_.size());
        GetSpriteTextBounds(call);
        MeasureSpriteText(call);
        GetSpriteTextCaretStops(call, stops_.data(), stops_.size());
        HitTestSpriteText(call, 120.0f, 40.0f);
        HitTestSpriteText(call, 1e9f, -1e9f);
        GetSpriteTextSelection(call, 2, 9, selection_.data(), selection_.size());
    }

    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
    std::vector<GlyphQuad> quads_ = std::vector<GlyphQuad>(512);
    std::vector<CaretStop> stops_ = std::vector<CaretStop>(512);
    std::vector<SelectionQuad> selection_ = std::vector<SelectionQuad>(512);
};

TEST_F(ShapedCalls, AllocateNothingOnceATextWasShapedAndLaidOut) {
    std::size_t checked = 0;
    CountingShaper shaper;
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.face);
        if (!std::filesystem::exists(kNoto + script.face)) {
            std::printf("skipped: %s%s is not installed (fonts-noto-core)\n", kNoto.c_str(), script.face);
            continue;
        }
        const auto baked = Bake(kNoto + script.face, script.text + " ()0123456789");
        ASSERT_TRUE(baked);
        for (const bool shaped : {true, false}) {
            SetSpriteFontShaper(shaped ? &shaper : nullptr);
            for (const Layout& layout : kLayouts) {
                SCOPED_TRACE(std::string(layout.name) + (shaped ? ", shaped" : ", unshaped"));
                TextCall call;
                call.font = baked->id;
                call.text = script.text.c_str();
                TextStyle style;
                layout.set(call, style);
                call.style = &style;
                const SpriteFontShapingStats before = GetSpriteFontShapingStats();
                Everything(call);  // shapes it, and may grow what the engine keeps
                counting_new::Start();
                for (int i = 0; i < 3; ++i) Everything(call);
                EXPECT_EQ(counting_new::Stop(), 0u);
                // Shaped by the first layout; the others find it in the cache.
                if (shaped) {
                    EXPECT_EQ(GetSpriteFontShapingStats().misses, before.misses + (&layout == kLayouts ? 1 : 0));
                }
                ++checked;
            }
        }
        SetSpriteFontShaper(nullptr);
        UnloadSpriteFont(baked->id);
    }
    EXPECT_EQ(shaper.counts, 0u) << "no call only to count";
    if (checked == 0) GTEST_SKIP() << "none of the faces is installed";
}

// One shaper call a run, with room for the run; the runs of a text are
// shaped once however many verbs follow, and the text analysed for its
// directions once for shaping and order alike.
TEST_F(ShapedCalls, OneShaperCallPerRunWithRoomForIt) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    const std::string text = "مرحبا (بالعالم) abc هذا نص 123";
    const auto baked = Bake(face, text);
    ASSERT_TRUE(baked);
    CountingShaper shaper;
    SetSpriteFontShaper(&shaper);
    TextCall call;
    call.font = baked->id;
    call.text = text.c_str();
    const SpriteFontShapingStats before = GetSpriteFontShapingStats();
    const std::uint64_t analyses = sprite_font_detail::BidiAnalyses();
    GetSpriteTextQuads(call, quads_.data(), quads_.size());
    EXPECT_EQ(sprite_font_detail::BidiAnalyses(), analyses + 1) << "shaping's analysis serves the order";
    Everything(call);
    const SpriteFontShapingStats after = GetSpriteFontShapingStats();
    EXPECT_EQ(after.misses, before.misses + 1);
    EXPECT_GE(after.runs, before.runs + 2) << "the Arabic either side of the Latin";
    EXPECT_EQ(shaper.calls, after.runs - before.runs);
    EXPECT_EQ(shaper.counts, 0u);
    UnloadSpriteFont(baked->id);
}

// The cache keeps at most its bytes, the texts used last first; loading
// and unloading other fonts neither empties it nor lays out kept texts of
// the font again.
TEST_F(ShapedCalls, TheCacheIsBoundedInBytesAndKeepsTheLastUsed) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    const std::string words[] = {"مرحبا", "بالعالم", "هذا", "نص", "عربي", "طويل", "للاختبار", "كلمات"};
    std::string all;
    for (const std::string& w : words) all += w + " ";
    const auto baked = Bake(face, all + "0123456789");
    ASSERT_TRUE(baked);
    EnableSpriteFontShaping();
    ReleaseSpriteFontScratch();
    EXPECT_EQ(GetSpriteFontShapingStats().cachedBytes, 0u);
    // Texts of about 6 KB each, all different: far more than the cache holds.
    const auto textOf = [&](int n) {
        std::string t = std::to_string(n) + " ";
        for (int i = 0; t.size() < 6000; ++i) t += words[(i * (n % 7 + 1) + n) % 8] + " ";
        return t;
    };
    TextCall call;
    call.font = baked->id;
    const std::string first = textOf(0);
    std::size_t most = 0;
    for (int n = 0; n < 400; ++n) {
        const std::string t = textOf(n);
        call.text = t.c_str();
        MeasureSpriteText(call);
        call.text = first.c_str();
        MeasureSpriteText(call);  // used every time: never the least recently used
        most = std::max<std::size_t>(most, GetSpriteFontShapingStats().cachedBytes);
    }
    EXPECT_LE(most, kShapingCacheBytes);
    EXPECT_GT(most, kShapingCacheBytes / 2) << "filled";
    const SpriteFontShapingStats full = GetSpriteFontShapingStats();
    call.text = first.c_str();
    MeasureSpriteText(call);
    EXPECT_EQ(GetSpriteFontShapingStats().hits, full.hits + 1) << "the text used last stays";
    const std::string oldest = textOf(1);
    call.text = oldest.c_str();
    MeasureSpriteText(call);
    EXPECT_EQ(GetSpriteFontShapingStats().misses, full.misses + 1) << "the one used longest ago went";

    // Other fonts come and go: the cache and the kept text stay.
    const SpriteTextHandle kept = CreateSpriteText(baked->id, first.c_str(), SpriteTextLayout{});
    TextStyle style;
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = kept});
    ASSERT_EQ(GetSpriteTextLayoutCount(kept), 1u);
    const FontId other = LoadSpriteFontChecked(AutoId, baked->block.data(), baked->block.size(), nullptr);
    ASSERT_NE(other, 0u);
    UnloadSpriteFont(other);
    const SpriteFontShapingStats before = GetSpriteFontShapingStats();
    call.text = first.c_str();
    MeasureSpriteText(call);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = kept});
    EXPECT_EQ(GetSpriteFontShapingStats().hits, before.hits + 1);
    EXPECT_EQ(GetSpriteFontShapingStats().misses, before.misses);
    EXPECT_EQ(GetSpriteTextLayoutCount(kept), 1u);
    DestroySpriteText(kept);
    UnloadSpriteFont(baked->id);
}

// A shaped line keeps its layout per style: with the layout of the plain
// style kept, each other style gives exactly what it gives with nothing
// kept, drawn both ways, as quads and as caret stops.
TEST_F(ShapedCalls, ImmediateLinesKeepALayoutForEachStyle) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    const std::string text = "ab\tc [b]AB[/b] مرحبا بالعالم 12 (نص)";
    const auto baked = Bake(face, text + "ABCabc");
    ASSERT_TRUE(baked);
    EnableSpriteFontShaping();
    struct Variant {
        const char* name;
        std::function<void(TextCall&, TextStyle&)> set;
    };
    const Variant variants[] = {
        {"plain", [](TextCall&, TextStyle&) {}},
        {"unstyled", [](TextCall& c, TextStyle&) { c.style = nullptr; }},
        {"larger", [](TextCall&, TextStyle& s) { s.size = 1.5f; }},
        {"wider tabs", [](TextCall& c, TextStyle&) { c.layout.block.tabWidth = 9; }},
        {"markup", [](TextCall&, TextStyle& s) { s.markup = true; }},
        {"left to right", [](TextCall&, TextStyle& s) { s.direction = TextDirectionLtr; }},
        {"right to left", [](TextCall& c, TextStyle&) { c.layout.direction = TextDirectionRtl; }},
        {"unkerned", [](TextCall&, TextStyle& s) { s.kerning = false; }},
        {"code page", [](TextCall&, TextStyle& s) { s.codePage = CodePageWindows1253; }},
        {"turned and anchored", [](TextCall&, TextStyle& s) {
             s.rotation = 30.0f;
             s.alignX = 1.0f;
         }},
        {"cut", [](TextCall&, TextStyle& s) { s.maxLength = 60.0f; }},
        {"arced", [](TextCall&, TextStyle& s) { s.arc = 20.0f; }},
    };
    const auto everything = [&](const TextCall& call) {
        std::vector<std::vector<test_support::Call>> logs;
        for (const bool quads : {true, false}) {
            platform_.takesQuads = quads;
            platform_.log.clear();
            DrawSpriteText(call);
            logs.push_back(platform_.log);
        }
        std::vector<GlyphQuad> quads(GetSpriteTextQuads(call, nullptr, 0));
        quads.resize(GetSpriteTextQuads(call, quads.data(), quads.size()));
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        stops.resize(GetSpriteTextCaretStops(call, stops.data(), stops.size()));
        std::string bytes(reinterpret_cast<const char*>(quads.data()), quads.size() * sizeof(GlyphQuad));
        bytes.append(reinterpret_cast<const char*>(stops.data()), stops.size() * sizeof(CaretStop));
        return std::pair{logs, bytes};
    };
    const auto callOf = [&](const Variant& v, TextStyle& style) {
        TextCall call;
        call.font = baked->id;
        call.text = text.c_str();
        call.x = 300;
        call.y = 100;
        call.style = &style;
        v.set(call, style);
        return call;
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ReleaseSpriteFontScratch();
        TextStyle plain, style;
        everything(callOf(variants[0], plain));
        const TextCall call = callOf(v, style);
        const auto warm = everything(call);
        ReleaseSpriteFontScratch();
        const auto cold = everything(call);
        EXPECT_EQ(warm.first, cold.first);
        EXPECT_TRUE(warm.second == cold.second);
        EXPECT_FALSE(warm.second.empty());
    }
    UnloadSpriteFont(baked->id);
}

// A text too long for the cache of texts is shaped on every call, from the
// cache of words: once its words were seen, no call shapes or allocates.
TEST_F(ShapedCalls, ALongTextIsShapedFromTheCacheOfWordsWithoutAllocating) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    std::string text;
    while (text.size() < 72000) text += "مرحبا بالعالم، هذا نص عربي طويل ";
    const auto baked = Bake(face, text);
    ASSERT_TRUE(baked);
    CountingShaper shaper;
    SetSpriteFontShaper(&shaper);
    ASSERT_TRUE(shaper.ShapesByWord(baked->id));
    TextCall call;
    call.font = baked->id;
    call.text = text.c_str();
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = 400;
    Everything(call);
    const std::size_t calls = shaper.calls;
    const SpriteFontShapingStats before = GetSpriteFontShapingStats();
    counting_new::Start();
    Everything(call);
    EXPECT_EQ(counting_new::Stop(), 0u);
    const SpriteFontShapingStats after = GetSpriteFontShapingStats();
    EXPECT_EQ(shaper.calls, calls) << "every word found";
    EXPECT_GT(after.misses, before.misses) << "not kept in the cache of texts";
    EXPECT_EQ(after.wordMisses, before.wordMisses);
    EXPECT_GT(after.wordHits, before.wordHits + 1000);
    UnloadSpriteFont(baked->id);
}

// Many distinct words: the cache of words keeps at most its bytes, and a
// word used in every text stays while the oldest go.
TEST_F(ShapedCalls, TheCacheOfWordsIsBoundedInBytesAndKeepsWordsInUse) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    // Three-letter words of 28 letters (U+0628..U+063A, U+0641..U+0649).
    const auto letter = [](int i) {
        const char32_t c = i < 19 ? U'\u0628' + i : U'\u0641' + (i - 19);
        return std::string{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    };
    const auto word = [&](int n) { return letter(n % 28) + letter(n / 28 % 28) + letter(n / 784 % 28); };
    const std::string kept = "مرحبا ";
    std::string all = kept;
    for (int i = 0; i < 28; ++i) all += letter(i);
    const auto baked = Bake(face, all);
    ASSERT_TRUE(baked);
    EnableSpriteFontShaping();
    ReleaseSpriteFontScratch();
    TextCall call;
    call.font = baked->id;
    std::size_t most = 0;
    for (int line = 0; line < 200; ++line) {
        std::string text = kept;
        for (int w = 0; w < 100; ++w) text += word(line * 100 + w) + " ";
        call.text = text.c_str();
        MeasureSpriteText(call);
        most = std::max<std::size_t>(most, GetSpriteFontShapingStats().cachedWordBytes);
    }
    EXPECT_LE(most, kShapingWordCacheBytes);
    EXPECT_GT(most, kShapingWordCacheBytes / 2) << "filled";
    EXPECT_GT(GetSpriteFontShapingStats().cachedWords, 1000u);
    const SpriteFontShapingStats full = GetSpriteFontShapingStats();
    const std::string probe = kept + word(0) + " ";
    call.text = probe.c_str();
    MeasureSpriteText(call);
    EXPECT_EQ(GetSpriteFontShapingStats().wordHits, full.wordHits + 1) << "the word in every text stays";
    EXPECT_EQ(GetSpriteFontShapingStats().wordMisses, full.wordMisses + 1) << "the first text's words went";
    ReleaseSpriteFontScratch();
    EXPECT_EQ(GetSpriteFontShapingStats().cachedWordBytes, 0u);
    UnloadSpriteFont(baked->id);
}

}  // namespace

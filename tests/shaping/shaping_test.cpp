// The HarfBuzz shaper on fonts baked for shaping: it shapes from the tables
// in the font exactly as hb-shape does from the face file (goldens.txt), it
// refuses what it cannot shape, and through the engine the shaped glyphs
// reach quads, caret stops, the cache and kept texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "code_page_names.h"
#include "face_shaping.h"
#include "file_io.h"
#include "recording_platform.h"
#include "truetype.h"
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

using test_support::RecordingPlatform;
using test_support::ScopedPlatform;

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";

std::string FacePath(const std::string& name) { return name.rfind("Amiri", 0) == 0 ? kAmiri : kNoto + name; }

constexpr std::uint32_t Tag(const char* s) {
    return std::uint32_t{static_cast<unsigned char>(s[0])} << 24 | std::uint32_t{static_cast<unsigned char>(s[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(s[2])} << 8 | std::uint32_t{static_cast<unsigned char>(s[3])};
}

struct Glyph {
    std::uint32_t glyph, cluster;
    std::int32_t advance, x, y;
    bool operator==(const Glyph&) const = default;
};

std::string Show(const std::vector<Glyph>& glyphs) {
    std::string s;
    for (const Glyph& g : glyphs)
        s += std::to_string(g.glyph) + "=" + std::to_string(g.cluster) + "@" + std::to_string(g.x) + "," +
             std::to_string(g.y) + "+" + std::to_string(g.advance) + " ";
    return s;
}

// hb-shape's "[g=c@x,y+a|...]" (the offsets only when not both 0).
std::vector<Glyph> ParseGlyphs(const std::string& text) {
    std::vector<Glyph> out;
    std::string body = text.substr(1, text.size() - 2);
    std::stringstream items(body);
    std::string item;
    while (std::getline(items, item, '|')) {
        Glyph g{};
        int read = 0;
        if (item.find('@') != std::string::npos)
            read = std::sscanf(item.c_str(), "%u=%u@%d,%d+%d", &g.glyph, &g.cluster, &g.x, &g.y, &g.advance) == 5;
        else
            read = std::sscanf(item.c_str(), "%u=%u+%d", &g.glyph, &g.cluster, &g.advance) == 3;
        if (!read) return {};
        out.push_back(g);
    }
    return out;
}

struct Golden {
    std::string face, script, direction, before, text, after;
    std::vector<Glyph> glyphs;  // as hb-shape prints them: in the order they show
};

std::vector<Golden> ReadGoldens() {
    std::vector<Golden> goldens;
    std::ifstream in(GOLDENS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t')) fields.push_back(field);
        if (fields.size() != 7) continue;
        goldens.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], ParseGlyphs(fields[6])});
    }
    return goldens;
}

// A face baked for shaping with just the characters of the texts, loaded.
struct Baked {
    std::vector<std::uint8_t> block;
    FontId id = 0;
};

std::unique_ptr<Baked> Bake(const std::string& path, const std::string& texts, std::int32_t pixels, FontId id = AutoId) {
    std::vector<std::uint8_t> face;
    std::string why;
    if (!sftools::ReadFile(path, &face, &why)) return nullptr;
    auto characters = sftools::Utf8Characters(texts, &why);
    if (!characters) return nullptr;
    font_maker::Style style;
    style.pixelSize = pixels;
    auto baked = std::make_unique<Baked>();
    std::vector<std::string> notes;
    const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, font_maker::Packing::Tight,
                                                  &baked->block, &notes, *characters, 0, {}, sftools::Compression::Default(), true);
    if (!status.ok()) {
        ADD_FAILURE() << path << ": " << status.message;
        return nullptr;
    }
    SpriteFontLoadReport report;
    baked->id = LoadSpriteFontChecked(id, baked->block.data(), baked->block.size(), &report);
    if (baked->id == 0) {
        ADD_FAILURE() << path << ": " << report.message;
        return nullptr;
    }
    return baked;
}

std::vector<Glyph> ShapeRun(FontId font, const std::string& whole, std::size_t begin, std::size_t end,
                            const std::string& script, bool rightToLeft) {
    SpriteFontShaper& shaper = GetHarfBuzzSpriteFontShaper();
    const ShapingRun run{font, whole.data(), whole.size(), static_cast<std::uint32_t>(begin),
                         static_cast<std::uint32_t>(end), Tag(script.c_str()), rightToLeft};
    const std::size_t count = shaper.Shape(run, nullptr, 0);
    std::vector<ShapedGlyph> out(count);
    if (count == 0 || shaper.Shape(run, out.data(), count) != count) return {};
    std::vector<Glyph> glyphs;
    for (const ShapedGlyph& g : out) glyphs.push_back({g.glyph, g.cluster, g.advance, g.offsetX, g.offsetY});
    return glyphs;
}

class Shaping : public ::testing::Test {
protected:
    void SetUp() override {
        if (!font_maker::ShapingAvailable()) GTEST_SKIP() << "this build has no HarfBuzz subsetter";
        InitSpriteFonts();
    }
    void TearDown() override { DisableSpriteFontShaping(); }
    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
};

// Every golden line: the font baked from the face with the texts' characters,
// and the face loaded at run time, shape each run to hb-shape's glyphs,
// clusters, advances and offsets.
TEST_F(Shaping, BakedFontsShapeAsHbShapeDoesFromTheFace) {
    const std::vector<Golden> goldens = ReadGoldens();
    ASSERT_GE(goldens.size(), 10u) << "cannot read " << GOLDENS_FILE;
    std::map<std::string, std::string> textsOf;
    for (const Golden& g : goldens) textsOf[g.face] += g.before + g.text + g.after;
    std::size_t checked = 0;
    for (const auto& [face, texts] : textsOf) {
        SCOPED_TRACE(face);
        if (!std::filesystem::exists(FacePath(face))) {
            std::printf("skipped: %s is not installed (fonts-noto-core, fonts-hosny-amiri)\n", FacePath(face).c_str());
            continue;
        }
        const auto baked = Bake(FacePath(face), texts, 16);
        ASSERT_TRUE(baked);
        EXPECT_TRUE(GetHarfBuzzSpriteFontShaper().Shapes(baked->id));
        const FontId runTime = LoadSpriteFontFace(AutoId, FacePath(face).c_str(), FaceOptions{.pixelSize = 16.0f});
        ASSERT_NE(runTime, 0u) << GetSpriteFontFaceError();
        EXPECT_TRUE(GetHarfBuzzSpriteFontShaper().Shapes(runTime));
        for (const FontId font : {baked->id, runTime})
        for (const Golden& g : goldens) {
            if (g.face != face) continue;
            SCOPED_TRACE(g.before + "[" + g.text + "]" + g.after);
            ASSERT_FALSE(g.glyphs.empty());
            const std::string whole = g.before + g.text + g.after;
            const bool rtl = g.direction == "rtl";
            std::vector<Glyph> expected = g.glyphs;
            if (rtl) std::reverse(expected.begin(), expected.end());  // text order
            for (Glyph& e : expected) e.cluster += static_cast<std::uint32_t>(g.before.size());
            const auto got = ShapeRun(font, whole, g.before.size(), g.before.size() + g.text.size(), g.script, rtl);
            EXPECT_EQ(got, expected) << (font == runTime ? "run-time face\n" : "baked\n")
                                     << "got      " << Show(got) << "\nexpected " << Show(expected);
            ++checked;
        }
        UnloadSpriteFont(baked->id);
        UnloadSpriteFont(runTime);
    }
    if (checked == 0) GTEST_SKIP() << "none of the faces is installed";
}

// Every fully-qualified sequence of Unicode's emoji test file (families,
// skin tones, flags, keycaps, tags) is one glyph of Noto Color Emoji loaded
// at run time, never its parts.
TEST_F(Shaping, EmojiSequencesAreOneGlyphOfTheColourFace) {
    const std::string face = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    const std::string tests = "/usr/share/unicode/emoji/emoji-test.txt";
    if (!std::filesystem::exists(face) || !std::filesystem::exists(tests))
        GTEST_SKIP() << face << " or " << tests << " is absent (fonts-noto-color-emoji, unicode-data)";
    EnableSpriteFontShaping();
    const FontId font = LoadSpriteFontFace(AutoId, face.c_str(), FaceOptions{.pixelSize = 24.0f});
    ASSERT_NE(font, 0u) << GetSpriteFontFaceError();
    std::ifstream in(tests);
    std::string line;
    std::size_t sequences = 0, joined = 0;
    std::vector<std::string> wrong;
    while (std::getline(in, line)) {
        const std::size_t semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos ||
            line.find("fully-qualified", semicolon) == std::string::npos)
            continue;
        std::istringstream points(line.substr(0, semicolon));
        std::string utf8, hex;
        std::size_t count = 0;
        while (points >> hex) {
            const auto c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            if (c < 0x80) utf8 += static_cast<char>(c);
            else if (c < 0x800) utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
            else
                utf8 += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                         static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
            ++count;
        }
        ++sequences;
        GlyphQuad quads[8];
        const std::size_t drawn = SpriteFontTextQuadsUtf8(font, 0, 0, utf8.c_str(), 1.0f, quads, 8);
        if (drawn == 1 && quads[0].glyph != 0) ++joined;
        else if (wrong.size() < 10) wrong.push_back(line.substr(0, semicolon) + "-> " + std::to_string(drawn) + " quads");
        (void)count;
    }
    EXPECT_GT(sequences, 3600u);
    EXPECT_EQ(joined, sequences) << [&] {
        std::string s;
        for (const std::string& w : wrong) s += w + "\n";
        return s;
    }();
    // A face loaded at run time sets its script right with the shaper only.
    const std::string devanagari = FacePath("NotoSansDevanagari-Regular.ttf");
    if (std::filesystem::exists(devanagari)) {
        const FontId deva = LoadSpriteFontFace(AutoId, devanagari.c_str(), FaceOptions{.pixelSize = 16.0f});
        ASSERT_NE(deva, 0u);
        EXPECT_EQ(GetSpriteFontUnshapedCharacters(deva, "\u0915\u094D\u0937", nullptr, 0), 0u);
        DisableSpriteFontShaping();
        EXPECT_EQ(GetSpriteFontUnshapedCharacters(deva, "\u0915\u094D\u0937", nullptr, 0), 3u) << "ka, virama, ssa";
        EnableSpriteFontShaping();
        UnloadSpriteFont(deva);
    }
    // Without the shaper a family is its three people.
    const char* family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    DisableSpriteFontShaping();
    GlyphQuad parts[4];
    EXPECT_EQ(SpriteFontTextQuadsUtf8(font, 0, 0, family, 1.0f, parts, 4), 3u);
    const FaceStats stats = GetSpriteFontFaceStats(font);
    std::printf("%zu sequences, %llu glyphs rasterised, %llu evicted\n", sequences,
                static_cast<unsigned long long>(stats.rasterised), static_cast<unsigned long long>(stats.evicted));
    UnloadSpriteFont(font);
}

// What the shaper cannot shape gives 0 glyphs, never a crash or a read past
// the text; a font unloaded and another loaded under its id is shaped from
// the new one's tables.
TEST_F(Shaping, RefusesWhatItCannotShapeAndFollowsReloads) {
    const std::string hebrew = kNoto + "NotoSansHebrew-Regular.ttf", arabic = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(hebrew) || !std::filesystem::exists(arabic))
        GTEST_SKIP() << "Noto Sans Hebrew or Arabic is not installed (fonts-noto-core)";
    const std::string shalom = "שָׁלוֹם", salam = "سلام";
    auto font = Bake(hebrew, shalom, 20, 7);
    ASSERT_TRUE(font);
    SpriteFontShaper& shaper = GetHarfBuzzSpriteFontShaper();
    ShapedGlyph out[64];
    const ShapingRun good{7, shalom.data(), shalom.size(), 0, static_cast<std::uint32_t>(shalom.size()), Tag("Hebr"), true};
    ASSERT_GT(shaper.Shape(good, out, 64), 0u);

    struct Bad {
        const char* why;
        ShapingRun run;
    };
    const Bad bad[] = {
        {"no text", {7, nullptr, shalom.size(), 0, 4, Tag("Hebr"), true}},
        {"run past the text", {7, shalom.data(), shalom.size(), 0, static_cast<std::uint32_t>(shalom.size() + 1), Tag("Hebr"), true}},
        {"run starting past the text", {7, shalom.data(), shalom.size(), 100, 104, Tag("Hebr"), true}},
        {"empty run", {7, shalom.data(), shalom.size(), 4, 4, Tag("Hebr"), true}},
        {"backward run", {7, shalom.data(), shalom.size(), 6, 2, Tag("Hebr"), true}},
        {"absurd length", {7, shalom.data(), std::size_t{1} << 40, 0, 4, Tag("Hebr"), true}},
        {"unknown font", {12345, shalom.data(), shalom.size(), 0, 4, Tag("Hebr"), true}},
        {"no font", {0, shalom.data(), shalom.size(), 0, 4, Tag("Hebr"), true}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        EXPECT_EQ(shaper.Shape(b.run, nullptr, 0), 0u);
        EXPECT_EQ(shaper.Shape(b.run, out, 64), 0u);
    }
    EXPECT_FALSE(shaper.Shapes(12345));

    // A font baked without tables is not one the shaper takes.
    {
        std::vector<std::uint8_t> face, block;
        std::string why;
        ASSERT_TRUE(sftools::ReadFile(hebrew, &face, &why));
        const std::vector<std::uint32_t> chars = {0x05E9, 0x05B8};
        font_maker::Style style;
        style.pixelSize = 12;
        std::vector<std::string> notes;
        ASSERT_TRUE(font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, font_maker::Packing::Tight,
                                              &block, &notes, chars).ok());
        ASSERT_NE(LoadSpriteFontChecked(8, block.data(), block.size(), nullptr), 0u);
        EXPECT_FALSE(shaper.Shapes(8));
        EXPECT_EQ(shaper.Shape({8, shalom.data(), shalom.size(), 0, 4, Tag("Hebr"), true}, out, 64), 0u);
        UnloadSpriteFont(8);
    }

    // Fewer slots than glyphs: the first ones written, never more, and all counted.
    const std::size_t all = shaper.Shape(good, nullptr, 0);
    ASSERT_GT(all, 2u);
    ShapedGlyph two[3] = {};
    two[2].glyph = 0xDEAD;
    EXPECT_EQ(shaper.Shape(good, two, 2), all);
    EXPECT_EQ(two[0].glyph, out[0].glyph);
    EXPECT_EQ(two[1].glyph, out[1].glyph);
    EXPECT_EQ(two[2].glyph, 0xDEADu);

    // The same id, another font: its own glyphs, not the unloaded one's.
    UnloadSpriteFont(7);
    EXPECT_FALSE(shaper.Shapes(7));
    font.reset();
    auto other = Bake(arabic, salam, 20, 7);
    ASSERT_TRUE(other);
    const auto again = ShapeRun(7, salam, 0, salam.size(), "Arab", true);
    const auto fresh = [&] {
        // A second id for the same font bytes, shaped from scratch.
        const FontId id = LoadSpriteFontChecked(9, other->block.data(), other->block.size(), nullptr);
        auto glyphs = ShapeRun(id, salam, 0, salam.size(), "Arab", true);
        UnloadSpriteFont(9);
        return glyphs;
    }();
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(again, fresh);
    UnloadSpriteFont(7);
}

struct Line {
    const char* face;
    std::string text;
    const char* script;
    bool rightToLeft;
};

class ShapedText : public Shaping {
protected:
    std::vector<GlyphQuad> Quads(FontId font, const std::string& text) {
        TextCall call;
        call.font = font;
        call.text = text.c_str();
        call.style = &style_;
        std::vector<GlyphQuad> quads(GetSpriteTextQuads(call, nullptr, 0));
        quads.resize(GetSpriteTextQuads(call, quads.data(), quads.size()));
        return quads;
    }
    std::vector<std::uint32_t> StopIndices(FontId font, const std::string& text) {
        TextCall call;
        call.font = font;
        call.text = text.c_str();
        call.style = &style_;
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        stops.resize(GetSpriteTextCaretStops(call, stops.data(), stops.size()));
        std::vector<std::uint32_t> at;
        for (const CaretStop& s : stops) at.push_back(s.textIndex);
        return at;
    }
    static std::vector<std::uint32_t> GlyphsOf(const std::vector<GlyphQuad>& quads) {
        std::vector<std::uint32_t> glyphs;
        for (const GlyphQuad& q : quads) glyphs.push_back(q.glyph);
        return glyphs;
    }
    TextStyle style_{};
};

// Through the engine: the quads carry the shaped glyphs in the order they
// show, the caret steps cluster by cluster, a text drawn twice is shaped
// once, a kept text gives the same quads, and without the shaper the
// characters' own glyphs come back.
TEST_F(ShapedText, QuadsStopsCacheAndKeptTextsFollowTheShaper) {
    const Line lines[] = {
        {"NotoSansArabic-Regular.ttf", "مرحبا", "Arab", true},
        {"NotoSansDevanagari-Regular.ttf", "क्षत्रिय", "Deva", false},
        {"NotoSansHebrew-Regular.ttf", "שָׁלוֹם", "Hebr", true},
    };
    std::size_t checked = 0;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.face);
        if (!std::filesystem::exists(kNoto + line.face)) {
            std::printf("skipped: %s%s is not installed (fonts-noto-core)\n", kNoto.c_str(), line.face);
            continue;
        }
        const auto baked = Bake(kNoto + line.face, line.text, 32);
        ASSERT_TRUE(baked);
        const FontId font = baked->id;
        DisableSpriteFontShaping();
        const auto plain = Quads(font, line.text);
        ASSERT_TRUE(EnableSpriteFontShaping());

        // What the shaper makes of the whole text, in the order it shows.
        auto shaped = ShapeRun(font, line.text, 0, line.text.size(), line.script, line.rightToLeft);
        ASSERT_FALSE(shaped.empty());
        std::set<std::uint32_t> clusters;
        for (const Glyph& g : shaped) clusters.insert(g.cluster);
        std::vector<std::uint32_t> visual;
        for (const Glyph& g : shaped) visual.push_back(g.glyph);
        if (line.rightToLeft) std::reverse(visual.begin(), visual.end());

        const auto before = GetSpriteFontShapingStats();
        const auto quads = Quads(font, line.text);
        const auto afterFirst = GetSpriteFontShapingStats();
        EXPECT_EQ(GlyphsOf(quads), visual);
        EXPECT_NE(GlyphsOf(quads), GlyphsOf(plain));
        EXPECT_GE(afterFirst.misses, before.misses + 1);

        // A stop at each cluster's start and one at the end.
        std::vector<std::uint32_t> expectedStops(clusters.begin(), clusters.end());
        expectedStops.push_back(static_cast<std::uint32_t>(line.text.size()));
        auto stops = StopIndices(font, line.text);
        std::sort(stops.begin(), stops.end());
        EXPECT_EQ(stops, expectedStops);

        // Drawn again: found in the cache.
        const auto second = Quads(font, line.text);
        const auto afterSecond = GetSpriteFontShapingStats();
        EXPECT_EQ(afterSecond.misses, afterFirst.misses);
        EXPECT_GT(afterSecond.hits, afterFirst.hits);
        EXPECT_EQ(GlyphsOf(second), GlyphsOf(quads));

        // Kept: the same quads as the immediate call.
        SpriteTextLayout layout;
        const SpriteTextHandle kept = CreateSpriteText(font, line.text.c_str(), layout);
        ASSERT_NE(kept, 0u);
        std::vector<GlyphQuad> keptQuads(quads.size() + 8);
        keptQuads.resize(SpriteTextQuads(kept, 0, 0, style_, keptQuads.data(), keptQuads.size()));
        ASSERT_EQ(keptQuads.size(), quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(keptQuads[i].glyph, quads[i].glyph) << i;
            EXPECT_EQ(keptQuads[i].textIndex, quads[i].textIndex) << i;
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(keptQuads[i].x[c], quads[i].x[c]) << i;
                EXPECT_EQ(keptQuads[i].y[c], quads[i].y[c]) << i;
            }
        }

        // Shaping off: the characters' own glyphs again, kept text too.
        DisableSpriteFontShaping();
        EXPECT_EQ(GlyphsOf(Quads(font, line.text)), GlyphsOf(plain));
        std::vector<GlyphQuad> keptPlain(plain.size() + 8);
        keptPlain.resize(SpriteTextQuads(kept, 0, 0, style_, keptPlain.data(), keptPlain.size()));
        EXPECT_EQ(GlyphsOf(keptPlain), GlyphsOf(plain));
        DestroySpriteText(kept);
        UnloadSpriteFont(font);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "none of the faces is installed";
}


// A line's quads as text, to compare: glyph, character and corners.
std::string QuadsText(const std::vector<GlyphQuad>& quads) {
    std::string s;
    for (const GlyphQuad& q : quads) {
        s += std::to_string(q.glyph) + "=" + std::to_string(q.textIndex);
        for (int c = 0; c < 4; ++c) s += " " + std::to_string(q.x[c]) + "," + std::to_string(q.y[c]);
        s += "\n";
    }
    return s;
}

// Records the runs the engine hands the HarfBuzz shaper; the fonts in
// byWord go word by word.
struct RecordingShaper final : SpriteFontShaper {
    std::set<FontId> byWord;
    std::vector<std::string> runs;  // each run's bytes
    bool Shapes(FontId font) noexcept override { return GetHarfBuzzSpriteFontShaper().Shapes(font); }
    bool ShapesByWord(FontId font) noexcept override { return byWord.count(font) != 0; }
    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        runs.emplace_back(run.text + run.begin, run.end - run.begin);
        return GetHarfBuzzSpriteFontShaper().Shape(run, out, capacity);
    }
};

// A font that allows it is shaped a word (with its spaces) at a time, a
// mark after a space staying on it; one that refuses, a run at a time; a
// text sharing words with one shaped before shapes only its new words; and
// the quads are the same either way.
TEST_F(ShapedText, WordsAreShapedOnceEachWhereTheFontAllows) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"مرحبا بالعالم هذا", {"مرحبا ", "بالعالم ", "هذا"}},
        {" مرحبا  عربي ", {" ", "مرحبا  ", "عربي "}},
        {"مرحبا \u064Eبالعالم", {"مرحبا \u064Eبالعالم"}},  // a space and a mark are one cluster
    };
    const std::string later = "هذا نص مرحبا بالعالم هذا";
    std::string all = later;
    for (const Case& c : cases) all += c.text;
    const auto baked = Bake(face, all, 24);
    ASSERT_TRUE(baked);
    RecordingShaper shaper;
    std::vector<std::vector<GlyphQuad>> whole;
    for (const bool byWord : {false, true}) {
        SCOPED_TRACE(byWord ? "by word" : "by run");
        shaper.byWord.clear();
        if (byWord) shaper.byWord.insert(baked->id);
        SetSpriteFontShaper(&shaper);  // set again: what it said of the font is asked again
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].text);
            shaper.runs.clear();
            const auto quads = Quads(baked->id, cases[i].text);
            EXPECT_EQ(shaper.runs, byWord ? cases[i].pieces : std::vector<std::string>{cases[i].text});
            if (!byWord) whole.push_back(quads);
            else EXPECT_EQ(QuadsText(quads), QuadsText(whole[i]));
        }
        shaper.runs.clear();
        const auto before = GetSpriteFontShapingStats();
        const auto quads = Quads(baked->id, later);
        const auto after = GetSpriteFontShapingStats();
        if (!byWord) {
            EXPECT_EQ(shaper.runs, std::vector<std::string>{later});
            whole.push_back(quads);
            continue;
        }
        EXPECT_EQ(shaper.runs, (std::vector<std::string>{"هذا ", "نص "})) << "the others were shaped before";
        EXPECT_EQ(after.wordHits - before.wordHits, 3u);
        EXPECT_EQ(after.wordMisses - before.wordMisses, 2u);
        EXPECT_EQ(QuadsText(quads), QuadsText(whole.back()));
    }
    SetSpriteFontShaper(nullptr);
    UnloadSpriteFont(baked->id);
}

// With HarfBuzz and Debian's faces: each piece shaped alone gives the
// glyphs, clusters (moved by its offset), advances and offsets of the run
// shaped whole, for a font its lookups let go by word; one whose lookups
// take the space in does not.
TEST_F(Shaping, PiecesShapeAsTheWholeRunForAFontThatGoesByWord) {
    const Line lines[] = {
        {"NotoSansArabic-Regular.ttf", "بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ  لا إله إلا الله", "Arab",
         true},
        {"NotoSans-Regular.ttf", "Waffles of AVA, Tokyo's fjord  office", "Latn", false},
    };
    SpriteFontShaper& shaper = GetHarfBuzzSpriteFontShaper();
    std::size_t checked = 0;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.face);
        if (!std::filesystem::exists(kNoto + line.face)) {
            std::printf("skipped: %s%s is not installed (fonts-noto-core)\n", kNoto.c_str(), line.face);
            continue;
        }
        const auto baked = Bake(kNoto + line.face, line.text, 24);
        ASSERT_TRUE(baked);
        const FontId runTime = LoadSpriteFontFace(AutoId, (kNoto + line.face).c_str(), FaceOptions{.pixelSize = 24.0f});
        ASSERT_NE(runTime, 0u) << GetSpriteFontFaceError();
        for (const FontId font : {baked->id, runTime}) {
            SCOPED_TRACE(font == runTime ? "run-time face" : "baked");
            EXPECT_TRUE(shaper.ShapesByWord(font));
            const auto whole = ShapeRun(font, line.text, 0, line.text.size(), line.script, line.rightToLeft);
            ASSERT_FALSE(whole.empty());
            std::vector<Glyph> pieces;
            for (std::size_t begin = 0, end = 0; begin < line.text.size(); begin = end) {
                end = line.text.find_first_not_of(' ', line.text.find(' ', begin));
                if (end == std::string::npos) end = line.text.size();
                const std::string piece = line.text.substr(begin, end - begin);
                for (Glyph g : ShapeRun(font, piece, 0, piece.size(), line.script, line.rightToLeft)) {
                    g.cluster += static_cast<std::uint32_t>(begin);
                    pieces.push_back(g);
                }
            }
            EXPECT_EQ(pieces, whole) << "pieces " << Show(pieces) << "\nwhole  " << Show(whole);
        }
        UnloadSpriteFont(baked->id);
        UnloadSpriteFont(runTime);
        ++checked;
    }
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::filesystem::exists(dejavu)) {
        const FontId kerned = LoadSpriteFontFace(AutoId, dejavu.c_str(), FaceOptions{.pixelSize = 16.0f});
        ASSERT_NE(kerned, 0u) << GetSpriteFontFaceError();
        EXPECT_TRUE(shaper.Shapes(kerned));
        EXPECT_FALSE(shaper.ShapesByWord(kerned)) << "DejaVu Sans kerns the space";
        UnloadSpriteFont(kerned);
    }
    if (checked == 0) GTEST_SKIP() << "none of the faces is installed";
}


// hb-shape's glyphs of a text in a face at 40 px, advances and offsets in
// hundredths of a pixel; empty without hb-shape.
std::vector<Glyph> HbShapeAt40(const std::string& face, const std::string& text) {
    const std::string command = "hb-shape --font-size=4000 --no-glyph-names '" + face + "' '" + text + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out.size() > 2 && out.front() == '[' ? ParseGlyphs(out) : std::vector<Glyph>{};
}

// Counts the runs it is handed on their way to HarfBuzz.
struct CountingShaper final : SpriteFontShaper {
    std::size_t runs = 0;
    bool Shapes(FontId font) noexcept override { return GetHarfBuzzSpriteFontShaper().Shapes(font); }
    bool ShapesByWord(FontId font) noexcept override { return GetHarfBuzzSpriteFontShaper().ShapesByWord(font); }
    bool ShapesScript(FontId font, std::uint32_t script) noexcept override {
        return GetHarfBuzzSpriteFontShaper().ShapesScript(font, script);
    }
    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        ++runs;
        return GetHarfBuzzSpriteFontShaper().Shape(run, out, capacity);
    }
};

// Latin, Greek and Cyrillic in a face whose GPOS kerns them and whose GSUB
// joins "ffi" go to the shaper: the pen travels as far as hb-shape's within
// a pixel (its advances kept to the pixel along the line, not rounded one
// by one) and "office" shows hb-shape's f_f_i, baked or not. A face whose
// tables do nothing for Latin never reaches the shaper.
TEST_F(ShapedText, LatinGreekAndCyrillicTakeTheShaperWhereTheFontsTablesAsk) {
    const std::string noto = kNoto + "NotoSans-Regular.ttf";
    const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf";
    if (!std::filesystem::exists(noto) || !std::filesystem::exists(mono))
        GTEST_SKIP() << noto << " or " << mono << " is not installed (fonts-noto-core, fonts-dejavu-extra)";
    if (HbShapeAt40(noto, "A").empty()) GTEST_SKIP() << "hb-shape is not installed (libharfbuzz-bin)";
    CountingShaper shaper;
    SetSpriteFontShaper(&shaper);
    const FontId face = LoadSpriteFontFace(AutoId, noto.c_str(), FaceOptions{.pixelSize = 40.0f});
    ASSERT_NE(face, 0u) << GetSpriteFontFaceError();
    for (const std::string text : {"AVATAR To Wa Ty", "ΑΥΤΟ ΤΑΥΤΑ Γά", "ТАУ ГА УА Ту"}) {
        SCOPED_TRACE(text);
        double expected = 0.0;
        for (const Glyph& g : HbShapeAt40(noto, text)) expected += g.advance / 100.0;
        TextCall call;
        call.font = face;
        call.text = text.c_str();
        call.style = &style_;
        const std::size_t before = shaper.runs;
        const float length = MeasureSpriteText(call).length;
        EXPECT_GT(shaper.runs, before);
        EXPECT_NEAR(length, expected, 1.0);
    }
    std::vector<std::uint32_t> ligature;
    for (const Glyph& g : HbShapeAt40(noto, "office")) ligature.push_back(g.glyph);
    ASSERT_EQ(ligature.size(), 4u) << "o, f_f_i, c, e";
    EXPECT_EQ(GlyphsOf(Quads(face, "office")), ligature);
    // Baked with its tables, likewise.
    const auto baked = Bake(noto, "office", 40);
    ASSERT_TRUE(baked);
    EXPECT_EQ(GlyphsOf(Quads(baked->id, "office")), ligature);

    // DejaVu Sans Mono Oblique: its tables do nothing for Latin.
    const FontId inert = LoadSpriteFontFace(AutoId, mono.c_str(), FaceOptions{.pixelSize = 40.0f});
    ASSERT_NE(inert, 0u) << GetSpriteFontFaceError();
    EXPECT_TRUE(shaper.Shapes(inert));
    EXPECT_FALSE(shaper.ShapesScript(inert, Tag("Latn")));
    const std::string latin = "AVATAR To Wa Ty office";
    SetSpriteFontShaper(nullptr);
    const auto plain = QuadsText(Quads(inert, latin));
    SetSpriteFontShaper(&shaper);
    const std::size_t before = shaper.runs;
    EXPECT_EQ(QuadsText(Quads(inert, latin)), plain);
    EXPECT_EQ(shaper.runs, before);
    SetSpriteFontShaper(nullptr);
    UnloadSpriteFont(face);
    UnloadSpriteFont(baked->id);
    UnloadSpriteFont(inert);
}

// Each cache against its bound, as a line to compare.
std::string Use(const SpriteFontMemoryStats& m) {
    std::string s;
    for (const SpriteFontCacheUse& u : {m.shapedTextBytes, m.shapedWordBytes, m.laidLineBytes, m.scratchBytes, m.shaperFaces})
        s += std::to_string(u.used) + "/" + std::to_string(u.bound) + " ";
    return s;
}

// A thousand shaped fonts loaded, drawn and unloaded one after another,
// baked ones at a small id and at none and every tenth a face made at run
// time: each unload takes every entry made from the font out of every
// cache at once, the shaper's face too, so the caches are as they were
// before it loaded.
TEST_F(ShapedText, AnUnloadTakesItsFontsEntriesOutOfEveryCache) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    const std::string texts[] = {"مرحبا بالعالم", "هذا نص عربي", "abc مرحبا"};
    const auto baked = Bake(face, texts[0] + texts[1] + texts[2], 20);
    ASSERT_TRUE(baked);
    UnloadSpriteFont(baked->id);
    std::vector<std::uint8_t> file;
    std::string why;
    ASSERT_TRUE(sftools::ReadFile(face, &file, &why)) << why;
    ASSERT_TRUE(EnableSpriteFontShaping());
    // The working memory is every font's: grown once before counting.
    const auto draw = [&](FontId font) {
        for (const std::string& text : texts) {
            EXPECT_FALSE(Quads(font, text).empty());
            TextCall call;
            call.font = font;
            call.text = text.c_str();
            call.style = &style_;
            DrawSpriteText(call);
        }
    };
    const FontId other = LoadSpriteFontChecked(AutoId, baked->block.data(), baked->block.size(), nullptr);
    draw(other);
    const SpriteFontMemoryStats start = GetSpriteFontMemoryStats();
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        const FontId font = i % 10 == 9 ? LoadSpriteFontFaceMemory(i % 3 == 0 ? 12 : AutoId, file.data(), file.size(),
                                                                   FaceOptions{.pixelSize = 20.0f})
                            : LoadSpriteFontChecked(i % 2 == 0 ? 11 : AutoId, baked->block.data(), baked->block.size(), nullptr);
        ASSERT_NE(font, 0u) << SpriteFontLastError();
        draw(font);
        const SpriteFontMemoryStats held = GetSpriteFontMemoryStats();
        ASSERT_GT(held.shapedTextBytes.used, start.shapedTextBytes.used);
        ASSERT_GT(held.shapedWordBytes.used, start.shapedWordBytes.used);
        ASSERT_GT(held.laidLineBytes.used, start.laidLineBytes.used);
        ASSERT_EQ(held.shaperFaces.used, start.shaperFaces.used + 1);
        ASSERT_EQ(UnloadSpriteFont(font), 1);
        ASSERT_EQ(Use(GetSpriteFontMemoryStats()), Use(start));
    }
    // The font left loaded kept its entries throughout.
    const auto before = GetSpriteFontShapingStats();
    draw(other);
    EXPECT_EQ(GetSpriteFontShapingStats().misses, before.misses);
    UnloadSpriteFont(other);
    const SpriteFontMemoryStats end = GetSpriteFontMemoryStats();
    EXPECT_EQ(end.shapedTextBytes.used, 0u);
    EXPECT_EQ(end.shapedWordBytes.used, 0u);
    EXPECT_EQ(end.laidLineBytes.used, 0u);
    EXPECT_EQ(end.shaperFaces.used, 0u);
}

// Every bound is the config's, a zero field the default's: a tiny bound
// keeps its cache within it while many fonts and texts are drawn, the
// other caches at their defaults; a call without a config takes the
// defaults back.
TEST_F(ShapedText, EachCacheStaysWithinTheBoundGivenAtStartUp) {
    const std::string face = kNoto + "NotoSansArabic-Regular.ttf";
    if (!std::filesystem::exists(face)) GTEST_SKIP() << face << " is not installed (fonts-noto-core)";
    const std::vector<std::string> words = {"مرحبا", "بالعالم", "هذا", "نص", "عربي", "كتاب", "قلم", "بيت"};
    std::string all;
    for (const std::string& w : words) all += w + " ";
    const auto baked = Bake(face, all, 20);
    ASSERT_TRUE(baked);
    const SpriteFontConfig defaults{kShapingCacheBytes, kShapingWordCacheBytes, kShapingCacheBytes,
                                    std::size_t{16} << 20, 64};
    const auto fields = [](const SpriteFontConfig& c) {
        return std::vector<std::size_t>{c.shapedTextBytes, c.shapedWordBytes, c.laidLineBytes, c.scratchBytes, c.shaperFaces};
    };
    InitSpriteFonts(nullptr);
    EXPECT_EQ(fields(GetSpriteFontConfig()), fields(defaults));
    const SpriteFontConfig zero{};
    InitSpriteFonts(&zero);
    EXPECT_EQ(fields(GetSpriteFontConfig()), fields(defaults));

    struct Case {
        const char* name;
        SpriteFontConfig config;
    };
    const Case cases[] = {
        {"shaped texts", {6000, 0, 0, 0, 0}},
        {"words", {0, 2000, 0, 0, 0}},
        {"laid lines", {0, 0, 60000, 0, 0}},
        {"working memory", {0, 0, 0, 1, 0}},
        {"shaper's faces", {0, 0, 0, 0, 2}},
        {"all", {6000, 2000, 60000, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitSpriteFonts(&c.config);
        std::vector<std::size_t> expected = fields(c.config);
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i] == 0) expected[i] = fields(defaults)[i];
        ASSERT_EQ(fields(GetSpriteFontConfig()), expected);
        ASSERT_TRUE(EnableSpriteFontShaping());
        std::vector<FontId> fonts;
        for (int f = 0; f < 5; ++f)
            fonts.push_back(LoadSpriteFontChecked(AutoId, baked->block.data(), baked->block.size(), nullptr));
        std::size_t peakTexts = 0, peakLines = 0, peakFaces = 0;
        for (std::size_t i = 0; i < 200; ++i) {
            const std::string text = words[i % words.size()] + " " + words[i / words.size() % words.size()] + " " +
                                     std::to_string(i);
            EXPECT_FALSE(Quads(fonts[i % fonts.size()], text).empty());
            const SpriteFontMemoryStats m = GetSpriteFontMemoryStats();
            for (const SpriteFontCacheUse& u :
                 {m.shapedTextBytes, m.shapedWordBytes, m.laidLineBytes, m.scratchBytes, m.shaperFaces})
                ASSERT_LE(u.used, u.bound) << Use(m);
            EXPECT_EQ(fields({m.shapedTextBytes.bound, m.shapedWordBytes.bound, m.laidLineBytes.bound,
                              m.scratchBytes.bound, m.shaperFaces.bound}),
                      expected);
            peakTexts = std::max(peakTexts, m.shapedTextBytes.used);
            peakLines = std::max(peakLines, m.laidLineBytes.used);
            peakFaces = std::max(peakFaces, m.shaperFaces.used);
        }
        // Something was kept: the bound, not an empty cache, is what held.
        EXPECT_GT(peakTexts, 0u);
        EXPECT_GT(peakLines, 0u);
        EXPECT_GE(peakFaces, std::min<std::size_t>(expected[4], fonts.size()));
        for (const FontId font : fonts) UnloadSpriteFont(font);
        DisableSpriteFontShaping();
    }
    InitSpriteFonts();
    EXPECT_EQ(fields(GetSpriteFontConfig()), fields(defaults));
    UnloadSpriteFont(baked->id);
}

}  // namespace

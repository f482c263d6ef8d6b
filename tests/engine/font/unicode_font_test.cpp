// Fonts of code points on the recording platform: lookup, UTF-8 walking,
// pages, fallback chains, the missing-character glyph, kerning of code
// points and unloading.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

// U+65E5, U+672C, U+4E00, U+1F600 as UTF-8.
#define NICHI "\xE6\x97\xA5"
#define HON "\xE6\x9C\xAC"
#define ICHI "\xE4\xB8\x80"
#define GRIN "\xF0\x9F\x98\x80"

struct Shown {
    SpriteHandle sprite;
    std::int32_t x, y;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.sprite << ", " << s.x << ", " << s.y << "}"; }

class UnicodeFont : public ::testing::Test {
protected:
    void SetUp() override { InitSpriteFonts(); }

    FontId Load(const PackedFontBuilder& builder) {
        const std::vector<unsigned char> block = builder.Build();
        const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
        EXPECT_NE(id, 0u);
        return id;
    }

    // Where each glyph was displayed, through which 3D sprite.
    std::vector<Shown> Draw(FontId id, const char* utf8, std::int32_t x = 0, std::int32_t y = 0) {
        platform_.log.clear();
        DrawSpriteFontTextUtf8(id, x, y, utf8, -1.0f, -1.0f);
        return Displays();
    }
    std::vector<Shown> Displays() const {
        std::vector<Shown> out;
        for (const Call& c : platform_.log)
            if (c.op == Op::Display) out.push_back({c.handle, c.i[0], c.i[1]});
        return out;
    }
    static std::vector<GlyphQuad> Quads(FontId id, const char* utf8) {
        std::vector<GlyphQuad> quads(SpriteFontTextQuadsUtf8(id, 0, 0, utf8, -1.0f, nullptr, 0));
        EXPECT_EQ(SpriteFontTextQuadsUtf8(id, 0, 0, utf8, -1.0f, quads.data(), quads.size()), quads.size());
        return quads;
    }
    static std::vector<char32_t> CodePoints(FontId id, const char* utf8) {
        std::vector<char32_t> out;
        for (const GlyphQuad& q : Quads(id, utf8)) out.push_back(q.codePoint);
        return out;
    }
    static std::vector<char32_t> Missing(FontId id, const char* utf8) {
        std::vector<char32_t> out(GetSpriteFontMissingCharacters(id, utf8, nullptr, 0));
        EXPECT_EQ(GetSpriteFontMissingCharacters(id, utf8, out.data(), out.size()), out.size());
        return out;
    }

    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
};

}  // namespace

TEST_F(UnicodeFont, GlyphsAreFoundByCodePointAndTheFirstRecordWins) {
    const FontId id = Load(PackedFontBuilder()
                               .Glyphs({CellGlyphAt('A'), CellGlyphAt(0xE9, 0, 21), CellGlyphAt(0x65E5, 0, 30),
                                        CellGlyphAt(0x1F600, 0, 40), CellGlyphAt(0x1F600, 0, 99),
                                        CellGlyphAt(0, 0, 77), CellGlyphAt(0xD800, 0, 77),
                                        CellGlyphAt(0x110000, 0, 77), CellGlyphAt(0xFFFFFFFF, 0, 77)})
                               .Glyphs({CellGlyphAt(0x65E5, 0, 98), CellGlyphAt(0x10FFFF, 0, 5)}));
    const struct {
        char32_t c;
        bool has;
    } cases[] = {{'A', true},     {0xE9, true},     {0x65E5, true},      {0x1F600, true},
                 {0x10FFFF, true}, {'B', false},     {0x1F601, false},    {0xD800, false},
                 {0, false},      {0x110000, false}, {0xFFFFFFFF, false}, {0x100041, false}};
    for (const auto& c : cases) EXPECT_EQ(HasSpriteFontGlyph(id, c.c), c.has) << std::hex << std::uint32_t{c.c};
    // The advances show which record each character drew from.
    EXPECT_EQ(SpriteFontTextWidthUtf8(id, "A\xC3\xA9" NICHI GRIN, 1.0f), 20 + 21 + 30 + 40);
    EXPECT_EQ(CodePoints(id, "A" GRIN), (std::vector<char32_t>{'A', 0x1F600}));
    EXPECT_FALSE(HasSpriteFontGlyph(0x12345, 'A'));
}

// A font with no byte glyphs takes its line height from its records by code
// point: its lines stand apart.
TEST_F(UnicodeFont, RecordsByCodePointGiveTheLineHeight) {
    const FontId id = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A', 0, 20, 40), CellGlyphAt(0x65E5, 0, 30, 52)}));
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(id, &metrics));
    EXPECT_EQ(metrics.lineHeight, 52);
    const TextBlockExtent extent = SpriteFontMeasureBlockUtf8(id, "A\n" NICHI, 1.0f, TextBlock{});
    EXPECT_EQ((std::array{extent.width, extent.height, extent.lines}), (std::array{30, 104, 2}));
}

// ...and its reference box: turned, it draws as the same glyphs in byte slots do.
TEST_F(UnicodeFont, RecordsByCodePointGiveTheReferenceBox) {
    const FontId bytes = Load(PackedFontBuilder().Add(CellGlyph('A')).Glyphs({CellGlyphAt('A')}));
    const FontId codePoints = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}));
    std::vector<std::vector<Shown>> drawn;
    for (const FontId id : {bytes, codePoints}) {
        SetSpriteFontStyle(id, StyleRotation, 30.0f);
        SetSpriteFontStyle(id, StyleArc, 10.0f);
        drawn.push_back(Draw(id, "AAA", 100, 100));
        for (Shown& s : drawn.back()) s.sprite = 0;
    }
    EXPECT_EQ(drawn[1], drawn[0]);
}

TEST_F(UnicodeFont, AFontOfBytesAnswersThroughItsCodePage) {
    const FontId latin = Load(PackedFontBuilder().Add({CellGlyph('A'), CellGlyph(0xE9), CellGlyph(0x80)}));
    const FontId cyrillic = Load(PackedFontBuilder().Add({CellGlyph('A'), CellGlyph(0xE9)}).Metrics(44, 30, 1251));
    EXPECT_TRUE(HasSpriteFontGlyph(latin, 0xE9));
    EXPECT_TRUE(HasSpriteFontGlyph(latin, 0x20AC));  // the euro sign, slot 0x80 of Windows-1252
    EXPECT_FALSE(HasSpriteFontGlyph(latin, 0x0449));
    EXPECT_TRUE(HasSpriteFontGlyph(cyrillic, 0x0439));  // slot 0xE9 of Windows-1251
    EXPECT_FALSE(HasSpriteFontGlyph(cyrillic, 0xE9));
}

// A font whose records by code point copy its byte slots draws Latin text
// exactly as the byte forms do, in lines and in blocks (justification
// aside: a UTF-8 line without spaces spreads its room between its glyphs).
TEST_F(UnicodeFont, LatinTextDrawsAsItsByteSlots) {
    PackedFontBuilder builder;
    std::vector<CodePointRecord> records;
    for (unsigned char c : {'A', 'V', 'e', ' '}) {
        const Record r = CellGlyph(c, c == 'V' ? 1 : -2, c == 'e' ? 17 : 20);
        builder.Add(r);
        records.push_back({c, 0, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight});
    }
    const FontId font = Load(builder.Glyphs(records));
    auto trace = [&](auto draw) {
        platform_.log.clear();
        draw();
        return platform_.log;
    };
    const char* text = "AVe eVA";
    EXPECT_EQ(trace([&] { DrawSpriteFontTextUtf8(font, 5, 7, text, -1.0f, 1.5f); }),
              trace([&] { DrawSpriteFontText(font, 5, 7, text, -1.0f, 1.5f); }));
    TextBlock block;
    block.wrapWidth = 60;
    block.align = TextAlignCenter;
    EXPECT_EQ(trace([&] { DrawSpriteFontBlockUtf8(font, 5, 7, text, -1.0f, 1.0f, block); }),
              trace([&] { DrawSpriteFontBlock(font, 5, 7, text, -1.0f, 1.0f, block); }));
    EXPECT_EQ(SpriteFontTextWidthUtf8(font, text, 1.0f), SpriteFontTextWidth(font, text, 1.0f));
}

// Malformed sequences are skipped whole and never swallow the character after them.
TEST_F(UnicodeFont, MalformedUtf8IsSkipped) {
    const FontId id = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A'), CellGlyphAt('B'), CellGlyphAt(0x65E5)}));
    const char* const texts[] = {
        "A\xC0\x81" "B",          // overlong
        "A\xE0\x81\x81" "B",      // overlong, three bytes
        "A\xED\xA0\x80" "B",      // a surrogate
        "A\xF4\x90\x80\x80" "B",  // past U+10FFFF
        "A\xF8\x88\x80\x80\x80" "B",
        "A\xE6\x97" "B",          // cut before an ASCII byte
        "A\x80\xBF" "B",          // stray continuation bytes
        "A\xFF" "B",
        "AB\xE6\x97",             // cut by the end of the text
        "AB\xF0\x9F",
    };
    const std::vector<Shown> expected = Draw(id, "AB");
    ASSERT_EQ(expected.size(), 2u);
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Draw(id, text), expected);
        EXPECT_EQ(CodePoints(id, text), (std::vector<char32_t>{'A', 'B'}));
        EXPECT_EQ(SpriteFontTextWidthUtf8(id, text, 1.0f), 40);
        EXPECT_TRUE(Missing(id, text).empty());
    }
    EXPECT_EQ(CodePoints(id, "\xE6\x97" NICHI), (std::vector<char32_t>{0x65E5}));
}

// Page 1 decodes, page 2 does not, page 3 does not exist: their glyphs
// measure and move the pen but only the atlas and page 1 draw.
TEST_F(UnicodeFont, PagesDrawThroughTheirOwnSprites) {
    platform_.rejectNonPng = true;
    const FontId id = Load(PackedFontBuilder()
                               .Glyphs({CellGlyphAt('A'), CellGlyphAt(0x4E00, 1), CellGlyphAt(0x65E5, 2, 30),
                                        CellGlyphAt(0x672C, 3, 25), CellGlyphAt('B')})
                               .Page(1, TinyPng())
                               .Page(2, {'n', 'o', 't', ' ', 'p', 'n', 'g'})
                               .Page(1, {'i', 'g', 'n', 'o', 'r', 'e', 'd'}));
    const SpriteFont* font = GetSpriteFont(id);
    ASSERT_EQ(font->sprite3D, 101);
    const SpriteHandle page1 = 103;  // the page's sprite is 102
    EXPECT_EQ(Draw(id, "A" ICHI NICHI HON "B" ICHI, 100, 50),
              (std::vector<Shown>{{101, 98, 48}, {page1, 118, 48}, {101, 193, 48}, {page1, 213, 48}}));
    // One call per page switch: page 1's sprite is turned as the font's own.
    EXPECT_EQ(std::count(platform_.log.begin(), platform_.log.end(), Rotate(page1, 0.0f)), 2);
    // The tint reaches every page that decoded.
    platform_.log.clear();
    SetSpriteFontColor(id, 0x123456);
    EXPECT_EQ(platform_.log, (std::vector<Call>{Color(101, 0x123456), Color(page1, 0x123456)}));

    // The glyph of the page that did not decode shows nothing: no quad.
    const std::vector<GlyphQuad> quads = Quads(id, "A" ICHI NICHI "B");
    ASSERT_EQ(quads.size(), 3u);
    const struct {
        char32_t codePoint;
        std::uint32_t textIndex;
        std::int32_t page;
    } expected[] = {{'A', 0, 0}, {0x4E00, 1, 1}, {'B', 7, 0}};
    for (std::size_t i = 0; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].codePoint, expected[i].codePoint);
        EXPECT_EQ(quads[i].textIndex, expected[i].textIndex);
        EXPECT_EQ(quads[i].page, expected[i].page);
        EXPECT_EQ(quads[i].font, id);
        EXPECT_EQ(quads[i].code, 0);
    }
    EXPECT_EQ(quads[2].x[0], 20.0f + 20.0f + 30.0f - 2.0f);
}

TEST_F(UnicodeFont, FallbacksTakeWhatTheFontLacksOnItsBaseline) {
    // Fallbacks: a (the font's line height, baseline 20) has U+4E00; b (no
    // metrics, line height 60, so drawn at 44/60 of its pixels) has U+4E00 and U+65E5.
    const FontId a = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00, 0, 31)}).Metrics(44, 20, 0));
    const FontId b = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00, 0, 32), CellGlyphAt(0x65E5, 0, 33, 60)}));
    const SpriteHandle spriteA = GetSpriteFont(a)->sprite3D, spriteB = GetSpriteFont(b)->sprite3D;
    struct Case {
        const char* name;
        bool metrics;  // the font's baseline 30 from a metrics chunk, else its line height 44
        std::vector<Shown> shown;
    };
    const Case cases[] = {
        // b's baseline, 60 of its pixels below the line's top, lands on the
        // font's: its glyph top, 62 of them above, is 45.47 above (80 or 94).
        {"with metrics", true, {{0, 98, 48}, {spriteA, 118, 48 + 10}, {spriteB, 150, 35}}},
        {"without", false, {{0, 98, 48}, {spriteA, 118, 48 + 24}, {spriteB, 150, 49}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedFontBuilder builder;
        builder.Glyphs({CellGlyphAt('A')});
        if (c.metrics) builder.Metrics(44, 30, 0);
        const FontId font = Load(builder);
        const FontId chain[] = {a, b};
        EXPECT_EQ(SetSpriteFontFallbacks(font, chain, 2), 2);
        std::vector<Shown> expected = c.shown;
        expected[0].sprite = GetSpriteFont(font)->sprite3D;
        EXPECT_EQ(Draw(font, "A" ICHI NICHI, 100, 50), expected);
        EXPECT_EQ(SpriteFontTextWidthUtf8(font, "A" ICHI NICHI, 1.0f), 20 + 31 + 24);  // 33 x 44/60
        const std::vector<GlyphQuad> quads = Quads(font, "A" ICHI NICHI);
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_EQ((std::vector<FontId>{quads[0].font, quads[1].font, quads[2].font}),
                  (std::vector<FontId>{font, a, b}));
        EXPECT_TRUE(Missing(font, "A" ICHI NICHI).empty());
        EXPECT_FALSE(HasSpriteFontGlyph(font, 0x4E00));  // the font alone
    }
}

// A fallback's glyph is drawn at the font's size and in the font's tint,
// by the per-glyph calls and by the short way; the fallback keeps its own.
TEST_F(UnicodeFont, FallbackGlyphsTakeTheFontsSizeAndTint) {
    const FontId fallback = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00)}));
    const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}));
    SetSpriteFontFallbacks(font, &fallback, 1);
    SetSpriteFontColor(fallback, 0x00FF00);
    SetSpriteFontColor(font, 0x0000FF);
    const SpriteHandle own = GetSpriteFont(font)->sprite3D, other = GetSpriteFont(fallback)->sprite3D;
    platform_.log.clear();
    DrawSpriteFontTextUtf8(font, 0, 0, "A" ICHI, -1.0f, 2.0f);
    std::vector<Call> calls;
    for (const Call& c : platform_.log)
        if (c.op != Op::TexCoords) calls.push_back(c);
    EXPECT_EQ(calls, (std::vector<Call>{Rotate(own, 0.0f), Zoom(own, 128, 128), Display(own, -4, -4, 255),
                                        Zoom(other, 128, 128), Rotate(other, 0.0f), Color(other, 0x0000FF),
                                        Display(other, 36, -4, 255), Color(other, 0x00FF00)}));
    platform_.takesQuads = true;
    platform_.log.clear();
    DrawSpriteFontTextUtf8(font, 0, 0, "A" ICHI "A", -1.0f, 2.0f);
    std::vector<std::pair<SpriteHandle, std::int32_t>> tints;
    for (const Call& c : platform_.log)
        if (c.op == Op::Quad) tints.emplace_back(c.handle, c.i[0]);
    EXPECT_EQ(tints, (std::vector<std::pair<SpriteHandle, std::int32_t>>{{own, 0x0000FF}, {other, 0x0000FF}, {own, 0x0000FF}}));
    EXPECT_EQ(platform_.malformedQuads, 0u);
}

// The scale is the ratio of em sizes when both fonts say theirs (fonts of
// one pixel size but different line heights, as a Latin and a CJK face, keep
// their glyphs as they are), else of line heights.
TEST_F(UnicodeFont, FallbackScaleIsTheEmRatioWhenBothFontsSayTheirEm) {
    struct Case {
        const char* name;
        std::uint32_t fontEm, fallbackEm;  // 1/64 pixel; 0 unsaid
        std::int32_t width;                // of the fallback's 60-pixel advance
        std::int32_t zoom;                 // its drawn size, 64ths
    };
    const Case cases[] = {
        {"both ems, the fallback twice as large", 24 * 64, 48 * 64, 30, 32},
        {"the same em, taller lines", 24 * 64, 24 * 64, 60, 64},
        {"the fallback says no em: line heights", 24 * 64, 0, 44, 46},
        {"the font says no em: line heights", 0, 48 * 64, 44, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontId fallback =
            Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00, 0, 60, 60)}).Metrics(60, 48, 0, 0, 0, c.fallbackEm));
        const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}).Metrics(44, 30, 0, 0, 0, c.fontEm));
        ASSERT_EQ(SetSpriteFontFallbacks(font, &fallback, 1), 1);
        SpriteFontMetrics metrics{};
        ASSERT_TRUE(GetSpriteFontMetrics(fallback, &metrics));
        EXPECT_EQ(metrics.emSize, static_cast<float>(c.fallbackEm) / 64.0f);
        EXPECT_EQ(SpriteFontTextWidthUtf8(font, ICHI, 1.0f), c.width);
        platform_.log.clear();
        DrawSpriteFontTextUtf8(font, 0, 0, ICHI, -1.0f, 1.0f);
        const SpriteHandle other = GetSpriteFont(fallback)->sprite3D;
        std::int32_t zoom = -1;
        for (const Call& call : platform_.log)
            if (call.op == Op::Zoom && call.handle == other) zoom = call.i[0];
        EXPECT_EQ(zoom, c.zoom);
        UnloadSpriteFont(font);
        UnloadSpriteFont(fallback);
    }
}

// A fallback of another line height stands in at the font's size: its glyph
// k times as large in every metric lays out, measures and draws where the
// font's own glyph would, through every layout, plain and kept, while
// drawing from its own texture rectangle.
namespace {

struct Geometry {
    std::vector<std::array<float, 8>> corners;  // quads' x then y
    std::array<float, 4> bounds{};
    std::array<float, 4> extent{};  // width, height, lines, length
    std::vector<std::array<float, 5>> stops;
    std::vector<std::array<std::int32_t, 2>> zooms, displays;  // the per-glyph calls
    std::vector<std::array<float, 8>> shortWay;                 // the quad calls, sorted
    bool operator==(const Geometry&) const = default;
};

void PrintTo(const Geometry& g, std::ostream* os) {
    for (const auto& c : g.corners) *os << "[" << c[0] << " " << c[4] << " " << c[1] << " " << c[6] << "]";
    *os << " extent " << g.extent[0] << " x " << g.extent[1] << " length " << g.extent[3];
}

// k times the cell glyphs of U+4E00 at (64, 0) and of an ellipsis (advance
// 12) at (0, 64), their font's baseline k x 30.
PackedFontBuilder ScaledIchi(double k) {
    const auto times = [k](double v) { return static_cast<std::int16_t>(v * k); };
    return std::move(PackedFontBuilder()
                         .Glyphs({CodePointRecord{0x4E00, 0, times(-2), times(-2), times(20), times(44), 64, 0,
                                                  times(64), times(64)},
                                  CodePointRecord{0x2026, 0, times(-2), times(-2), times(12), times(44), 0, 64,
                                                  times(64), times(64)}})
                         .KerningUtf32({{0x4E00, 0x4E00, times(-4)}})
                         .Metrics(times(44), times(30), 0));
}

}  // namespace

TEST_F(UnicodeFont, FallbackOfAnotherLineHeightLaysOutAsTheFontsOwnGlyph) {
    const FontId reference = Load(PackedFontBuilder()
                                      .Glyphs({CellGlyphAt('A'), CellGlyphAt('B'), CellGlyphAt(0x4E00),
                                               CellGlyphAt(0x2026, 0, 12)})
                                      .KerningUtf32({{0x4E00, 0x4E00, -4}, {'B', 'A', -3}})
                                      .Metrics(44, 30, 0));
    // A pair of its own: a font without any never kerns, its fallbacks' pairs neither.
    const FontId font = Load(PackedFontBuilder()
                                 .Glyphs({CellGlyphAt('A'), CellGlyphAt('B')})
                                 .KerningUtf32({{'B', 'A', -3}})
                                 .Metrics(44, 30, 0));
    const char* text = "A" ICHI ICHI "B" ICHI;
    const TextPathPoint line[] = {{0.0f, 300.0f}, {400.0f, 200.0f}};

    struct Layout {
        const char* name;
        TextLayoutKind kind;
        TextStyle style;
        TextBlock block;
    };
    std::vector<Layout> layouts;
    const auto add = [&](const char* name, TextLayoutKind kind, auto&& change) {
        Layout l{name, kind, TextStyle{}, TextBlock{}};
        l.block.wrapWidth = 45;
        change(l.style, l.block);
        layouts.push_back(l);
    };
    add("straight", TextLayoutLine, [](TextStyle&, TextBlock&) {});
    add("straight at 1.5", TextLayoutLine, [](TextStyle& s, TextBlock&) { s.size = 1.5f; });
    add("cut", TextLayoutLine, [](TextStyle& s, TextBlock&) { s.maxLength = 45.0f; });
    add("turned", TextLayoutLine, [](TextStyle& s, TextBlock&) { s.rotation = 30.0f; });
    add("arced", TextLayoutLine, [](TextStyle& s, TextBlock&) { s.arc = 25.0f, s.size = 1.25f; });
    add("right to left", TextLayoutLine, [](TextStyle& s, TextBlock&) { s.direction = TextDirectionRtl; });
    add("block", TextLayoutBlock, [](TextStyle&, TextBlock&) {});
    add("turned block", TextLayoutBlock, [](TextStyle& s, TextBlock&) { s.rotation = -20.0f; });
    add("centred unwrapped block", TextLayoutBlock,
        [](TextStyle&, TextBlock& b) { b.wrapWidth = 0, b.align = TextAlignCenter; });
    add("justified block", TextLayoutBlock,
        [](TextStyle&, TextBlock& b) { b.wrapWidth = 70, b.align = TextAlignJustify; });
    add("block with an ellipsis", TextLayoutBlock, [](TextStyle&, TextBlock& b) { b.maxLines = 1; });
    add("circle", TextLayoutPath, [](TextStyle&, TextBlock&) {});
    add("polyline", TextLayoutPath, [](TextStyle& s, TextBlock&) { s.size = 0.75f; });

    const auto geometryOf = [&](FontId id, const Layout& l, bool kept) {
        SpriteTextLayout layout;
        layout.kind = l.kind;
        layout.block = l.block;
        if (std::string(l.name) == "circle") {
            layout.path.centerX = layout.path.centerY = 200.0f;
            layout.path.radius = 80.0f;
        } else {
            layout.path.kind = TextPathPolyline;
            layout.path.points = line;
            layout.path.count = 2;
        }
        layout.pathOffset = 10.0f;
        TextCall call;
        call.font = id;
        call.text = text;
        call.layout = layout;
        call.style = &l.style;
        call.x = 30;
        call.y = 40;
        const SpriteTextHandle handle = kept ? CreateSpriteText(id, text, layout) : 0;
        Geometry g;
        std::vector<GlyphQuad> quads(8);
        quads.resize(kept ? SpriteTextQuads(handle, 30, 40, l.style, quads.data(), quads.size())
                          : GetSpriteTextQuads(call, quads.data(), quads.size()));
        for (const GlyphQuad& q : quads)
            g.corners.push_back({q.x[0], q.x[1], q.x[2], q.x[3], q.y[0], q.y[1], q.y[2], q.y[3]});
        const TextBounds b = kept ? SpriteTextBounds(handle, 30, 40, l.style) : GetSpriteTextBounds(call);
        g.bounds = {b.left, b.top, b.right, b.bottom};
        const TextExtent e = kept ? MeasureSpriteText(handle, l.style) : MeasureSpriteText(call);
        g.extent = {static_cast<float>(e.width), static_cast<float>(e.height), static_cast<float>(e.lines), e.length};
        std::vector<CaretStop> stops(8);
        stops.resize(kept ? SpriteTextCaretStops(handle, 30, 40, l.style, stops.data(), stops.size())
                          : GetSpriteTextCaretStops(call, stops.data(), stops.size()));
        for (const CaretStop& s : stops) g.stops.push_back({static_cast<float>(s.textIndex), s.x0, s.y0, s.x1, s.y1});
        for (const bool quadWay : {false, true}) {
            platform_.takesQuads = quadWay;
            platform_.log.clear();
            if (kept) DrawSpriteText(handle, 30, 40, l.style);
            else DrawSpriteText(call);
            for (const Call& c : platform_.log) {
                if (c.op == Op::Zoom) g.zooms.push_back({c.i[0], c.i[1]});
                if (c.op == Op::Display) g.displays.push_back({c.i[0], c.i[1]});
                if (c.op == Op::Quad)
                    g.shortWay.push_back({c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.f[6], c.f[7]});
            }
        }
        platform_.takesQuads = false;
        std::sort(g.shortWay.begin(), g.shortWay.end());
        DestroySpriteText(handle);
        return g;
    };

    for (const double k : {1.0, 2.0, 0.5}) {
        const FontId fallback = Load(ScaledIchi(k));
        ASSERT_EQ(SetSpriteFontFallbacks(font, &fallback, 1), 1);
        for (const Layout& l : layouts) {
            for (const bool kept : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "x" << k << " " << l.name << (kept ? " kept" : ""));
                const Geometry want = geometryOf(reference, l, kept);
                const Geometry got = geometryOf(font, l, kept);
                EXPECT_EQ(got, want);
                EXPECT_FALSE(want.corners.empty());
                EXPECT_FALSE(want.displays.empty());
                EXPECT_FALSE(want.shortWay.empty());
            }
        }
        UnloadSpriteFont(fallback);
    }
}

// The figures for a fallback of twice the line height: half its box, half
// its advance and kerning, on the baseline; its texture rectangle its own.
TEST_F(UnicodeFont, DoubleLineHeightFallbackDrawsAtHalfItsBox) {
    const FontId fallback = Load(ScaledIchi(2.0));
    const FontId font = Load(PackedFontBuilder()
                                 .Glyphs({CellGlyphAt('A'), CellGlyphAt('B')})
                                 .KerningUtf32({{'B', 'A', -3}})
                                 .Metrics(44, 30, 0));
    SetSpriteFontFallbacks(font, &fallback, 1);
    const char* text = "A" ICHI ICHI "B";
    // A 20; each U+4E00 20 (40 at its own size), -4 between them (-8 at its own); B 20.
    EXPECT_EQ(SpriteFontTextWidthUtf8(font, text, 1.0f), 76);
    EXPECT_EQ(SpriteFontTextWidthUtf8(font, text, 2.0f), 152);
    // A line's height is its first glyph's line height: 88 of the fallback's pixels, 44 of the font's.
    EXPECT_EQ(SpriteFontTextHeightUtf8(font, ICHI "A", 1.0f), 44);
    const SpriteTextHandle leading = CreateSpriteText(font, ICHI "A", SpriteTextLayout{});
    EXPECT_EQ(MeasureSpriteText(leading, TextStyle{}).height, 44);
    DestroySpriteText(leading);
    const SpriteTextHandle kept = CreateSpriteText(font, text, SpriteTextLayout{});
    for (const bool fromKept : {false, true}) {
        SCOPED_TRACE(fromKept ? "kept" : "plain");
        std::vector<GlyphQuad> quads(4);
        ASSERT_EQ(fromKept ? SpriteTextQuads(kept, 0, 0, TextStyle{}, quads.data(), quads.size())
                           : SpriteFontTextQuadsUtf8(font, 0, 0, text, 1.0f, quads.data(), quads.size()),
                  4u);
        // Left, top, right, bottom of each drawn box and the rectangle it draws from.
        std::vector<std::array<float, 4>> boxes, rects;
        for (const GlyphQuad& q : quads) {
            boxes.push_back({std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), std::min({q.y[0], q.y[1], q.y[2], q.y[3]}),
                             std::max({q.x[0], q.x[1], q.x[2], q.x[3]}), std::max({q.y[0], q.y[1], q.y[2], q.y[3]})});
            rects.push_back({static_cast<float>(q.srcX), static_cast<float>(q.srcY), static_cast<float>(q.srcWidth),
                             static_cast<float>(q.srcHeight)});
        }
        EXPECT_EQ(boxes, (std::vector<std::array<float, 4>>{
                             {-2, -2, 62, 62}, {18, -2, 82, 62}, {34, -2, 98, 62}, {54, -2, 118, 62}}));
        EXPECT_EQ(rects[1], (std::array<float, 4>{64, 0, 128, 128}));
        EXPECT_EQ(quads[2].font, fallback);
        const TextBounds b = fromKept ? SpriteTextBounds(kept, 0, 0, TextStyle{})
                                      : SpriteFontTextBoundsUtf8(font, 0, 0, text, 1.0f);
        EXPECT_EQ((std::array<float, 4>{b.left, b.top, b.right, b.bottom}), (std::array<float, 4>{-2, -2, 118, 62}));
    }
    DestroySpriteText(kept);
    // The per-glyph calls zoom the fallback's sprite to the halved box.
    platform_.log.clear();
    DrawSpriteFontTextUtf8(font, 0, 0, text, -1.0f, 1.0f);
    std::vector<std::array<std::int32_t, 3>> zooms;
    for (const Call& c : platform_.log)
        if (c.op == Op::Zoom) zooms.push_back({static_cast<std::int32_t>(c.handle), c.i[0], c.i[1]});
    const auto other = static_cast<std::int32_t>(GetSpriteFont(fallback)->sprite3D);
    EXPECT_EQ(std::count(zooms.begin(), zooms.end(), std::array<std::int32_t, 3>{other, 64, 64}), 2);
}

// Quads of a block tell each character's byte offset in the text as given,
// across lines and multi-byte characters.
TEST_F(UnicodeFont, BlockQuadsTellWhereEachCharacterIs) {
    const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A'), CellGlyphAt('B'), CellGlyphAt(' '),
                                                         CellGlyphAt(0x65E5), CellGlyphAt(0x1F600)}));
    TextBlock block;
    block.wrapWidth = 50;
    const char* text = "A" NICHI "\n" GRIN " B" NICHI;
    std::vector<GlyphQuad> quads(SpriteFontBlockQuadsUtf8(font, 0, 0, text, 1.0f, block, nullptr, 0));
    ASSERT_EQ(SpriteFontBlockQuadsUtf8(font, 0, 0, text, 1.0f, block, quads.data(), quads.size()), 5u);
    std::vector<std::pair<char32_t, std::uint32_t>> where;
    for (const GlyphQuad& q : quads) where.emplace_back(q.codePoint, q.textIndex);
    // "B" and U+65E5 wrap to a third line; the space at the break is not drawn.
    EXPECT_EQ(where, (std::vector<std::pair<char32_t, std::uint32_t>>{
                         {'A', 0}, {0x65E5, 1}, {0x1F600, 5}, {'B', 10}, {0x65E5, 11}}));
}

TEST_F(UnicodeFont, FallbackChainsEndWhereTheyLoopAndLoseUnloadedFonts) {
    const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}));
    const FontId a = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00)}));
    const FontId b = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00), CellGlyphAt(0x65E5)}));
    const FontId c = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x672C)}));
    const FontId toA[] = {a}, toFontAndB[] = {font, b, a}, toC[] = {c};
    EXPECT_EQ(SetSpriteFontFallbacks(font, toA, 1), 1);
    EXPECT_EQ(SetSpriteFontFallbacks(a, toFontAndB, 3), 2);  // itself is left out
    EXPECT_EQ(SetSpriteFontFallbacks(b, toA, 1), 1);
    // font -> a -> {font, b} -> a: a loop, and b's glyphs are still found through a.
    EXPECT_EQ(Missing(font, "A" ICHI NICHI HON GRIN), (std::vector<char32_t>{0x672C, 0x1F600}));
    EXPECT_EQ(CodePoints(font, "A" ICHI NICHI HON), (std::vector<char32_t>{'A', 0x4E00, 0x65E5}));
    EXPECT_EQ(Quads(font, NICHI)[0].font, b);
    EXPECT_EQ(SetSpriteFontFallbacks(b, toC, 1), 1);
    EXPECT_EQ(Quads(font, HON)[0].font, c);

    EXPECT_EQ(UnloadSpriteFont(a), 1);  // leaves every chain: font now has none
    EXPECT_EQ(Missing(font, ICHI NICHI), (std::vector<char32_t>{0x4E00, 0x65E5}));
    const FontId toAAndB[] = {a, b};
    EXPECT_EQ(SetSpriteFontFallbacks(font, toAAndB, 2), 1);  // an unloaded id is left out
    EXPECT_EQ(Quads(font, ICHI)[0].font, b);
    EXPECT_EQ(SetSpriteFontFallbacks(font, nullptr, 5), 0);
    EXPECT_EQ(Missing(font, ICHI), (std::vector<char32_t>{0x4E00}));
}

TEST_F(UnicodeFont, AtMostSixteenFallbacksAreKept) {
    const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}));
    std::vector<FontId> chain;
    for (char32_t i = 0; i < 20; ++i) chain.push_back(Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00 + i)})));
    const std::vector<FontId> fonts = chain;
    chain.insert(chain.begin() + 3, {chain[0], chain[1], font, 0x7777777, 65534});  // repeats, itself, unknown ids
    EXPECT_EQ(SetSpriteFontFallbacks(font, chain.data(), chain.size()), 16);
    EXPECT_EQ(Quads(font, "\xE4\xB8\x8F")[0].font, fonts[15]);  // U+4E0F: the 16th
    EXPECT_EQ(Missing(font, "\xE4\xB8\x8F\xE4\xB8\x90"), (std::vector<char32_t>{0x4E10}));   // the 17th is not kept
}

TEST_F(UnicodeFont, TheMissingCharacterGlyph) {
    // The font has '?' and a maker's missing glyph (advance 15); a fallback has U+4E00.
    const FontId fallback = Load(PackedFontBuilder().Glyphs({CellGlyphAt(0x4E00, 0, 31)}));
    const CodePointRecord box = CellGlyphAt(0, 0, 15);
    struct Case {
        const char* name;
        bool makerGlyph;
        bool set;
        char32_t instead;
        std::vector<char32_t> drawn;  // of "A" U+65E5 "A"
        std::int32_t width;
    };
    const Case cases[] = {
        {"the maker's glyph by default", true, false, 0, {'A', 0x65E5, 'A'}, 55},
        {"none without one", false, false, 0, {'A', 'A'}, 40},
        {"0 skips", true, true, 0, {'A', 'A'}, 40},
        {"another character", true, true, '?', {'A', 0x65E5, 'A'}, 40 + 22},
        {"one only a fallback has", false, true, 0x4E00, {'A', 0x65E5, 'A'}, 40 + 31},
        {"one no font has", true, true, 0x672C, {'A', 'A'}, 40},
        {"no code point", true, true, 0x110000, {'A', 'A'}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedFontBuilder builder;
        builder.Glyphs({CellGlyphAt('A'), CellGlyphAt('?', 0, 22)});
        if (c.makerGlyph) builder.MissingGlyph(box);
        const FontId font = Load(builder);
        SetSpriteFontFallbacks(font, &fallback, 1);
        if (c.set) {
            EXPECT_EQ(SetSpriteFontMissingGlyph(font, c.instead), 1);
        }
        EXPECT_EQ(CodePoints(font, "A" NICHI "A"), c.drawn);
        EXPECT_EQ(SpriteFontTextWidthUtf8(font, "A" NICHI "A", 1.0f), c.width);
        EXPECT_EQ(Draw(font, "A" NICHI "A").size(), c.drawn.size());
        // Control characters are never replaced; the check still lists the character.
        EXPECT_EQ(CodePoints(font, "\x01" "A\x7F\xC2\x85"), (std::vector<char32_t>{'A'}));
        EXPECT_EQ(Missing(font, "A" NICHI), (std::vector<char32_t>{0x65E5}));
    }
    EXPECT_EQ(SetSpriteFontMissingGlyph(0x7777777, '?'), 0);
}

TEST_F(UnicodeFont, MissingCharactersAreListedOnceInOrder) {
    const FontId font = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A'), CellGlyphAt(' ')}));
    const char* text = "A" NICHI " x" NICHI GRIN "x\x01\xC0\x81" HON;
    EXPECT_EQ(Missing(font, text), (std::vector<char32_t>{0x65E5, 'x', 0x1F600, 0x672C}));
    char32_t two[3] = {0, 0, 0xABCD};
    EXPECT_EQ(GetSpriteFontMissingCharacters(font, text, two, 2), 4u);  // writes two, counts all
    EXPECT_EQ((std::vector<char32_t>(two, two + 3)), (std::vector<char32_t>{0x65E5, 'x', 0xABCD}));
    EXPECT_EQ(GetSpriteFontMissingCharacters(font, text, nullptr, 0), 4u);
    EXPECT_EQ(GetSpriteFontMissingCharacters(font, "", two, 3), 0u);
    EXPECT_EQ(GetSpriteFontMissingCharacters(font, nullptr, two, 3), 0u);
    EXPECT_EQ(GetSpriteFontMissingCharacters(0x7777777, text, two, 3), 0u);
}

// Pairs of code points kern UTF-8 lines and blocks; the first amount of a
// pair holds; SetSpriteFontKerning(false) draws the line unkerned.
TEST_F(UnicodeFont, KerningOfCodePoints) {
    const FontId font = Load(PackedFontBuilder()
                                 .Glyphs({CellGlyphAt('A'), CellGlyphAt('V'), CellGlyphAt(0x4E00)})
                                 .KerningUtf32({{'A', 'V', -7}, {'V', 0x4E00, 3}, {'A', 'V', -1},
                                                {'A', 0x110000, 9}, {0xD800, 'A', 9}})
                                 .KerningUtf32({{'V', 'A', 4}, {'V', 0x4E00, 8}}));
    const struct {
        char32_t first, second;
        std::int32_t amount;
    } pairs[] = {{'A', 'V', -7}, {'V', 0x4E00, 3}, {'V', 'A', 4}, {'V', 'V', 0},
                 {'A', 0x110000, 0}, {0xD800, 'A', 0}, {'B', 'V', 0}};
    for (const auto& p : pairs) EXPECT_EQ(GetSpriteFontKerning(font, p.first, p.second), p.amount);
    EXPECT_EQ(GetSpriteFontKerning(0x7777777, 'A', 'V'), 0);

    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(font, &metrics));
    EXPECT_EQ(Draw(font, "AV" ICHI), (std::vector<Shown>{{101, -2, -2}, {101, 11, -2}, {101, 34, -2}}));
    EXPECT_EQ(SpriteFontTextWidthUtf8(font, "AV" ICHI, 1.0f), 60 - 7 + 3);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        EXPECT_EQ(SetSpriteFontKerning(font, on), 1);
        TextBlock block;
        block.kerning = on;
        const std::vector<Shown> line = Draw(font, "AVA" ICHI, 3, 4);
        EXPECT_EQ(line[1].x, on ? 3 - 2 + 20 - 7 : 3 - 2 + 20);
        EXPECT_EQ(SpriteFontTextWidthUtf8(font, "AVA" ICHI, 1.0f), on ? 80 - 7 + 4 : 80);
        platform_.log.clear();
        DrawSpriteFontBlockUtf8(font, 3, 4, "AVA" ICHI, -1.0f, -1.0f, block);
        EXPECT_EQ(Displays(), line);
    }
    EXPECT_EQ(SetSpriteFontKerning(0x7777777, true), 0);
}

TEST_F(UnicodeFont, UnloadFreesTheFontAndItsSprites) {
    const FontId slot = 7;
    const std::vector<unsigned char> block =
        PackedFontBuilder().Add(CellGlyph('A')).Glyphs({CellGlyphAt('A'), CellGlyphAt(0x4E00, 1)}).Page(1, TinyPng()).Build();
    const FontId handle = LoadSpriteFont(slot, block.data(), block.size());
    ASSERT_EQ(GetSpriteFont(slot), GetSpriteFont(handle));
    const FontId user = Load(PackedFontBuilder().Glyphs({CellGlyphAt('B')}));
    SetSpriteFontFallbacks(user, &handle, 1);
    platform_.log.clear();

    EXPECT_EQ(UnloadSpriteFont(slot), 1);
    std::vector<Call> deleted;
    for (const Call& c : platform_.log) deleted.push_back(c);
    EXPECT_EQ(deleted, (std::vector<Call>{{Op::DeleteSprite3D, 103}, {Op::DeleteSprite, 102},
                                          {Op::DeleteSprite3D, 101}, {Op::DeleteSprite, 100}}));
    EXPECT_EQ(GetSpriteFont(slot), nullptr);
    EXPECT_EQ(GetSpriteFont(handle), nullptr);
    EXPECT_TRUE(Draw(handle, "A" ICHI).empty());
    platform_.log.clear();
    DrawSpriteFontText(handle, 0, 0, "A", -1.0f, -1.0f);
    EXPECT_TRUE(platform_.log.empty());
    EXPECT_EQ(SpriteFontTextWidthUtf8(handle, "A", 1.0f), 0);
    EXPECT_EQ(Missing(user, "B" ICHI), (std::vector<char32_t>{0x4E00}));  // it left the chain
    EXPECT_EQ(UnloadSpriteFont(handle), 0);
    EXPECT_EQ(UnloadSpriteFont(slot), 0);
    EXPECT_EQ(UnloadSpriteFont(0x7777777), 0);
    EXPECT_EQ(UnloadSpriteFont(AutoId), 0);
    // The slot takes a new font.
    EXPECT_NE(LoadSpriteFont(slot, block.data(), block.size()), 0u);
    EXPECT_TRUE(HasSpriteFontGlyph(slot, 0x4E00));
}

// Sprites that were never made are not deleted: a page index past a gap,
// a page or an atlas the platform refused.
TEST_F(UnicodeFont, UnloadDeletesOnlySpritesThatWereMade) {
    platform_.rejectNonPng = true;
    const FontId pages = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}).Page(3, TinyPng()).Page(2, {1, 2}));
    platform_.log.clear();
    EXPECT_EQ(UnloadSpriteFont(pages), 1);
    EXPECT_EQ(platform_.log, (std::vector<Call>{{Op::DeleteSprite3D, 103}, {Op::DeleteSprite, 102},
                                                {Op::DeleteSprite3D, 101}, {Op::DeleteSprite, 100}}));
    platform_.failSprite = true;
    const FontId refused = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}).Page(1, TinyPng()));
    platform_.log.clear();
    EXPECT_EQ(UnloadSpriteFont(refused), 1);
    EXPECT_TRUE(platform_.log.empty());
}

namespace {
long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}
}  // namespace

// A font of code points with a page and kerning, loaded and unloaded a
// thousand times: the process does not grow.
TEST_F(UnicodeFont, LoadingAndUnloadingKeepsMemoryFlat) {
    std::vector<CodePointRecord> records;
    for (char32_t c = 0x4E00; c < 0x4E00 + 2000; ++c) records.push_back(CellGlyphAt(c, c % 2));
    const std::vector<unsigned char> block = PackedFontBuilder()
                                                 .Glyphs(records)
                                                 .Page(1, TinyPng())
                                                 .KerningUtf32({{0x4E00, 0x4E01, -3}, {0x4E01, 0x4E02, 2}})
                                                 .Build();
    const FontId other = Load(PackedFontBuilder().Glyphs({CellGlyphAt('A')}));
    auto cycle = [&](int times) {
        for (int i = 0; i < times; ++i) {
            const FontId id = LoadSpriteFont(3, block.data(), block.size());
            SetSpriteFontFallbacks(other, &id, 1);
            ASSERT_EQ(UnloadSpriteFont(id), 1);
            platform_.log.clear();
        }
    };
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: the size grows by design.
    cycle(50);
    GTEST_SKIP() << "resident size means nothing under AddressSanitizer (its quarantine keeps freed memory)";
#endif
    cycle(50);  // the allocator settles
    const long before = ResidentBytes();
    if (before < 0) GTEST_SKIP() << "no /proc/self/statm";
    cycle(1000);
    const long grown = ResidentBytes() - before;
    std::printf("1000 loads and unloads of a %zu-byte font grew the process by %ld bytes\n", block.size(), grown);
    // One font holds about 220 KB; a leak of it would grow the process by 200 MB.
    EXPECT_LT(grown, 512 * 1024);
}

// UTF-8 blocks wrap where Unicode's line-breaking rules allow: between
// ideographs and kana, never before 。 or small kana, never after an opening
// bracket; a justified line without spaces spreads its room between glyphs.
TEST_F(UnicodeFont, Utf8BlocksWrapByUnicodesRules) {
    std::vector<CodePointRecord> glyphs;
    for (char32_t c : {U'日', U'本', U'語', U'の', U'テ', U'キ', U'ス', U'ト', U'。', U'ッ', U'（', U'A', U'B', U' '})
        glyphs.push_back(CellGlyphAt(c));  // every advance 20
    const FontId id = Load(PackedFontBuilder().Glyphs(glyphs).Metrics(24, 20, 0));
    // The line (0, 1, ...) each character of the text lands on, by its text index.
    const auto lines = [&](const char* text, std::int32_t wrap, TextAlign align = TextAlignLeft) {
        TextBlock block;
        block.wrapWidth = wrap;
        block.align = align;
        std::vector<GlyphQuad> quads(64);
        quads.resize(SpriteFontBlockQuadsUtf8(id, 0, 0, text, 1.0f, block, quads.data(), quads.size()));
        std::vector<std::pair<std::uint32_t, int>> at;
        for (const GlyphQuad& q : quads) at.emplace_back(q.textIndex, static_cast<int>((q.y[0] + 2.0f) / 24.0f));
        return std::make_pair(at, quads);
    };
    const struct {
        const char* text;
        std::int32_t wrap;
        std::vector<int> lineOf;  // per character, in order
    } cases[] = {
        {"日本語のテキスト", 100, {0, 0, 0, 0, 0, 1, 1, 1}},     // five fit; the rest go down
        {"日本語のテ。キ", 100, {0, 0, 0, 0, 1, 1, 1}},         // 。 never starts a line: テ goes down with it
        {"日本語のッキ", 80, {0, 0, 0, 1, 1, 1}},                // nor does small ッ
        {"日本語（日本", 80, {0, 0, 0, 1, 1, 1}},                // （ never ends a line
        {"AB AB AB", 100, {0, 0, 0, 0, 0, 1, 1}},                // Latin breaks after spaces (which hang)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> got;
        for (const auto& [index, line] : lines(c.text, c.wrap).first) got.push_back(line);
        // Spaces draw as quads too (cells of their own): keep one entry per character.
        EXPECT_EQ(got, c.lineOf);
    }
    // Justified: the first line of an ideographic paragraph fills the width.
    const auto [at, quads] = lines("日本語のテキスト", 110, TextAlignJustify);
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(quads[0].x[0], -2.0f);
    EXPECT_EQ(quads[4].x[0], 110.0f - 20.0f - 2.0f);  // the last glyph of the line ends at the wrap width
    EXPECT_EQ(quads[5].x[0], -2.0f);                  // the last line stays left
}

// Carets as readers expect them: stops inside ligatures (a shaper's and the
// font's own lam-alef), stops after grapheme clusters (an Indic conjunct is
// one), both edges of a run where the direction changes, clicks there, and
// the next and previous caret calls, immediate and kept alike.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"
#include "shaping_chunks.h"

using namespace test_support;

namespace {

#define ALEF "\xD7\x90"
#define BET "\xD7\x91"
#define GIMEL "\xD7\x92"
#define AR_BEH "\xD8\xA8"
#define AR_LAM "\xD9\x84"
#define AR_ALEF "\xD8\xA7"
#define KA "\xE0\xA4\x95"
#define KHA "\xE0\xA4\x96"

using Bytes = std::vector<unsigned char>;

// Lam alef and ka kha each become one glyph, as a font's ligatures would;
// every other letter its own. Glyphs in text order, advances in face units
// (one a pixel: the font's hmtx says so).
class LigatureShaper final : public SpriteFontShaper {
public:
    bool Shapes(FontId) noexcept override { return true; }
    std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept override {
        const std::string text(run.text + run.begin, run.end - run.begin);
        std::size_t count = 0;
        for (std::size_t at = 0; at < text.size();) {
            const bool ligature = text.compare(at, 4, AR_LAM AR_ALEF) == 0 || text.compare(at, 6, KA KHA) == 0;
            const auto lead = static_cast<unsigned char>(text[at]);
            const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
            char32_t c = lead & (bytes == 2 ? 0x1F : 0x0F);
            for (std::size_t k = 1; k < bytes; ++k) c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
            if (count < capacity)
                out[count] = ShapedGlyph{ligature ? kLigature : IndexOf(c), static_cast<std::uint32_t>(run.begin + at),
                                         ligature ? 40 : 20, 0, 0};
            ++count;
            at += ligature ? 2 * bytes : bytes;
        }
        return count;
    }
};

class Carets : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        std::vector<CodePointRecord> glyphs;
        for (char32_t c : std::u32string(U" ()abcdxyz0123456789") + U"\u05D0\u05D1\u05D2") glyphs.push_back(CellGlyphAt(c));
        // Arabic: beh, lam, alef, and the forms "بلا" takes.
        for (char32_t c : {U'\u0628', U'\u0644', U'\u0627', U'\uFE91', U'\uFEFC', U'\uFE8F', U'\uFEDD', U'\uFE8D'})
            glyphs.push_back(CellGlyphAt(c));
        // Devanagari: letters, and the virama and vowel sign e with no advance.
        for (char32_t c : {U'\u0915', U'\u0916', U'\u0924', U'\u0928', U'\u092E', U'\u0938'}) glyphs.push_back(CellGlyphAt(c));
        for (char32_t c : {U'\u094D', U'\u0947'}) glyphs.push_back(CellGlyphAt(c, 0, 0));
        Bytes layt;
        const Bytes gidx = ShapingChunks(&layt);
        block_ = PackedFontBuilder().Glyphs(glyphs).Chunk("LAYT", layt).Chunk("GIDX", gidx).Build();
        SpriteFontLoadReport report;
        font_ = LoadSpriteFontChecked(AutoId, block_.data(), block_.size(), &report);
        ASSERT_NE(font_, 0u) << report.message;
        origin_ = Stops(Call("a"))[0].x0;
    }
    void TearDown() override { SetSpriteFontShaper(nullptr); }

    TextCall Call(const char* text, TextLayoutKind kind = TextLayoutLine) const {
        TextCall call;
        call.font = font_;
        call.text = text;
        call.layout.kind = kind;
        call.layout.block.wrapWidth = 70;
        return call;
    }
    static std::vector<CaretStop> Stops(const TextCall& call) {
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        GetSpriteTextCaretStops(call, stops.data(), stops.size());
        return stops;
    }
    // Each stop as (index, x from the line's left).
    std::vector<std::pair<std::uint32_t, float>> Places(const TextCall& call) const {
        std::vector<std::pair<std::uint32_t, float>> out;
        for (const CaretStop& s : Stops(call)) out.emplace_back(s.textIndex, s.x0 - origin_);
        return out;
    }
    // The indices a caret visits stepping one way from index until it stays.
    static std::vector<std::uint32_t> Walk(const TextCall& call, std::uint32_t index, TextCaretMove move) {
        std::vector<std::uint32_t> visits{index};
        for (std::uint32_t next; (next = GetSpriteTextNextCaret(call, index, move)) != index && visits.size() < 1000;)
            visits.push_back(index = next);
        return visits;
    }

    Bytes block_;
    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
    FontId font_ = 0;
    float origin_ = 0.0f;
};

using At = std::vector<std::pair<std::uint32_t, float>>;

TEST_F(Carets, LigaturesHaveAStopPerGrapheme) {
    // The font's own lam-alef (no shaper): "بلا" shows as lam-alef, initial beh, right to left.
    EXPECT_EQ(Places(Call(AR_BEH AR_LAM AR_ALEF)), (At{{0, 40}, {2, 20}, {4, 10}, {6, 0}}));
    LigatureShaper shaper;
    SetSpriteFontShaper(&shaper);
    struct Case {
        const char* text;
        At places;
    };
    const Case cases[] = {
        {KA KHA, {{0, 0}, {3, 20}, {6, 40}}},                                   // left to right, 40 wide
        {AR_LAM AR_ALEF, {{0, 40}, {2, 20}, {4, 0}}},                           // right to left
        {AR_BEH AR_LAM AR_ALEF, {{0, 60}, {2, 40}, {4, 20}, {6, 0}}},           // beh, then the ligature at the left
        {"x " KA KHA, {{0, 0}, {1, 20}, {2, 40}, {5, 60}, {8, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Places(Call(c.text)), c.places);
        // Kept texts alike.
        const SpriteTextHandle kept = CreateSpriteText(font_, c.text, SpriteTextLayout{});
        std::vector<CaretStop> stops(SpriteTextCaretStops(kept, 0, 0, TextStyle{}, nullptr, 0));
        SpriteTextCaretStops(kept, 0, 0, TextStyle{}, stops.data(), stops.size());
        ASSERT_EQ(stops.size(), c.places.size());
        for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i].textIndex, c.places[i].first);
        DestroySpriteText(kept);
    }
    // A click on either half of "कख" lands on its side of the middle stop; a selection of ka covers its half.
    const TextCall call = Call(KA KHA);
    for (const auto& [x, index] : {std::pair{8.0f, 0u}, {14.0f, 3u}, {26.0f, 3u}, {33.0f, 6u}})
        EXPECT_EQ(HitTestSpriteText(call, origin_ + x, 10.0f), index) << x;
    SelectionQuad quads[4];
    ASSERT_EQ(GetSpriteTextSelection(call, 0, 3, quads, 4), 1u);
    EXPECT_FLOAT_EQ(quads[0].x[1] - quads[0].x[0], 20.0f);
    ASSERT_EQ(GetSpriteTextSelection(Call(AR_LAM AR_ALEF), 2, 4, quads, 4), 1u);  // alef: the ligature's left half
    EXPECT_FLOAT_EQ(quads[0].x[0] - origin_, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].x[1] - origin_, 20.0f);
}

TEST_F(Carets, StopsFollowGraphemeClusters) {
    // Hindi "namaste": the conjunct "ste" (sa, virama, ta, vowel sign e) is one cluster, as ICU's
    // character iterator has it; no stop after the virama.
    const TextCall call = Call("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87");
    std::vector<std::uint32_t> indices;
    for (const CaretStop& s : Stops(call)) indices.push_back(s.textIndex);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 3, 6, 18}));
    EXPECT_EQ(Walk(call, 0, TextCaretRight), (std::vector<std::uint32_t>{0, 3, 6, 18}));
    EXPECT_EQ(GetSpriteTextNextCaret(call, 9, TextCaretForward), 18u) << "inside the cluster: from its start";
}

TEST_F(Carets, BothEdgesOfARunHaveStopsAndClicksFindThem) {
    // "ab " alef bet " cd": bet shows at 60-80, alef at 80-100.
    const TextCall call = Call("ab " ALEF BET " cd");
    EXPECT_EQ(Places(call), (At{{0, 0}, {1, 20}, {2, 40}, {3, 60}, {3, 100}, {5, 80}, {7, 60}, {7, 100},
                                    {8, 120}, {9, 140}, {10, 160}}));
    struct Click {
        float x;
        std::uint32_t index;
    };
    // Each half of a glyph gives the index on its side: after the space, after bet, before bet,
    // after alef, before alef, before the second space.
    for (const Click& c : {Click{58, 3}, Click{62, 7}, Click{78, 5}, Click{82, 5}, Click{98, 3}, Click{102, 7}}) {
        EXPECT_EQ(HitTestSpriteText(call, origin_ + c.x, 10.0f), c.index) << c.x;
        TextCall block = call;
        block.layout.kind = TextLayoutBlock;
        block.layout.block.wrapWidth = 0;
        EXPECT_EQ(HitTestSpriteText(block, origin_ + c.x, 10.0f), c.index) << c.x << " (block)";
    }
}

// Arrow keys from one end of a mixed line reach every place once, and back
// again; every edge of every glyph has a stop.
TEST_F(Carets, ArrowsVisitEveryPlaceOnceEachWay) {
    std::vector<std::string> texts = {
        "ab " ALEF BET " cd", "a " ALEF " 12 " BET " b", ALEF " ab " BET, ALEF BET " (x 1) " GIMEL, "12 " ALEF BET,
        ALEF "1", "\xE2\x80\xAB" "ab" "\xE2\x80\xAC" " cd",
    };
    std::mt19937 random(33);
    const char* pieces[] = {"a", "b", " ", "1", "2", "(", ")", ALEF, BET, GIMEL};
    for (int i = 0; i < 200; ++i) {
        std::string t;
        for (auto n = random() % 12 + 1; n > 0; --n) t += pieces[random() % 10];
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const TextCall call = Call(text.c_str());
        std::set<std::uint32_t> indices;
        std::set<float> xs;
        for (const CaretStop& s : Stops(call)) indices.insert(s.textIndex), xs.insert(s.x0);
        EXPECT_EQ(xs.size(), GetSpriteTextQuads(call, nullptr, 0) + 1) << "an edge without a stop";
        // From the line's left end to its right end, then back.
        const std::uint32_t left = Walk(call, *indices.begin(), TextCaretLeft).back();
        const std::vector<std::uint32_t> there = Walk(call, left, TextCaretRight);
        const std::vector<std::uint32_t> back = Walk(call, there.back(), TextCaretLeft);
        for (const auto* visits : {&there, &back}) {
            EXPECT_EQ(visits->size(), indices.size());
            EXPECT_EQ(std::set<std::uint32_t>(visits->begin(), visits->end()), indices);
        }
        EXPECT_TRUE(std::equal(there.begin(), there.end(), back.rbegin())) << "back is there reversed";
    }
}

TEST_F(Carets, NextCaretAtTheEndsAndAcrossLines) {
    const TextCall line = Call("ab");
    const TextCall rtl = Call(ALEF BET);
    struct Case {
        const TextCall* call;
        std::uint32_t from;
        TextCaretMove move;
        std::uint32_t to;
    };
    const Case cases[] = {
        {&line, 0, TextCaretLeft, 0},     {&line, 2, TextCaretRight, 2},    {&line, 0, TextCaretRight, 1},
        {&line, 0, TextCaretBackward, 0}, {&line, 2, TextCaretForward, 2},  {&line, 1, TextCaretBackward, 0},
        {&line, 99, TextCaretLeft, 1},    {&line, 99, TextCaretBackward, 1},
        {&rtl, 0, TextCaretRight, 0},     {&rtl, 0, TextCaretLeft, 2},      {&rtl, 4, TextCaretLeft, 4},
        {&rtl, 2, TextCaretForward, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSpriteTextNextCaret(*c.call, c.from, c.move), c.to) << c.from << " " << c.move;
    // A block: past a line's end to the next line, the index they share once.
    const TextCall block = Call("ab cd", TextLayoutBlock);
    EXPECT_EQ(Walk(block, 0, TextCaretRight), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Walk(block, 5, TextCaretLeft), (std::vector<std::uint32_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(GetSpriteTextNextCaret(Call(""), 0, TextCaretRight), 0u);
    EXPECT_EQ(GetSpriteTextNextCaret(Call(nullptr), 7, TextCaretRight), 7u);

    // Kept texts step as the calls do.
    for (const char* text : {"ab " ALEF BET " cd", ALEF " ab " BET, "ab cd"}) {
        for (TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock}) {
            const TextCall call = Call(text, kind);
            const SpriteTextHandle kept = CreateSpriteText(font_, text, call.layout);
            for (std::uint32_t i = 0; i <= std::strlen(text); ++i)
                for (TextCaretMove move : {TextCaretLeft, TextCaretRight, TextCaretBackward, TextCaretForward})
                    EXPECT_EQ(SpriteTextNextCaret(kept, 5, 5, TextStyle{}, i, move), GetSpriteTextNextCaret(call, i, move))
                        << text << " " << i << " " << move;
            DestroySpriteText(kept);
        }
    }
    EXPECT_EQ(SpriteTextNextCaret(0, 0, 0, TextStyle{}, 3, TextCaretRight), 3u);
}

}  // namespace

// Right-to-left and mixed text as drawn: the order glyphs show in, mirrored
// brackets, the paragraph's direction, block alignment by direction, caret
// stops, clicks and selections, kept texts alike, and hostile controls.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

// Hebrew alef, bet, gimel; Arabic alef, beh.
#define ALEF "\xD7\x90"
#define BET "\xD7\x91"
#define GIMEL "\xD7\x92"
#define RLE "\xE2\x80\xAB"
#define PDF "\xE2\x80\xAC"
#define RLI "\xE2\x81\xA7"
#define PDI "\xE2\x81\xA9"
#define RLO "\xE2\x80\xAE"

class BidiLayout : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        std::vector<CodePointRecord> glyphs;
        for (char32_t c : std::u32string(U" !()[]123abcx") + U"\u05D0\u05D1\u05D2") glyphs.push_back(CellGlyphAt(c));
        const std::vector<unsigned char> block = PackedFontBuilder().Glyphs(glyphs).Build();
        font_ = LoadSpriteFont(AutoId, block.data(), block.size());
        ASSERT_NE(font_, 0u);
    }

    TextCall Call(const char* text, TextLayoutKind kind = TextLayoutLine) const {
        TextCall call;
        call.font = font_;
        call.text = text;
        call.layout.kind = kind;
        call.layout.block.wrapWidth = 200;
        return call;
    }
    static std::vector<GlyphQuad> Quads(const TextCall& call) {
        std::vector<GlyphQuad> quads(GetSpriteTextQuads(call, nullptr, 0));
        GetSpriteTextQuads(call, quads.data(), quads.size());
        return quads;
    }
    // The text index of each glyph from left to right, checking that drawing order is that order.
    static std::vector<std::uint32_t> Shown(const TextCall& call) {
        std::vector<std::uint32_t> out;
        float left = -1e9f;
        for (const GlyphQuad& q : Quads(call)) {
            EXPECT_GT(q.x[0], left) << "glyph " << q.textIndex << " drawn out of left-to-right order";
            left = q.x[0];
            out.push_back(q.textIndex);
        }
        return out;
    }
    static std::vector<CaretStop> Stops(const TextCall& call) {
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        GetSpriteTextCaretStops(call, stops.data(), stops.size());
        return stops;
    }

    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
    FontId font_ = 0;
};

TEST_F(BidiLayout, CharactersShowInTheBidirectionalOrder) {
    struct Case {
        const char* text;
        TextDirection direction;
        std::vector<std::uint32_t> shown;  // text indices, left to right
    };
    const Case cases[] = {
        {"abc", TextDirectionAuto, {0, 1, 2}},
        {ALEF BET GIMEL, TextDirectionAuto, {4, 2, 0}},
        {"abc " ALEF BET GIMEL, TextDirectionAuto, {0, 1, 2, 3, 8, 6, 4}},
        // The first strong character makes the paragraph right to left: the Latin run shows at its left.
        {ALEF BET GIMEL " abc", TextDirectionAuto, {7, 8, 9, 6, 4, 2, 0}},
        {ALEF BET GIMEL " abc", TextDirectionLtr, {4, 2, 0, 6, 7, 8, 9}},
        // A right-to-left paragraph puts the trailing "!" at its left end.
        {"abc!", TextDirectionRtl, {3, 0, 1, 2}},
        // Numbers keep their order inside right-to-left text.
        {ALEF " 123 " BET, TextDirectionAuto, {7, 6, 3, 4, 5, 2, 0}},
        // Mixed text with brackets, left to right.
        {"abc 123 " ALEF BET GIMEL " (x)", TextDirectionAuto, {0, 1, 2, 3, 4, 5, 6, 7, 12, 10, 8, 14, 15, 16, 17}},
        // Latin inside an embedding or isolate keeps its order; an override turns it.
        {"a" RLE "bc" PDF, TextDirectionAuto, {0, 4, 5}},
        {"a" RLO "bc" PDF, TextDirectionAuto, {0, 5, 4}},
        {"a" RLI "bc" PDI "x", TextDirectionAuto, {0, 4, 5, 9}},
        {RLO "abc", TextDirectionAuto, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        TextCall call = Call(c.text);
        call.layout.direction = c.direction;
        EXPECT_EQ(Shown(call), c.shown) << c.text;
        // A style says the same where the layout does not.
        TextStyle style;
        style.direction = c.direction;
        TextCall styled = Call(c.text);
        styled.style = &style;
        EXPECT_EQ(Shown(styled), c.shown) << c.text << " (styled)";
    }
}

TEST_F(BidiLayout, GlyphsAreLaidEdgeToEdgeInTheOrderTheyShow) {
    const std::vector<GlyphQuad> quads = Quads(Call("ab " ALEF BET));
    ASSERT_EQ(quads.size(), 5u);
    for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_FLOAT_EQ(quads[i].x[0] - quads[i - 1].x[0], 20.0f);
    EXPECT_FLOAT_EQ(quads[0].x[0], Quads(Call("a"))[0].x[0]);
    // Measuring does not depend on the order.
    EXPECT_EQ(MeasureSpriteText(Call("ab " ALEF BET)).width, MeasureSpriteText(Call("ab ab")).width);
}

TEST_F(BidiLayout, BracketsShowMirroredInRightToLeftRuns) {
    const GlyphQuad open = Quads(Call("("))[0];
    const GlyphQuad close = Quads(Call(")"))[0];
    // Logical: alef ( bet ); shown: ) bet ( alef, each bracket drawn with its mirror's glyph.
    const std::vector<GlyphQuad> quads = Quads(Call(ALEF "(" BET ")"));
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].textIndex, 5u);
    EXPECT_EQ(quads[0].codePoint, U')');
    EXPECT_EQ(quads[0].srcX, open.srcX);
    EXPECT_EQ(quads[0].srcY, open.srcY);
    EXPECT_EQ(quads[2].textIndex, 2u);
    EXPECT_EQ(quads[2].srcX, close.srcX);
    EXPECT_EQ(quads[2].srcY, close.srcY);
    // Left to right, a bracket is itself.
    EXPECT_EQ(Quads(Call("a(b)"))[1].srcX, open.srcX);
}

TEST_F(BidiLayout, BlocksSetRightToLeftParagraphsAtTheirStart) {
    // Wrap width 200, glyphs 20 wide: a three-letter line has 140 to spare.
    const auto firstX = [&](const char* text, TextAlign align) {
        TextCall call = Call(text, TextLayoutBlock);
        call.layout.block.align = align;
        const std::vector<GlyphQuad> quads = Quads(call);
        float left = 1e9f;
        for (const GlyphQuad& q : quads) left = std::min(left, q.x[0]);
        return left - Quads(Call("a"))[0].x[0];
    };
    EXPECT_FLOAT_EQ(firstX(ALEF BET GIMEL, TextAlignStart), 140.0f);
    EXPECT_FLOAT_EQ(firstX("abc", TextAlignStart), 0.0f);
    EXPECT_FLOAT_EQ(firstX(ALEF BET GIMEL, TextAlignEnd), 0.0f);
    EXPECT_FLOAT_EQ(firstX("abc", TextAlignEnd), 140.0f);
    EXPECT_FLOAT_EQ(firstX(ALEF BET GIMEL, TextAlignLeft), 0.0f);
    EXPECT_FLOAT_EQ(firstX(ALEF BET GIMEL, TextAlignRight), 140.0f);
    EXPECT_FLOAT_EQ(firstX(ALEF BET GIMEL, TextAlignCenter), 70.0f);
    // TextBlock's default is Start.
    EXPECT_EQ(TextBlock{}.align, TextAlignStart);

    // Each paragraph has its own direction.
    TextCall call = Call("abc\n" ALEF BET GIMEL, TextLayoutBlock);
    std::vector<float> lefts;
    for (const GlyphQuad& q : Quads(call)) lefts.push_back(q.x[0] - Quads(Call("a"))[0].x[0]);
    EXPECT_EQ(lefts, (std::vector<float>{0.0f, 20.0f, 40.0f, 140.0f, 160.0f, 180.0f}));
}

TEST_F(BidiLayout, WrappedRightToLeftLinesBreakInTextOrder) {
    // Three words of two letters each; a 100-pixel block takes two words a line.
    TextCall call = Call(ALEF BET " " GIMEL ALEF " " BET GIMEL, TextLayoutBlock);
    call.layout.block.wrapWidth = 100;
    const std::vector<GlyphQuad> quads = Quads(call);
    std::vector<std::uint32_t> first, second;
    for (const GlyphQuad& q : quads) (q.y[0] < quads[0].y[0] + 1.0f ? first : second).push_back(q.textIndex);
    // The first line holds the first two words, the first word at the right.
    EXPECT_EQ(first, (std::vector<std::uint32_t>{7, 5, 4, 2, 0}));
    EXPECT_EQ(second, (std::vector<std::uint32_t>{12, 10}));
}

TEST_F(BidiLayout, CaretsStandWhereTheReaderExpectsThem) {
    const float origin = Stops(Call("ab"))[0].x0;
    const auto at = [&](const CaretStop& s) { return s.x0 - origin; };
    // Alef shows at the right: the caret before it is at its right edge, the end at the line's left.
    const std::vector<CaretStop> stops = Stops(Call(ALEF BET));
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].textIndex, 0u);
    EXPECT_FLOAT_EQ(at(stops[0]), 40.0f);
    EXPECT_EQ(stops[1].textIndex, 2u);
    EXPECT_FLOAT_EQ(at(stops[1]), 20.0f);
    EXPECT_EQ(stops[2].textIndex, 4u);
    EXPECT_FLOAT_EQ(at(stops[2]), 0.0f);

    // Clicks: a letter's right half is before it, its left half after it.
    struct Click {
        float x;
        std::uint32_t index;
    };
    for (const Click& c : {Click{35, 0}, Click{25, 2}, Click{15, 2}, Click{5, 4}, Click{-50, 4}, Click{90, 0}}) {
        EXPECT_EQ(HitTestSpriteText(Call(ALEF BET), origin + c.x, 10.0f), c.index) << c.x;
    }

    // Mixed: "ab " then alef bet shown as bet alef. Every index has a stop, in text order;
    // the one between the runs has two: after the space, and at alef's right edge.
    const std::vector<CaretStop> mixed = Stops(Call("ab " ALEF BET));
    std::vector<std::uint32_t> indices;
    std::vector<float> places;
    for (const CaretStop& s : mixed) indices.push_back(s.textIndex), places.push_back(at(s));
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 3, 5, 7}));
    EXPECT_EQ(places, (std::vector<float>{0, 20, 40, 60, 100, 80, 60}));
}

TEST_F(BidiLayout, SelectionsCoverTheGlyphsOfTheirCharacters) {
    // Selecting alef alone in "ab alef bet": one quad over alef's glyph, at the right.
    TextCall call = Call("ab " ALEF BET);
    SelectionQuad quads[8];
    const std::size_t count = GetSpriteTextSelection(call, 3, 5, quads, 8);
    ASSERT_EQ(count, 1u);
    const GlyphQuad alef = Quads(call)[4];
    EXPECT_EQ(alef.textIndex, 3u);
    const float origin = Stops(Call("ab"))[0].x0;
    EXPECT_FLOAT_EQ(std::min(quads[0].x[0], quads[0].x[1]) - origin, 80.0f);
    EXPECT_FLOAT_EQ(std::max(quads[0].x[0], quads[0].x[1]) - origin, 100.0f);
}

TEST_F(BidiLayout, KeptTextsShowWhatTheCallsShow) {
    const char* texts[] = {ALEF BET " abc (1)", "abc " ALEF "(" BET ")", ALEF BET " " GIMEL ALEF " " BET GIMEL};
    for (const char* text : texts) {
        for (TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock}) {
            TextCall call = Call(text, kind);
            call.layout.block.wrapWidth = 100;
            TextStyle style;
            style.size = 1.0f;
            call.style = &style;
            call.x = 30;
            call.y = 40;
            const std::vector<GlyphQuad> immediate = Quads(call);
            const SpriteTextHandle kept = CreateSpriteText(font_, text, call.layout);
            ASSERT_NE(kept, 0u);
            std::vector<GlyphQuad> quads(SpriteTextQuads(kept, 30, 40, style, nullptr, 0));
            SpriteTextQuads(kept, 30, 40, style, quads.data(), quads.size());
            ASSERT_EQ(quads.size(), immediate.size()) << text;
            for (std::size_t i = 0; i < quads.size(); ++i) {
                EXPECT_EQ(quads[i].textIndex, immediate[i].textIndex) << text;
                EXPECT_EQ(quads[i].x[0], immediate[i].x[0]) << text;
                EXPECT_EQ(quads[i].srcX, immediate[i].srcX) << text;
            }
            std::vector<CaretStop> stops(SpriteTextCaretStops(kept, 30, 40, style, nullptr, 0));
            SpriteTextCaretStops(kept, 30, 40, style, stops.data(), stops.size());
            const std::vector<CaretStop> expected = Stops(call);
            ASSERT_EQ(stops.size(), expected.size()) << text;
            for (std::size_t i = 0; i < stops.size(); ++i) {
                EXPECT_EQ(stops[i].textIndex, expected[i].textIndex) << text;
                EXPECT_EQ(stops[i].x0, expected[i].x0) << text;
            }
            for (float px : {35.0f, 61.0f, 99.0f, 150.0f})
                EXPECT_EQ(SpriteTextHitTest(kept, 30, 40, style, px, 50.0f), HitTestSpriteText(call, px, 50.0f)) << text;
            // A style turning the direction lays it out again.
            const std::uint32_t layouts = GetSpriteTextLayoutCount(kept);
            style.direction = TextDirectionRtl;
            SpriteTextQuads(kept, 30, 40, style, nullptr, 0);
            EXPECT_EQ(GetSpriteTextLayoutCount(kept), layouts + 1);
            DestroySpriteText(kept);
        }
    }
}

TEST_F(BidiLayout, HostileControlsDrawSanely) {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += RLE;
    deep += "abc";
    for (int i = 0; i < 300; ++i) deep += PDF;
    std::string isolates;
    for (int i = 0; i < 200; ++i) isolates += RLI "a";
    const std::string texts[] = {
        deep, isolates, PDI PDF "abc" PDI, ALEF "\xFF\xFE" BET "\xD7", std::string(ALEF) + "\n\n" BET "\n",
        std::string(5000, 'a') + ALEF,
    };
    for (const std::string& text : texts) {
        for (TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock}) {
            const TextCall call = Call(text.c_str(), kind);
            const std::vector<GlyphQuad> quads = Quads(call);
            // Every glyph shows once; the controls show nothing.
            std::vector<std::uint32_t> indices;
            for (const GlyphQuad& q : quads) {
                EXPECT_LT(q.textIndex, text.size());
                indices.push_back(q.textIndex);
            }
            std::sort(indices.begin(), indices.end());
            EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end());
            EXPECT_EQ(Stops(call).size() >= quads.size(), true);
            EXPECT_LE(HitTestSpriteText(call, 10.0f, 10.0f), text.size());
        }
    }
    // The controls themselves take no room.
    EXPECT_EQ(Quads(Call("a" RLE "b" PDF)).size(), 2u);
}

}  // namespace

// An immediate right-to-left line is laid out once and replayed: what it
// replays must be the text's bytes as they are now and the style as it is
// now, whatever buffer holds them.
TEST_F(BidiLayout, ARightToLeftLineReplaysOnlyItsOwnBytesAndStyle) {
    const auto codes = [](const std::vector<GlyphQuad>& quads) {
        std::vector<char32_t> out;
        for (const GlyphQuad& q : quads) out.push_back(q.codePoint);
        return out;
    };
    char text[] = ALEF BET " abc";
    const TextCall call = Call(text);
    const std::vector<GlyphQuad> first = Quads(call);
    EXPECT_EQ(codes(first), (std::vector<char32_t>{'a', 'b', 'c', ' ', U'\u05D1', U'\u05D0'}));
    EXPECT_EQ(codes(Quads(call)), codes(first));
    // The same buffer, one letter changed: the line shows the new letter.
    std::memcpy(text + 2, GIMEL, 2);
    EXPECT_EQ(codes(Quads(call)), (std::vector<char32_t>{'a', 'b', 'c', ' ', U'\u05D2', U'\u05D0'}));
    // Another size is another layout.
    TextStyle big;
    big.size = 2.0f;
    TextCall bigger = Call(text);
    bigger.style = &big;
    const std::vector<GlyphQuad> twice = Quads(bigger);
    ASSERT_EQ(twice.size(), first.size());
    EXPECT_GT(twice.back().x[1] - twice.front().x[0], first.back().x[1] - first.front().x[0]);
}

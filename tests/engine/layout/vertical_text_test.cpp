// Text in columns (TextDirectionTtb): Latin on its side, ideographs
// upright and centred, vertical presentation forms where the font has
// them, columns right to left, and every verb along the column.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../unicode/committed_table.h"
#include "packed_font_builder.h"
#include "recording_platform.h"
#include "vertical.h"

using namespace test_support;

namespace {

// A 40-pixel line, baseline 32, em 32. Boxes as a maker writes them.
const std::vector<CodePointRecord> kGlyphs = {
    {U' ', 0, 0, 0, 10, 40, 0, 0, 0, 0},
    {U'A', 0, 1, 8, 20, 40, 0, 0, 18, 24},
    {U'B', 0, 1, 8, 20, 40, 64, 0, 18, 24},
    {0x65E5, 0, 2, 4, 32, 40, 128, 0, 28, 30},  // 日
    {0x672C, 0, 2, 4, 32, 40, 192, 0, 28, 30},  // 本
    {0x3002, 0, 2, 24, 32, 40, 256, 0, 8, 8},   // 。 low at the left, as it sits in a line
    {0xFE12, 0, 22, 2, 32, 40, 320, 0, 8, 8},   // ︒ its form for columns: high at the right
    {0x300C, 0, 18, 4, 32, 40, 384, 0, 10, 28}, // 「 (no form for columns here: turned)
};

struct Box {
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    float MiddleX() const { return 0.5f * (left + right); }
};

Box BoxOf(const GlyphQuad& q) {
    return {*std::min_element(q.x, q.x + 4), *std::min_element(q.y, q.y + 4), *std::max_element(q.x, q.x + 4),
            *std::max_element(q.y, q.y + 4)};
}

class VerticalText : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        block_ = PackedFontBuilder().Metrics(40, 32, 1252, 0, 0, 32 * 64).Glyphs(kGlyphs).Build();
        font_ = LoadSpriteFont(AutoId, block_.data(), block_.size());
        ASSERT_NE(font_, 0u) << SpriteFontLastError();
    }
    void TearDown() override { UnloadSpriteFont(font_); }

    TextCall Call(const char* text, TextLayoutKind kind = TextLayoutLine, std::int32_t wrap = 0) {
        TextCall call;
        call.font = font_;
        call.text = text;
        call.layout.kind = kind;
        call.layout.block.wrapWidth = wrap;
        call.layout.direction = TextDirectionTtb;
        call.style = &style_;
        call.x = 100;
        call.y = 50;
        return call;
    }
    std::vector<GlyphQuad> Quads(const TextCall& call) {
        std::vector<GlyphQuad> quads(TextCallQuads(call, nullptr, 0));
        quads.resize(TextCallQuads(call, quads.data(), quads.size()));
        return quads;
    }

    RecordingPlatform platform_;
    ScopedPlatform scoped_{&platform_};
    std::vector<unsigned char> block_;
    FontId font_ = 0;
    TextStyle style_;
};

TEST_F(VerticalText, LatinLiesOnItsSideIdeographsStandCentredAndEachTakesItsAdvanceDownTheColumn) {
    const std::vector<GlyphQuad> q = Quads(Call("A\xE6\x97\xA5\xE6\x9C\xAC"));  // A日本
    ASSERT_EQ(q.size(), 3u);
    const Box a = BoxOf(q[0]), sun = BoxOf(q[1]), book = BoxOf(q[2]);
    // Turned: the box's width lies down the column.
    EXPECT_FLOAT_EQ(a.Width(), 24.0f);
    EXPECT_FLOAT_EQ(a.Height(), 18.0f);
    // Upright, unturned, across the middle of the column at x 100..140.
    EXPECT_FLOAT_EQ(sun.Width(), 28.0f);
    EXPECT_FLOAT_EQ(sun.Height(), 30.0f);
    EXPECT_NEAR(sun.MiddleX(), 120.0f, 1.0f);
    EXPECT_NEAR(book.MiddleX(), 120.0f, 1.0f);
    // Down the column: the ideographs one em (32) apart, after the A's 20.
    EXPECT_NEAR(book.top - sun.top, 32.0f, 0.5f);
    EXPECT_GT(sun.top, a.top);
    for (const Box& b : {a, sun, book}) {
        EXPECT_GE(b.left, 98.0f);
        EXPECT_LE(b.right, 142.0f);
        EXPECT_GE(b.top, 48.0f);
    }
    // The extent: one line height across, the advances down.
    const TextExtent e = MeasureTextCall(Call("A\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(e.width, 40);
    EXPECT_NEAR(e.height, 84, 1);
    EXPECT_FLOAT_EQ(e.length, 84.0f);
}

TEST_F(VerticalText, PunctuationTakesTheFontsFormForColumnsElseTurnsOrStands) {
    // 。 has a form here (U+FE12, drawn from its rectangle); 「 has none and turns.
    const std::vector<GlyphQuad> q = Quads(Call("\xE6\x97\xA5\xE3\x80\x82\xE3\x80\x8C"));
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[1].srcX, 320);
    EXPECT_EQ(q[1].textIndex, 3u);
    const Box mark = BoxOf(q[1]), bracket = BoxOf(q[2]);
    EXPECT_GT(mark.MiddleX(), 120.0f);  // the form's ink sits at the column's right, as it is drawn
    EXPECT_FLOAT_EQ(bracket.Width(), 28.0f);  // turned: its height lies across
    EXPECT_FLOAT_EQ(bracket.Height(), 10.0f);
    // Without the form, 。 stands upright as it is (Tu).
    const std::vector<CodePointRecord> withoutForm(kGlyphs.begin(), kGlyphs.end() - 2);
    const std::vector<unsigned char> bytes = PackedFontBuilder().Metrics(40, 32, 1252, 0, 0, 32 * 64).Glyphs(withoutForm).Build();
    const FontId plain = LoadSpriteFont(AutoId, bytes.data(), bytes.size());
    TextCall call = Call("\xE3\x80\x82");
    call.font = plain;
    const std::vector<GlyphQuad> alone = Quads(call);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].srcX, 256);
    EXPECT_FLOAT_EQ(BoxOf(alone[0]).Width(), 8.0f);
    UnloadSpriteFont(plain);
}

TEST_F(VerticalText, BlockColumnsRunRightToLeftFromTheTopLeftOfTheirExtent) {
    // Two ideographs a column (64 pixels), three columns.
    const TextCall call = Call("\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5", TextLayoutBlock, 64);
    const TextExtent e = MeasureTextCall(call);
    EXPECT_EQ(e.lines, 3);
    EXPECT_EQ(e.width, 120);
    EXPECT_EQ(e.height, 64);
    const std::vector<GlyphQuad> q = Quads(call);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_NEAR(BoxOf(q[0]).MiddleX(), 100.0f + 120.0f - 20.0f, 1.0f);  // the first column is the rightmost
    EXPECT_NEAR(BoxOf(q[2]).MiddleX(), 100.0f + 120.0f - 60.0f, 1.0f);
    EXPECT_NEAR(BoxOf(q[4]).MiddleX(), 100.0f + 20.0f, 1.0f);
    EXPECT_NEAR(BoxOf(q[2]).top, BoxOf(q[0]).top, 0.5f);
    // Anchored at its right edge and bottom, the same columns move by the extent.
    style_.alignX = 1.0f;
    style_.alignY = 1.0f;
    const std::vector<GlyphQuad> moved = Quads(call);
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_NEAR(BoxOf(moved[0]).MiddleX(), BoxOf(q[0]).MiddleX() - 120.0f, 1.0f);
    EXPECT_NEAR(BoxOf(moved[0]).top, BoxOf(q[0]).top - 64.0f, 1.0f);
}

TEST_F(VerticalText, CaretsCrossTheColumnAndClicksFindThemAlongIt) {
    const TextCall call = Call("AB\xE6\x97\xA5\xE6\x9C\xAC");  // AB日本: stops at 0, 1, 2, 5 and the end 8
    std::vector<CaretStop> stops(TextCallCaretStops(call, nullptr, 0));
    stops.resize(TextCallCaretStops(call, stops.data(), stops.size()));
    ASSERT_EQ(stops.size(), 5u);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_NEAR(stops[i].y0, stops[i].y1, 1e-3f) << i;  // across the column
        EXPECT_NEAR(std::fabs(stops[i].x1 - stops[i].x0), 40.0f, 1e-3f) << i;
        if (i != 0) {
            EXPECT_GT(stops[i].y0, stops[i - 1].y0) << i;
        }
    }
    EXPECT_NEAR(stops[3].y0 - stops[2].y0, 32.0f, 1e-3f);
    // A click on an ideograph's upper half finds the stop before it, on its lower half the one after.
    const std::vector<GlyphQuad> q = Quads(call);
    ASSERT_EQ(q.size(), 4u);
    const Box sun = BoxOf(q[2]);
    EXPECT_EQ(TextCallHitTest(call, sun.MiddleX(), sun.top + 4.0f), 2u);
    EXPECT_EQ(TextCallHitTest(call, sun.MiddleX(), sun.bottom - 2.0f), 5u);
    EXPECT_EQ(TextCallNextCaret(call, 2, TextCaretForward), 5u);
}

TEST_F(VerticalText, AKeptTextGivesWhatTheCallGives) {
    for (const TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock}) {
        const char* text = "AB \xE6\x97\xA5\xE3\x80\x82\xE6\x9C\xAC\xE3\x80\x8C\xE6\x97\xA5";
        const TextCall call = Call(text, kind, 80);
        const SpriteTextHandle kept = CreateSpriteText(font_, text, call.layout);
        std::vector<GlyphQuad> fromKept(16);
        fromKept.resize(SpriteTextQuads(kept, call.x, call.y, style_, fromKept.data(), fromKept.size()));
        const std::vector<GlyphQuad> fromCall = Quads(call);
        ASSERT_EQ(fromKept.size(), fromCall.size());
        for (std::size_t i = 0; i < fromCall.size(); ++i) {
            const Box a = BoxOf(fromKept[i]), b = BoxOf(fromCall[i]);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.top, b.top);
            EXPECT_EQ(a.right, b.right);
        }
        const TextExtent k = MeasureSpriteText(kept, style_), c = MeasureTextCall(call);
        EXPECT_EQ(k.width, c.width);
        EXPECT_EQ(k.height, c.height);
        DestroySpriteText(kept);
    }
}

TEST(VerticalOrientation, CommittedTableIsWhatTheDataGives) {
    using sprite_font_detail::VerticalOrientation;
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(U'A'), VerticalOrientation::R);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x65E5), VerticalOrientation::U);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x3002), VerticalOrientation::Tu);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x30FC), VerticalOrientation::Tr);
    EXPECT_EQ(sprite_font_detail::VerticalFormOf(0x3001), char32_t{0xFE11});
    EXPECT_EQ(sprite_font_detail::VerticalFormOf(0x65E5), char32_t{0});
    unicode_test::ExpectCommittedTable("vertical", [](char32_t cp, std::size_t) {
        return static_cast<std::uint8_t>(sprite_font_detail::VerticalOrientationOf(cp));
    });
}

}  // namespace

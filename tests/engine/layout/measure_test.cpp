// Text extent under size, rotation and arc.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

// 'a': advance 10, 'b': advance 5, 'c': advance 7, all of line height 44;
// '?' has no glyph.
class Measure : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        const auto block = PackedFontBuilder().Add({CellGlyph('a', 0, 10), CellGlyph('b', 0, 5), CellGlyph('c', 0, 7)}).Build();
        font_ = LoadSpriteFont(AutoId, block.data(), block.size());
    }
    void Style(float size, float rotation, float arc) {
        SetSpriteFontStyle(font_, StyleSize, size);
        SetSpriteFontStyle(font_, StyleRotation, rotation);
        SetSpriteFontStyle(font_, StyleArc, arc);
    }
    FontId font_ = 0;
};

}  // namespace

TEST_F(Measure, ExtentsFollowSizeRotationAndArc) {
    const struct {
        const char* text;
        float size, rotation, arc;
        std::int32_t width, height;
    } cases[] = {
        {"", 1.0f, 0, 0, 0, 0},
        {"a", 2.0f, 0, 0, 20, 88},
        {"aa", 1.0f, 90, 0, 44, 20},
        {"aa", 1.0f, 0, 9, -10, 54},       // first glyph measured at 90, second at 180
        {"aa", 1.0f, 180, 0, -20, -44},
        {"b", 0.5f, 0, 0, 2, 22},          // 2.5 rounds to even
        {"c", 0.5f, 0, 0, 4, 22},          // 3.5 rounds to even
        {"a", -0.5f, 0, 0, -5, -22},       // negative size flips both
        {"a", 0.0f, 0, 0, 0, 0},
        {"?aa", 1.0f, 0, 0, 20, 0},        // first character without a glyph: H is 0
        {"a?a", 1.0f, 0, 9, -10, 54},      // a gap does not turn the angle
        {"a\nb\tc", 1.0f, 0, 0, 22, 44},   // control codes are just empty slots
    };
    for (const auto& c : cases) {
        Style(1.0f, c.rotation, c.arc);
        EXPECT_EQ(SpriteFontTextWidth(font_, c.text, c.size), c.width) << c.text << " size " << c.size;
        EXPECT_EQ(SpriteFontTextHeight(font_, c.text, c.size), c.height) << c.text << " size " << c.size;
    }
}

TEST_F(Measure, MinusOneAndNaNTakeTheFontsSize) {
    Style(3.0f, 0, 0);
    for (float size : {-1.0f, std::nanf("")}) {
        EXPECT_EQ(SpriteFontTextWidth(font_, "ab", size), 45);
        EXPECT_EQ(SpriteFontTextHeight(font_, "ab", size), 132);
    }
    EXPECT_EQ(SpriteFontTextWidth(font_, "ab", -1.0000001f), -15);  // only exactly -1.0 is the default
}

TEST_F(Measure, NoFontOrNoTextGivesZero) {
    EXPECT_EQ(SpriteFontTextWidth(font_, nullptr, 1.0f), 0);
    EXPECT_EQ(SpriteFontTextHeight(font_, nullptr, 1.0f), 0);
    for (FontId id : {FontId{65535}, AutoId, FontId{0x7FFF0000}}) {
        EXPECT_EQ(SpriteFontTextWidth(id, "aa", 1.0f), 0);
        EXPECT_EQ(SpriteFontTextHeight(id, "aa", 1.0f), 0);
    }
}

TEST_F(Measure, RunsInSinglePrecisionAsWritten) {
    // 1.1 is not exact in float; a double-precision walk would round the
    // running sum differently after many glyphs.
    Style(1.1f, 10.0f, 0.25f);
    std::string text(300, 'c');
    float angle = 10.0f;
    float radians = static_cast<float>(angle * 0.017453292519943295);
    float width = 44.0f * 1.1f * static_cast<float>(std::sin(static_cast<double>(radians)));
    for (std::size_t i = 0; i < text.size(); ++i) {
        angle = angle + (0.25f * 7.0f) * 1.1f;
        radians = static_cast<float>(angle * 0.017453292519943295);
        width = width + 7.0f * 1.1f * static_cast<float>(std::cos(static_cast<double>(radians)));
    }
    EXPECT_EQ(SpriteFontTextWidth(font_, text.c_str(), -1.0f), static_cast<std::int32_t>(std::nearbyint(width)));
}

TEST_F(Measure, HugeValuesSaturateInsteadOfOverflowing) {
    Style(1e36f, 0, 0);
    EXPECT_EQ(SpriteFontTextWidth(font_, "aaaa", -1.0f), INT32_MAX);
    EXPECT_EQ(SpriteFontTextWidth(font_, "aaaa", -1e36f), INT32_MIN);
    EXPECT_EQ(SpriteFontTextWidth(font_, "a", 3e38f), 0);  // the seed overflows: inf x sin 0 is NaN
    Style(1.0f, std::numeric_limits<float>::infinity(), 0);
    EXPECT_EQ(SpriteFontTextWidth(font_, "aa", 1.0f), 0);  // sin(inf) is NaN
}

// Hostile styles: what a line measures is what drawing it travels. The
// text opens with a character without a glyph, so the extent is the pen's
// travel alone (no line height in the seed): from the first 'a' drawn to
// the last one, whose quads share a shape, so their centres are that far
// apart. Where drawing shows nothing, the extent is 0 too. Byte and UTF-8
// forms, the call and a kept text measure alike. Arcs are left out of the
// travel: drawing turns by the arc per line height, measuring per pixel.
TEST_F(Measure, HostileStylesMeasureWhatTheyDraw) {
    RecordingPlatform platform;
    platform.takesQuads = true;
    ScopedPlatform scoped(&platform);
    // Drawn through a 3D sprite: the same glyphs loaded again with the platform there.
    const auto block = PackedFontBuilder().Add({CellGlyph('a', 0, 10), CellGlyph('b', 0, 5), CellGlyph('c', 0, 7)}).Build();
    font_ = LoadSpriteFont(AutoId, block.data(), block.size());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float size, rotation, arc;
        bool draws;
    } cases[] = {
        {1.0f, 0, 0, true},       {-3.0f, 0, 0, true},   // backwards and mirrored: a negative extent
        {-3.0f, 30, 0, true},     {1.0f, 1e30f, 0, true},  // the angle as the float radians give it
        {1.0f, -1e30f, 0, true},  {1.0f, 400, 0, true},    {3e-30f, 0, 0, false},
        {0.0f, 0, 0, false},      {-0.0f, 0, 0, false},    {inf, 0, 0, false},
        {-inf, 0, 0, false},      {1.0f, inf, 0, false},   {1.0f, nan, 0, false},
        {1.0f, 0, inf, false},    {1.0f, 0, nan, false},   {1.0f, 0, 1e30f, true},
    };
    const char* drawn = "?abca";
    const char* travelled = "?abc";  // the pen's way from the first 'a' to the last
    for (const auto& c : cases) {
        const std::string name = "size " + ::testing::PrintToString(c.size) + " rotation " + ::testing::PrintToString(c.rotation) +
                                 " arc " + ::testing::PrintToString(c.arc);
        Style(c.size, c.rotation, c.arc);
        TextStyle style;
        style.size = c.size, style.rotation = c.rotation, style.arc = c.arc;
        TextCall call;
        call.font = font_, call.text = travelled, call.style = &style;
        const TextExtent m = MeasureSpriteText(call);
        const SpriteTextHandle kept = CreateSpriteText(font_, travelled, SpriteTextLayout{});
        const TextExtent k = MeasureSpriteText(kept, style);
        DestroySpriteText(kept);
        EXPECT_EQ(SpriteFontTextWidth(font_, travelled, -1.0f), m.width) << name;
        EXPECT_EQ(SpriteFontTextHeight(font_, travelled, -1.0f), m.height) << name;
        EXPECT_EQ(SpriteFontTextWidthUtf8(font_, travelled, -1.0f, 0), m.width) << name;
        EXPECT_EQ(k.width, m.width) << name;
        EXPECT_EQ(k.height, m.height) << name;

        platform.log.clear();
        call.text = drawn, call.x = 400, call.y = 300;
        DrawSpriteText(call);
        std::vector<Call> quads;
        for (const Call& q : platform.DrawCalls())
            if (q.op == Op::Quad) quads.push_back(q);
        if (!c.draws) {
            EXPECT_TRUE(quads.empty()) << name;
            EXPECT_EQ(m.width, 0) << name;
            EXPECT_EQ(m.height, 0) << name;
            continue;
        }
        ASSERT_EQ(quads.size(), 4u) << name;
        if (c.arc != 0.0f) continue;
        const auto centre = [](const Call& q, int axis) {
            const float* v = &q.f[axis * 4];
            return (v[0] + v[1] + v[2] + v[3]) / 4.0f;
        };
        EXPECT_NEAR(centre(quads[3], 0) - centre(quads[0], 0), static_cast<float>(m.width), 1.0f) << name;
        EXPECT_NEAR(centre(quads[3], 1) - centre(quads[0], 1), static_cast<float>(m.height), 1.0f) << name;
    }
}

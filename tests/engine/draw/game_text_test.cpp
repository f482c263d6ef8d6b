// Game text on the recording platform: colour tags per glyph, the reveal,
// effects at fixed times, a style per call, caret stops, hit tests and
// selections on straight, turned, arced, block and path text.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

constexpr std::int16_t kAdvance = 20;

// Every printable character a box as wide as its advance, so a glyph's
// quad and its caret stops bound the same room; a space without a box;
// a kerned pair.
std::vector<unsigned char> GameFont() {
    return BoxedFont(kAdvance, [](int c) { return c < 127 || c == 0xE9; });  // é, read through the code page
}

class GameText : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        platform.takesQuads = true;
        font = LoadSpriteFont(AutoId, fontData.data(), fontData.size());
        ASSERT_NE(font, 0);
        platform.log.clear();
    }
    std::vector<Call> Quads() const {
        std::vector<Call> quads;
        for (const Call& call : platform.log)
            if (call.op == Op::Quad) quads.push_back(call);
        return quads;
    }
    template <typename Draw>
    std::vector<Call> QuadsOf(Draw&& draw) {
        platform.log.clear();
        draw();
        return Quads();
    }
    RecordingPlatform platform;
    ScopedPlatform installed{&platform};
    std::vector<unsigned char> fontData = GameFont();
    FontId font = 0;
};

TextStyle Markup() {
    TextStyle style;
    style.markup = true;
    return style;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Tint {
    std::int32_t rgb, alpha;
};

TEST_F(GameText, TagsColourTheirGlyphsTakeNoRoomAndOtherBracketsAreText) {
    const std::int32_t white = 0xFFFFFF, red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    const std::string deep = Repeat("[color=#FF0000]", 40) + "A" + Repeat("[/color]", 40) + "B";
    struct Row {
        std::string text;
        std::string plain;  // the same glyphs without tags: where they must stand
        std::vector<Tint> tints;
    } rows[] = {
        {"A[color=#FF0000]B[/color]C", "ABC", {{white, 255}, {red, 255}, {white, 255}}},
        {"[color=#00FF0080]A[alpha=128]B[/alpha][/color]C", "ABC", {{green, 128}, {green, 64}, {white, 255}}},
        {"[color=#FF0000]A[color=#0000ff]B[/color]C[/color]D", "ABCD",
         {{red, 255}, {blue, 255}, {red, 255}, {white, 255}}},
        {"[/color]A[color=#FF0000]B[/alpha]", "AB", {{white, 255}, {red, 255}}},
        {"[alpha=999]A[/alpha]", "A", {{white, 255}}},
        {"[wave][shake][/shake][/wave]A[pulse][/pulse]", "A", {{white, 255}}},
        {deep, "AB", {{red, 255}, {white, 255}}},
        // A literal bracket, then text that only looks like a tag.
        {"[[color=#FF0000]A", "[color=#FF0000]A", std::vector<Tint>(16, Tint{white, 255})},
        {"[bold]A[color=#GG0000]B[color=#FF00]C[color=#FF0000", "[bold]A[color=#GG0000]B[color=#FF00]C[color=#FF0000",
         std::vector<Tint>(51, Tint{white, 255})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const TextStyle style = Markup();
        const std::vector<Call> quads =
            QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 20, row.text.c_str(), style); });
        const std::vector<Call> plain =
            QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 20, row.plain.c_str(), TextStyle{}); });
        ASSERT_EQ(quads.size(), row.tints.size());
        ASSERT_EQ(plain.size(), quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(quads[i].i[0], row.tints[i].rgb) << i;
            EXPECT_EQ(quads[i].i[1], row.tints[i].alpha) << i;
            EXPECT_EQ(quads[i].f, plain[i].f) << i;
        }
    }
}

// Wrapping, justification, anchoring and paths place the glyphs of a
// tagged text where they place those of the text without its tags.
TEST_F(GameText, TagsTakeNoRoomInBlocksAndOnPaths) {
    const char* tagged = "AB [color=#FF0000]CD EF[/color] G[wave]H[/wave] IJ [alpha=9]KL[/alpha] MN";
    const char* plain = "AB CD EF GH IJ KL MN";
    TextBlock block = [] {
        TextBlock b;
        b.wrapWidth = 100;
        b.align = TextAlignJustify;
        return b;
    }();
    const TextPath circle = TextPath::Circle(300.0f, 300.0f, 100.0f, 0.0f);
    TextStyle style = Markup();
    style.alignX = 0.5f;
    style.alignY = 1.0f;
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout);
        const auto draw = [&](const char* text) {
            return QuadsOf([&] {
                if (layout == 0) DrawSpriteFontBlockStyledUtf8(font, 300, 100, text, block, style);
                if (layout == 1) DrawSpriteFontPathStyledUtf8(font, text, circle, 0.0f, TextAlignCenter, style);
            });
        };
        const std::vector<Call> a = draw(tagged), b = draw(plain);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i == 7) continue;  // H waves: ten characters before it, it is in a trough at time 0
            EXPECT_EQ(a[i].f, b[i].f) << i;
        }
    }
}

// A block's last allowed line ends with an ellipsis only when text follows,
// and tags after it are none.
TEST_F(GameText, TagsAfterTheLastLineBringNoEllipsis) {
    TextBlock one;
    one.maxLines = 1;
    const struct {
        const char* text;
        std::size_t quads;
    } rows[] = {{"[color=#FF0000]AB\n[/color]", 2}, {"AB\n [wave] \r\n[/wave]\n", 2}, {"AB\n[wave]C", 5},
                {"AB\n[[", 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(QuadsOf([&] { DrawSpriteFontBlockStyledUtf8(font, 0, 0, row.text, one, Markup()); }).size(), row.quads);
    }
}

// Bad markup draws as text or as nothing, never out of bounds.
TEST_F(GameText, BadMarkupIsTextOrNothing) {
    const std::string deep = Repeat("[wave][color=#102030]", 5000) + "A" + Repeat("[/color]", 7000);
    const struct {
        std::string text;
        std::size_t quads;
    } rows[] = {
        {"[", 1},           {"[[", 1},          {"[[[", 2},      {"A[color=#FF0000", 15}, {"[alpha=", 7},
        {"[alpha=]", 8},    {"[/", 2},          {"[/x]A", 5},    {"[color=#FF00FF0]A", 17},
        {"[color=#FF00FF00]", 0}, {deep, 1},    {"\xFF[\xC3[wave]A", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        TextStyle style = Markup();
        style.time = 1e30f;
        EXPECT_EQ(QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 0, 0, row.text.c_str(), style); }).size(), row.quads);
        TextBlock block;
        block.wrapWidth = 50;
        QuadsOf([&] { DrawSpriteFontBlockStyledUtf8(font, 0, 0, row.text.c_str(), block, style); });
    }
    EXPECT_EQ(DrawSpriteFontTextStyledUtf8(font, 0, 0, nullptr, Markup()), 0);
    EXPECT_EQ(DrawSpriteFontTextStyledUtf8(0x7FFF, 0, 0, "A", Markup()), 0);
}

TEST_F(GameText, WithoutMarkupTagsAreTextAndTheStyleTintsEveryGlyph) {
    TextStyle style;
    style.tint = 0x808080;
    style.transparency = 300;  // clamped
    const std::vector<Call> quads =
        QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 0, 0, "[color=#FF0000]A", style); });
    ASSERT_EQ(quads.size(), 16u);
    for (const Call& q : quads) {
        EXPECT_EQ(q.i[0], 0x808080);
        EXPECT_EQ(q.i[1], 255);
    }
    style.markup = true;
    const std::vector<Call> marked =
        QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 0, 0, "[color=#FF0000]A", style); });
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].i[0], 0x000080);
}

// A platform without quads gets each coloured glyph's tint set before its
// display and the font's own given back after it.
TEST_F(GameText, PerGlyphCallsTintEachColouredGlyphAndRestoreTheFontsTint) {
    platform.takesQuads = false;
    SetSpriteFontColor(font, 0x123456);
    platform.log.clear();
    DrawSpriteFontTextStyledUtf8(font, 0, 0, "A[color=#FF0000]B", Markup());
    std::vector<Call> colours;
    std::size_t displays = 0;
    for (const Call& call : platform.log) {
        if (call.op == Op::Color) colours.push_back(call);
        displays += call.op == Op::Display;
    }
    EXPECT_EQ(displays, 2u);
    ASSERT_EQ(colours.size(), 4u);  // white for A and back; red for B and back
    EXPECT_EQ(colours[0].i[0], 0xFFFFFF);
    EXPECT_EQ(colours[1].i[0], 0x123456);
    EXPECT_EQ(colours[2].i[0], 0x0000FF);
    EXPECT_EQ(colours[3].i[0], 0x123456);
    SpriteFontMetrics metrics{};
    ASSERT_TRUE(GetSpriteFontMetrics(font, &metrics));
    EXPECT_EQ(metrics.color, 0x123456u);
}

struct Nudge {
    float dx, dy, scale, degrees, alpha;
    std::uint32_t color;
};

void NudgeGlyph(GlyphEffect& g, void* user) {
    const Nudge& n = *static_cast<const Nudge*>(user);
    g.offsetX += n.dx, g.offsetY += n.dy;
    g.scale *= n.scale;
    g.degrees += n.degrees;
    g.alpha = n.alpha;
    g.color = n.color;
}

// Both ways of drawing show the same coloured, faded, revealed and moved
// glyphs: the per-glyph calls tint and fade each display as the quads carry it.
TEST_F(GameText, PerGlyphCallsShowWhatTheQuadsShow) {
    const TextPath circle = TextPath::Circle(300.0f, 300.0f, 120.0f, -90.0f);
    TextBlock block;
    block.wrapWidth = 90;
    const char* text = "A[color=#FF000080]B C[alpha=40]D[wave]E[/wave][/alpha][/color] F[pulse]G";
    Nudge nudge{2, 1, 1.25f, 15, 200, 0x00FFFF};
    const auto draw = [&](bool quads, int layout, bool effect) {
        platform.takesQuads = quads;
        platform.log.clear();
        TextStyle style = Markup();
        style.time = 0.3f;
        style.reveal = 8;
        style.tint = 0xC0FFC0;
        style.rotation = layout == 0 ? 20.0f : 0.0f;
        if (effect) style.effect = NudgeGlyph, style.user = &nudge;
        if (layout == 0) DrawSpriteFontTextStyledUtf8(font, 100, 100, text, style);
        if (layout == 1) DrawSpriteFontBlockStyledUtf8(font, 100, 100, text, block, style);
        if (layout == 2) DrawSpriteFontPathStyledUtf8(font, text, circle, 0.0f, TextAlignLeft, style);
        return PlayToQuads(platform.log, 1024, 1024);
    };
    for (int layout = 0; layout < 3; ++layout) {
        for (bool effect : {false, true}) {
            SCOPED_TRACE(std::to_string(layout) + (effect ? " with an effect" : ""));
            const std::vector<Call> quads = draw(true, layout, effect);
            EXPECT_EQ(draw(false, layout, effect), quads);
            EXPECT_EQ(quads.size(), 6u);  // A B C D E F: the reveal stops before G
        }
    }
}

// The style of a call draws as the same styles stored on the font do, and
// leaves the stored ones as they were.
TEST_F(GameText, AStyleDrawsAsStoredStylesAndLeavesThemAlone) {
    TextStyle style;
    style.size = 1.5f;
    style.rotation = 30.0f;
    style.arc = 4.0f;
    style.alignX = 0.5f;
    style.alignY = 0.25f;
    style.kerning = false;
    SetSpriteFontStyle(font, StyleRotation, -7.0f);
    SetSpriteFontStyle(font, StyleSize, 0.5f);
    const SpriteFont before = *GetSpriteFont(font);
    const std::vector<Call> styled = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 200, 100, "AB CD", style); });
    const SpriteFont after = *GetSpriteFont(font);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    SetSpriteFontStyle(font, StyleRotation, 30.0f);
    SetSpriteFontStyle(font, StyleArc, 4.0f);
    SetSpriteFontStyle(font, StyleAlignX, 0.5f);
    SetSpriteFontStyle(font, StyleAlignY, 0.25f);
    SetSpriteFontKerning(font, false);
    const std::vector<Call> stored =
        QuadsOf([&] { DrawSpriteFontTextUtf8(font, 200, 100, "AB CD", -1.0f, 1.5f); });
    EXPECT_EQ(styled, stored);
}

TEST_F(GameText, RevealDrawsTheFirstCharactersOfTheWholeLayout) {
    const TextPath circle = TextPath::Circle(300.0f, 300.0f, 120.0f, -90.0f);
    TextBlock wrapped;
    wrapped.wrapWidth = 70;
    wrapped.align = TextAlignCenter;
    const char* text = "AB [color=#FF0000]CD[/color] EF";  // 8 characters, 6 with quads
    const auto draw = [&](int layout, std::int32_t reveal) {
        TextStyle style = Markup();
        style.reveal = reveal;
        style.alignX = 0.5f;
        return QuadsOf([&] {
            if (layout == 0) DrawSpriteFontTextStyledUtf8(font, 300, 50, text, style);
            if (layout == 1) DrawSpriteFontBlockStyledUtf8(font, 300, 50, text, wrapped, style);
            if (layout == 2) DrawSpriteFontPathStyledUtf8(font, text, circle, 0.0f, TextAlignCenter, style);
        });
    };
    const struct {
        std::int32_t reveal;
        std::size_t quads;
    } rows[] = {{0, 0}, {-3, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}, {8, 6}, {1000, 6}, {RevealAll, 6}};
    for (int layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE(layout);
        const std::vector<Call> all = draw(layout, RevealAll);
        ASSERT_EQ(all.size(), 6u);
        for (const auto& row : rows) {
            const std::vector<Call> shown = draw(layout, row.reveal);
            ASSERT_EQ(shown.size(), row.quads) << row.reveal;
            for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], all[i]) << row.reveal;
        }
    }
}

TEST_F(GameText, EffectsMoveScaleTurnTintAndFadeAndBadValuesChangeNothing) {
    const float nan = std::nanf(""), inf = INFINITY;
    const std::vector<Call> plain = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 20, "AC", TextStyle{}); });
    ASSERT_EQ(plain.size(), 2u);
    const float x0 = plain[0].f[0], y0 = plain[0].f[4];  // top-left of A
    struct Row {
        const char* name;
        Nudge nudge;
        float x0, y0, width, height;  // A's quad, upright
        std::int32_t rgb, alpha;
    } rows[] = {
        {"moved, tinted, faded", {5, -3, 1, 0, 100, 0x00FF00}, x0 + 5, y0 - 3, 20, 40, 0x00FF00, 100},
        {"doubled about its centre", {0, 0, 2, 0, 255, 0xFFFFFF}, x0 - 10, y0 - 20, 40, 80, 0xFFFFFF, 255},
        {"NaN and infinite", {nan, inf, nan, nan, nan, 0xFFFFFF}, x0, y0, 20, 40, 0xFFFFFF, 0},
        {"negative scale hides", {0, 0, -1, 0, 500, 0xFFFFFF}, 0, 0, 0, 0, 0xFFFFFF, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextStyle style;
        Nudge nudge = row.nudge;
        style.effect = NudgeGlyph;
        style.user = &nudge;
        const std::vector<Call> quads = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 20, "AC", style); });
        if (row.width == 0) {
            EXPECT_EQ(quads.size(), 0u);
            continue;
        }
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].f[0], row.x0);
        EXPECT_FLOAT_EQ(quads[0].f[4], row.y0);
        EXPECT_FLOAT_EQ(quads[0].f[1] - quads[0].f[0], row.width);
        EXPECT_FLOAT_EQ(quads[0].f[6] - quads[0].f[4], row.height);
        EXPECT_EQ(quads[0].i[0], row.rgb);
        EXPECT_EQ(quads[0].i[1], row.alpha);
    }
    // A quarter turn about the centre.
    TextStyle style;
    Nudge turn{0, 0, 1, 90, 255, 0xFFFFFF};
    style.effect = NudgeGlyph;
    style.user = &turn;
    const std::vector<Call> turned = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 20, "A", style); });
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_FLOAT_EQ(turned[0].f[0], x0 + 30);  // top-left corner went right of the centre
    EXPECT_FLOAT_EQ(turned[0].f[4], y0 + 10);
}

TEST_F(GameText, EffectTagsFollowTheTimeAndRepeatForTheSameTime) {
    const std::vector<Call> plain = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 50, "ABCDE", TextStyle{}); });
    const auto at = [&](const char* text, float time) {
        TextStyle style = Markup();
        style.time = time;
        return QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 10, 50, text, style); });
    };
    // Wave: 3 px x sin(2 pi (t - k / 8)) up; at t = 0.25 the first glyph is at
    // the crest, the third at rest, the fifth in the trough.
    const std::vector<Call> wave = at("[wave]ABCDE[/wave]", 0.25f);
    ASSERT_EQ(wave.size(), 5u);
    EXPECT_FLOAT_EQ(wave[0].f[4], plain[0].f[4] - 3.0f);
    EXPECT_FLOAT_EQ(wave[2].f[4], plain[2].f[4]);
    EXPECT_FLOAT_EQ(wave[4].f[4], plain[4].f[4] + 3.0f);
    EXPECT_EQ(wave[0].f[0], plain[0].f[0]);
    EXPECT_EQ(at("[wave]ABCDE[/wave]", 0.25f), wave);
    EXPECT_EQ(at("[wave]ABCDE[/wave]", NAN), at("[wave]ABCDE[/wave]", 0.0f));

    // Shake: within 1.5 px each way, the same at the same time, another later.
    const std::vector<Call> shake = at("[shake]ABCDE[/shake]", 1.0f);
    for (std::size_t i = 0; i < shake.size(); ++i) {
        EXPECT_LE(std::fabs(shake[i].f[0] - plain[i].f[0]), 2.0f);
        EXPECT_LE(std::fabs(shake[i].f[4] - plain[i].f[4]), 2.0f);
    }
    EXPECT_EQ(at("[shake]ABCDE[/shake]", 1.0f), shake);
    EXPECT_NE(at("[shake]ABCDE[/shake]", 1.5f), shake);

    // Pulse: 1.15 times at a quarter period (0.2 s), about the centre.
    const std::vector<Call> pulse = at("[pulse]A[/pulse]", 0.2f);
    ASSERT_EQ(pulse.size(), 1u);
    EXPECT_FLOAT_EQ(pulse[0].f[1] - pulse[0].f[0], 23.0f);
    EXPECT_FLOAT_EQ(pulse[0].f[6] - pulse[0].f[4], 46.0f);
}

// ---------------------------------------------------------------------------
// Carets and hit tests

struct Layout {
    const char* name;
    std::function<std::size_t(FontId, const char*, GlyphQuad*, std::size_t)> quads;
    std::function<std::uint32_t(FontId, const char*, float, float)> hit;
};

const TextPathPoint kWave[] = {{40, 400}, {140, 330}, {260, 360}, {380, 300}, {520, 380}, {640, 320}, {760, 350}};
const TextPath kPath = TextPath::Bezier(kWave, 7);
TextBlock Justified() {
    TextBlock block;
    block.wrapWidth = 150;
    block.align = TextAlignJustify;
    return block;
}

const Layout kLayouts[] = {
    {"straight",
     [](FontId f, const char* t, GlyphQuad* q, std::size_t n) { return SpriteFontTextQuadsUtf8(f, 30, 40, t, 1.5f, q, n); },
     [](FontId f, const char* t, float px, float py) { return SpriteFontHitTestUtf8(f, 30, 40, t, 1.5f, px, py); }},
    {"block, wrapped and justified",
     [](FontId f, const char* t, GlyphQuad* q, std::size_t n) {
         return SpriteFontBlockQuadsUtf8(f, 30, 40, t, 1.0f, Justified(), q, n);
     },
     [](FontId f, const char* t, float px, float py) {
         return SpriteFontBlockHitTestUtf8(f, 30, 40, t, 1.0f, Justified(), px, py);
     }},
    {"path",
     nullptr,  // the fake's recorded quads stand in (see below)
     [](FontId f, const char* t, float px, float py) {
         return SpriteFontPathHitTestUtf8(f, t, kPath, 0.0f, TextAlignCenter, 1.0f, px, py);
     }},
};

// A click a quarter advance before each glyph's centre, along its baseline.
void ExpectClicksLand(const char* text, const std::vector<GlyphQuad>& quads,
                      const std::function<std::uint32_t(float, float)>& hit) {
    ASSERT_FALSE(quads.empty());
    for (const GlyphQuad& q : quads) {
        const float cx = (q.x[0] + q.x[1] + q.x[2] + q.x[3]) / 4, cy = (q.y[0] + q.y[1] + q.y[2] + q.y[3]) / 4;
        const float ax = q.x[1] - q.x[0], ay = q.y[1] - q.y[0];
        const float len = std::sqrt(ax * ax + ay * ay);
        const float quarter = 0.25f * len;  // the box is as wide as the advance
        EXPECT_EQ(hit(cx - ax / len * quarter, cy - ay / len * quarter), q.textIndex)
            << text << " at " << q.textIndex;
        // A quarter past the centre is the next character's caret.
        const std::uint32_t next = hit(cx + ax / len * quarter, cy + ay / len * quarter);
        EXPECT_GT(next, q.textIndex) << text << " at " << q.textIndex;
    }
}

TEST_F(GameText, ClicksLandOnTheirCharactersOnEveryLayout) {
    const char* text = "AB Cd, \xC3\xA9" "fG HIJ KLm nOP";
    struct Turn {
        const char* name;
        float rotation, arc;
    } turns[] = {{"upright", 0, 0}, {"rotated 30", 30, 0}, {"arced", 0, 6}};
    for (const Turn& turn : turns) {
        SetSpriteFontStyle(font, StyleRotation, turn.rotation);
        SetSpriteFontStyle(font, StyleArc, turn.arc);
        for (int layout = 0; layout < 2; ++layout) {
            if (layout == 1 && turn.arc != 0) continue;  // blocks do not bend
            const Layout& l = kLayouts[layout];
            SCOPED_TRACE(std::string(turn.name) + ", " + l.name);
            std::vector<GlyphQuad> quads(l.quads(font, text, nullptr, 0));
            l.quads(font, text, quads.data(), quads.size());
            ExpectClicksLand(text, quads, [&](float px, float py) { return l.hit(font, text, px, py); });
        }
    }
    SetSpriteFontStyle(font, StyleRotation, 0.0f);
    SetSpriteFontStyle(font, StyleArc, 0.0f);

    // The path: its quads as the fake records them.
    SCOPED_TRACE("path");
    platform.log.clear();
    DrawSpriteFontTextOnPathUtf8(font, text, kPath, 0.0f, TextAlignCenter, -1.0f, 1.0f);
    std::vector<GlyphQuad> quads;
    std::vector<CaretStop> stops(64);
    stops.resize(SpriteFontPathCaretStopsUtf8(font, text, kPath, 0.0f, TextAlignCenter, 1.0f, stops.data(), 64));
    std::size_t s = 0;
    for (const Call& call : platform.log) {
        if (call.op != Op::Quad) continue;
        GlyphQuad q{};
        for (int i = 0; i < 4; ++i) q.x[i] = call.f[i], q.y[i] = call.f[4 + i];
        // The fake's quads carry no index: the stops, in text order, name them (spaces have no quad).
        while (s < stops.size() && text[stops[s].textIndex] == ' ') ++s;
        ASSERT_LT(s, stops.size());
        q.textIndex = stops[s++].textIndex;
        quads.push_back(q);
    }
    ExpectClicksLand(text, quads, [&](float px, float py) { return kLayouts[2].hit(font, text, px, py); });
}

TEST_F(GameText, StopsCoverEveryCharacterAndEachLineEnd) {
    const char* text = "AB C\xC3\xA9";  // A B space C é: bytes 0 1 2 3 4-5
    std::vector<CaretStop> stops(16);
    stops.resize(SpriteFontCaretStopsUtf8(font, 10, 20, text, 1.0f, stops.data(), stops.size()));
    const std::uint32_t indices[] = {0, 1, 2, 3, 4, 6};
    ASSERT_EQ(stops.size(), 6u);
    const float pens[] = {10, 27, 47, 63, 83, 103};  // A kerns B by -3; the space is 16 wide
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].textIndex, indices[i]);
        EXPECT_FLOAT_EQ(stops[i].x0, pens[i]);
        EXPECT_FLOAT_EQ(stops[i].x1, pens[i]);
        EXPECT_FLOAT_EQ(stops[i].y0, 64.0f);  // the line's bottom: 44 below its top
        EXPECT_FLOAT_EQ(stops[i].y1, 20.0f);
    }
    // Clicks on the space, beside the line, above and below it, and bad points.
    const struct {
        float px, py;
        std::uint32_t index;
    } clicks[] = {{50, 40, 2},  {60, 40, 3},   {-500, 40, 0}, {900, 40, 6}, {30, -300, 1},
                  {84, 500, 4}, {NAN, 40, 0}, {1e30f, 1e30f, 6}, {-INFINITY, 40, 0}};
    for (const auto& c : clicks)
        EXPECT_EQ(SpriteFontHitTestUtf8(font, 10, 20, text, 1.0f, c.px, c.py), c.index) << c.px << ", " << c.py;

    // A block: every line has a stop after its last character.
    TextBlock two;
    std::vector<CaretStop> lines(16);
    lines.resize(SpriteFontBlockCaretStopsUtf8(font, 10, 20, "AB\nC", 1.0f, two, lines.data(), lines.size()));
    ASSERT_EQ(lines.size(), 5u);
    const std::uint32_t blockIndices[] = {0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].textIndex, blockIndices[i]);
    EXPECT_FLOAT_EQ(lines[3].y1, 64.0f);  // the second line's top
    // Between the lines, nearer the second: its caret.
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 10, 20, "AB\nC", 1.0f, two, 12, 70), 3u);
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 10, 20, "AB\nC", 1.0f, two, 12, 60), 0u);

    // Nothing to stop at.
    EXPECT_EQ(SpriteFontCaretStopsUtf8(font, 0, 0, nullptr, 1.0f, nullptr, 0), 0u);
    EXPECT_EQ(SpriteFontCaretStopsUtf8(0x7FFF, 0, 0, "A", 1.0f, nullptr, 0), 0u);
    EXPECT_EQ(SpriteFontHitTestUtf8(font, 0, 0, nullptr, 1.0f, 0, 0), 0u);
    EXPECT_EQ(SpriteFontCaretStopsUtf8(font, 0, 0, "", 1.0f, nullptr, 0), 1u);
}

// A click level with a line of a block lands on that line, however far
// beside it and however much longer its neighbours; between lines, on the
// nearer. Short lines between long ones, left, centred, right and turned.
TEST_F(GameText, BlockClicksLandOnTheLineTheyAreLevelWith) {
    const char* text = "CDEFGHIJ K LMNOPQRS\nMN";  // wraps at 180 into CDEFGHIJ / K / LMNOPQRS / MN
    const std::uint32_t lines[][2] = {{0, 8}, {9, 10}, {11, 19}, {20, 22}};  // each line's first and last stop
    const struct {
        const char* name;
        TextAlign align;
        float rotation;
    } setups[] = {{"left", TextAlignLeft, 0.0f},
                  {"centred", TextAlignCenter, 0.0f},
                  {"right", TextAlignRight, 0.0f},
                  {"centred, turned 30", TextAlignCenter, 30.0f},
                  {"left, turned -150", TextAlignLeft, -150.0f}};
    TextBlock block;
    block.wrapWidth = 180;
    block.lineSpacing = 1.5f;  // 22 pixels between one line's bottom and the next one's top
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.name);
        block.align = setup.align;
        SetSpriteFontStyle(font, StyleRotation, setup.rotation);
        std::vector<CaretStop> stops(32);
        stops.resize(SpriteFontBlockCaretStopsUtf8(font, 30, 40, text, 1.0f, block, stops.data(), stops.size()));
        ASSERT_EQ(stops.size(), 23u);  // 19 characters and 4 line ends: the spaces where lines wrap have none
        const auto stop = [&](std::uint32_t index) {
            for (const CaretStop& s : stops)
                if (s.textIndex == index) return s;
            ADD_FAILURE() << "no stop " << index;
            return CaretStop{};
        };
        // The block's frame: up from a line's bottom to its top, along the writing.
        const float ux = (stops[0].x1 - stops[0].x0) / 44.0f, uy = (stops[0].y1 - stops[0].y0) / 44.0f;
        const float ax = -uy, ay = ux;
        const auto hit = [&](const CaretStop& s, float up, float along) {
            const float px = s.x0 + ux * up + ax * along, py = s.y0 + uy * up + ay * along;
            return SpriteFontBlockHitTestUtf8(font, 30, 40, text, 1.0f, block, px, py);
        };
        for (std::size_t line = 0; line < 4; ++line) {
            const CaretStop first = stop(lines[line][0]), last = stop(lines[line][1]);
            for (const float up : {2.0f, 22.0f, 42.0f}) {
                EXPECT_EQ(hit(first, up, -70.0f), lines[line][0]) << "before line " << line << ", " << up << " up";
                EXPECT_EQ(hit(last, up, 130.0f), lines[line][1]) << "after line " << line << ", " << up << " up";
            }
            // In the gap between two lines, beside the end of either: the nearer line's end.
            if (line < 3) {
                const CaretStop next = stop(lines[line + 1][1]);
                EXPECT_EQ(hit(last, -8.0f, 60.0f), lines[line][1]) << "just below line " << line;
                EXPECT_EQ(hit(next, 52.0f, 60.0f), lines[line + 1][1]) << "just above line " << line + 1;
            }
        }
        // Above the first line and below the last.
        EXPECT_EQ(hit(stop(0), 300.0f, -70.0f), 0u);
        EXPECT_EQ(hit(stop(20), -300.0f, 0.0f), 20u);
    }
    SetSpriteFontStyle(font, StyleRotation, 0.0f);
    // Far and bad points, as for single lines.
    block.align = TextAlignLeft;
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, text, 1.0f, block, 1e30f, 1e30f), 22u);
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, text, 1.0f, block, -INFINITY, -1e30f), 0u);
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, text, 1.0f, block, NAN, 120.0f), 0u);
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, text, 1.0f, block, 120.0f, NAN), 0u);
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, "", 1.0f, block, 5.0f, 5.0f), 0u);
    // A block of no height: the nearest stop.
    EXPECT_EQ(SpriteFontBlockHitTestUtf8(font, 30, 40, "AB\nCD", 0.0f, block, 31.0f, 40.0f), 0u);
}

// Stops of styled text: tags take no room and have none; the indices
// count the bytes of the tagged text.
TEST_F(GameText, StyledStopsStepOverTagsAndHitTestsFindThem) {
    const char* tagged = "A[color=#FF0000]BC[/color] D";
    TextStyle style = Markup();
    style.rotation = 30.0f;
    style.size = 1.5f;
    std::vector<CaretStop> stops(16), plain(16);
    stops.resize(SpriteFontCaretStopsStyledUtf8(font, 50, 60, tagged, style, stops.data(), stops.size()));
    style.markup = false;
    plain.resize(SpriteFontCaretStopsStyledUtf8(font, 50, 60, "ABC D", style, plain.data(), plain.size()));
    const std::uint32_t indices[] = {0, 16, 17, 26, 27, 28};
    ASSERT_EQ(stops.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].textIndex, indices[i]);
        EXPECT_EQ(stops[i].x0, plain[i].x0);
        EXPECT_EQ(stops[i].y1, plain[i].y1);
    }
    // A quarter of the way from B's stop to C's, half way up the line.
    const float px = 0.75f * (stops[1].x0 + stops[1].x1) / 2 + 0.25f * (stops[2].x0 + stops[2].x1) / 2;
    const float py = 0.75f * (stops[1].y0 + stops[1].y1) / 2 + 0.25f * (stops[2].y0 + stops[2].y1) / 2;
    EXPECT_EQ(HitTestCaretStops(stops.data(), stops.size(), px, py), 16u);
    EXPECT_EQ(HitTestCaretStops(stops.data(), stops.size(), NAN, py), 0u);
    EXPECT_EQ(HitTestCaretStops(nullptr, 3, px, py), 0u);
    // The font's stored styles took no part: it is unturned.
    EXPECT_EQ(GetSpriteFont(font)->StyleRotation, 0.0f);
}

TEST_F(GameText, SelectionCoversItsCharactersLineByLineTurnedWithTheText) {
    const char* text = "AB CD EF GH IJ KL MN";
    SetSpriteFontStyle(font, StyleRotation, 30.0f);
    const TextBlock block = Justified();
    std::vector<GlyphQuad> quads(SpriteFontBlockQuadsUtf8(font, 30, 40, text, 1.0f, block, nullptr, 0));
    SpriteFontBlockQuadsUtf8(font, 30, 40, text, 1.0f, block, quads.data(), quads.size());
    std::vector<SelectionQuad> selection(64);
    // Backwards, from the middle of "CD" to past the end.
    selection.resize(
        SpriteFontBlockSelectionQuadsUtf8(font, 30, 40, text, 1.0f, block, 500, 4, selection.data(), 64));
    ASSERT_EQ(selection.size(), std::strlen(text) - 4 - 2);  // the spaces where lines wrap have no stop
    const float c = std::cos(30.0f * 3.14159265f / 180.0f), s = std::sin(30.0f * 3.14159265f / 180.0f);
    for (const SelectionQuad& q : selection) {
        EXPECT_GE(q.textIndex, 4u);
        // Its top edge runs along the text, and it is one line tall.
        const float ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
        EXPECT_NEAR(ex * s - ey * c, 0.0f, 1e-3f);
        EXPECT_GT(ex * c + ey * s, 0.0f);
        EXPECT_NEAR(std::hypot(q.x[2] - q.x[0], q.y[2] - q.y[0]), 44.0f, 1e-3f);
        // A glyph's centre lies inside its highlight.
        for (const GlyphQuad& g : quads) {
            if (g.textIndex != q.textIndex) continue;
            const float cx = (g.x[0] + g.x[3]) / 2 - q.x[0], cy = (g.y[0] + g.y[3]) / 2 - q.y[0];
            const float along = cx * c + cy * s, across = -cx * s + cy * c;
            EXPECT_GT(along, 0.0f);
            EXPECT_LT(along, ex * c + ey * s);
            EXPECT_GT(across, 0.0f);
            EXPECT_LT(across, 44.0f);
        }
    }
    SetSpriteFontStyle(font, StyleRotation, 0.0f);
    EXPECT_EQ(SpriteFontSelectionQuadsUtf8(font, 0, 0, "AB", 1.0f, 1, 1, nullptr, 0), 0u);
    EXPECT_EQ(SpriteFontSelectionQuadsUtf8(font, 0, 0, "\xC3\xA9" "B", 1.0f, 1, 3, nullptr, 0), 1u);  // inside é: B only
}

// Underline and strikethrough: one more quad a glyph (spaces too), over one
// texel of the font's '_', from the pen to pen + advance, centred the
// font's decoration below the baseline (BoxedFont: baseline 36, line 44, so
// the underline 2.75 below it and the strikethrough 11 above, 2.2 thick).
struct Bar {
    float x0, x1, y0, y1;
};
bool operator==(const Bar& a, const Bar& b) { return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1; }

// Counts the commits that hand over quads: the draw calls.
class CountingPlatform : public RecordingPlatform {
public:
    int commits = 0;
    void CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) override {
        commits += quads > 0 ? 1 : 0;
        RecordingPlatform::CommitSprite3DQuads(sprite3D, quads);
    }
};

TEST(GameBars, BarsRunFromPenToPenPlusAdvanceAtTheFontsMetricsInTheGlyphsDrawCall) {
    InitSpriteFonts();
    CountingPlatform platform;
    platform.takesQuads = true;
    ScopedPlatform installed{&platform};
    const std::vector<unsigned char> data = GameFont();
    const FontId font = LoadSpriteFont(AutoId, data.data(), data.size());
    ASSERT_NE(font, 0);
    // "AB C" at (10, 20): pens 10, 27 (A-B kerns -3), 47 (the space, 16), 63.
    const Bar underA{10, 30, 58, 60}, underB{27, 47, 58, 60}, underSpace{47, 63, 58, 60}, underC{63, 83, 58, 60};
    const Bar strikeA{10, 30, 44, 46}, strikeC{63, 83, 44, 46};
    struct Row {
        const char* text;
        bool underline, strikethrough, markup;
        std::size_t glyphs;
        std::vector<Bar> bars;
    } rows[] = {
        {"AB C", true, false, false, 3, {underA, underB, underSpace, underC}},
        {"[u]AB C[/u]", false, false, true, 3, {underA, underB, underSpace, underC}},
        {"[u]A[/u]B [s]C[/s]", false, false, true, 3, {underA, strikeC}},
        {"[s]A[/s]B C", true, false, true, 3, {underA, strikeA, underB, underSpace, underC}},
        {"[[u]A", false, false, true, 4, {}},  // a literal bracket: no tag
    };
    const float u = 970.5f / 1024.0f, v = 340.5f / 1024.0f;  // the middle texel of '_' (960, 320, 20 x 40)
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TextStyle style;
        style.underline = row.underline;
        style.strikethrough = row.strikethrough;
        style.markup = row.markup;
        platform.log.clear();
        platform.commits = 0;
        DrawSpriteFontTextStyledUtf8(font, 10, 20, row.text, style);
        EXPECT_EQ(platform.commits, 1);
        EXPECT_EQ(platform.malformedQuads, 0u);
        std::vector<Call> glyphs, bars;
        for (const Call& call : platform.log) {
            if (call.op != Op::Quad) continue;
            EXPECT_EQ(call.handle, GetSpriteFont(font)->sprite3D);
            (call.uv[0] == call.uv[2] ? bars : glyphs).push_back(call);
        }
        EXPECT_EQ(glyphs.size(), row.glyphs);
        ASSERT_EQ(bars.size(), row.bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const Call& q = bars[i];
            EXPECT_EQ((Bar{q.f[0], q.f[1], q.f[4], q.f[6]}), row.bars[i]) << i;
            EXPECT_EQ((std::array<float, 4>{u, v, u, v}), q.uv) << i;
            EXPECT_EQ(q.i[0], 0xFFFFFF);
            EXPECT_EQ(q.i[1], 255);
        }
    }
    UnloadSpriteFont(font);
}

// A turned line's bars turn with their glyphs: each bar's centre keeps its
// place against its glyph's centre, turned, and runs along the baseline.
TEST_F(GameText, BarsTurnWithTheirGlyphs) {
    const auto pairs = [&](float degrees, float arc) {
        TextStyle style;
        style.underline = true;
        style.rotation = degrees;
        style.arc = arc;
        return QuadsOf([&] { DrawSpriteFontTextStyledUtf8(font, 200, 200, "ABCD", style); });
    };
    const auto centre = [](const Call& q) {
        return std::array<float, 2>{(q.f[0] + q.f[3]) * 0.5f, (q.f[4] + q.f[7]) * 0.5f};
    };
    const std::vector<Call> upright = pairs(0.0f, 0.0f);
    ASSERT_EQ(upright.size(), 8u);
    for (const float degrees : {30.0f, 90.0f, 200.0f}) {
        for (const float arc : {0.0f, 10.0f}) {
            SCOPED_TRACE(std::to_string(degrees) + " arc " + std::to_string(arc));
            const std::vector<Call> turned = pairs(degrees, arc);
            ASSERT_EQ(turned.size(), 8u);
            for (std::size_t i = 0; i < 8; i += 2) {
                // The glyph's own turn, from its top edge.
                const float gx = turned[i].f[1] - turned[i].f[0], gy = turned[i].f[5] - turned[i].f[4];
                const float c = gx / std::hypot(gx, gy), s = gy / std::hypot(gx, gy);
                const auto g0 = centre(upright[i]), b0 = centre(upright[i + 1]);
                const auto g1 = centre(turned[i]), b1 = centre(turned[i + 1]);
                const float dx = b0[0] - g0[0], dy = b0[1] - g0[1];
                EXPECT_NEAR(b1[0] - g1[0], dx * c - dy * s, 1.0f) << i;
                EXPECT_NEAR(b1[1] - g1[1], dx * s + dy * c, 1.0f) << i;
                // Its top edge: the advance along the glyph's baseline.
                const float bx = turned[i + 1].f[1] - turned[i + 1].f[0], by = turned[i + 1].f[5] - turned[i + 1].f[4];
                EXPECT_NEAR(bx, 20.0f * c, 1e-3f) << i;
                EXPECT_NEAR(by, 20.0f * s, 1e-3f) << i;
            }
        }
    }
}

// A font without '_', '-' or U+2588 draws no bar, and its glyphs exactly as without them.
TEST_F(GameText, AFontWithoutABarGlyphDrawsNoBars) {
    const std::vector<unsigned char> data =
        BoxedFont(kAdvance, [](int c) { return c < 127 && c != '_' && c != '-'; });
    const FontId bare = LoadSpriteFont(AutoId, data.data(), data.size());
    ASSERT_NE(bare, 0);
    TextStyle barred;
    barred.underline = barred.strikethrough = true;
    barred.rotation = 15.0f;
    TextStyle plain;
    plain.rotation = 15.0f;
    const std::vector<Call> with = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(bare, 50, 60, "AB C", barred); });
    const std::vector<Call> without = QuadsOf([&] { DrawSpriteFontTextStyledUtf8(bare, 50, 60, "AB C", plain); });
    ASSERT_EQ(with.size(), 3u);
    ASSERT_EQ(without.size(), 3u);
    for (std::size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i].f, without[i].f) << i;
        EXPECT_EQ(with[i].uv, without[i].uv) << i;
    }
    UnloadSpriteFont(bare);
}

}  // namespace

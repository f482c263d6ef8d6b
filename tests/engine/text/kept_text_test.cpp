// Kept texts and the one call shape on the recording platform: a kept text
// makes exactly what the immediate call makes, on every layout and both
// drawing ways; what a frame changes never lays it out again; a text whose
// font is gone draws nothing; using a kept text allocates nothing.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counting_new.h"
#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

// Each boxed glyph of the main font advances the pen by this many pixels. The tab rows below add
// it to the final 'M''s x to get the expected width.
constexpr std::int16_t kAdvance = 20;

// Printable characters in boxes as wide as their advance, no 'Z' (the
// fallback has it, on another baseline), a kerned pair.
std::vector<unsigned char> MainFont() {
    // The predicate keeps every code below 127 except 'Z'. A 'Z' in any case text can then only
    // come from the fallback, so the cases exercise fallback lookups on every layout kind.
    return BoxedFont(kAdvance, [](int c) { return c < 127 && c != 'Z'; });
}

// This font holds a single record, for 'Z'. SetUp makes it the main font's only fallback, so 'Z'
// is all it ever contributes.
std::vector<unsigned char> FallbackFont() {
    PackedFontBuilder builder;
    builder.Add(Record{'Z', 1, 3, 24, 40, 0, 0, 22, 30});
    builder.Metrics(40, 30, 1252);
    return builder.Build();
}

// Four points, matching the count 4 passed to TextPath::Polyline everywhere below.
const TextPathPoint kZigzag[] = {{50, 300}, {250, 200}, {450, 320}, {700, 220}};

// Each test builds a default layout and style, lets set change them, and hands the same pair to
// both the immediate call and the kept text. Any difference in their output must therefore come
// from the kept path.
struct Case {
    const char* name;
    const char* text;
    std::function<void(SpriteTextLayout&, TextStyle&)> set;
};

// The offset depends only on the glyph's order: 0, 1, 2, 0, … pixels, plus a fixed 5-degree turn.
// Two draws of the same text give identical glyphs, which the log and quad comparisons need. The
// user pointer is unused.
void Wave(GlyphEffect& g, void*) {
    g.offsetY = static_cast<float>(g.order % 3);
    g.degrees = 5.0f;
}

// Each row pairs one layout kind with style features (scale, cut, turn, arc, tab, fallback 'Z',
// markup, effect), so one loop covers every combination the kept path must match.
const Case kCases[] = {
    {"straight", "Hello, AB World", [](SpriteTextLayout&, TextStyle&) {}},
    {"scaled and kerned", "AB AB", [](SpriteTextLayout&, TextStyle& s) { s.size = 1.7f; }},
    {"cut", "A long line that is cut", [](SpriteTextLayout&, TextStyle& s) { s.maxLength = 157.0f; }},
    {"rotated", "Turned text", [](SpriteTextLayout&, TextStyle& s) { s.rotation = 33.0f; }},
    {"arced and anchored", "Bent, AB", [](SpriteTextLayout&, TextStyle& s) {
         s.arc = 12.0f;
         s.alignX = 0.5f;
         s.alignY = 1.0f;
     }},
    {"tab and fallback", "Name:\tMira Z", [](SpriteTextLayout&, TextStyle& s) { s.alignX = 1.0f; }},
    {"markup and reveal", "[color=#FF8000]Hot[/color] [alpha=128]dim[/alpha] [wave]up[/wave]",
     [](SpriteTextLayout&, TextStyle& s) {
         s.markup = true;
         s.reveal = 9;
         s.time = 0.3f;
         s.tint = 0x80FFFF;
         s.transparency = 200.0f;
     }},
    {"effect callback", "Shaken text", [](SpriteTextLayout&, TextStyle& s) {
         s.effect = &Wave;
         s.rotation = -10.0f;
     }},
    {"block wrapped, justified, ellipsis", "AB CD EF GH IJ KL MN OP QR ST UV WX YZ AB CD EF",
     [](SpriteTextLayout& l, TextStyle& s) {
         // At size 0.9 a glyph is about 18 pixels, so the 47-character text needs roughly five
         // lines of 170. maxLines 3 therefore cuts it.
         l.kind = TextLayoutBlock;
         l.block.wrapWidth = 170;
         l.block.align = TextAlignJustify;
         l.block.maxLines = 3;
         s.size = 0.9f;
     }},
    {"block centred, turned, anchored", "One\nTwo, three\n\tTabbed Z\nAB", [](SpriteTextLayout& l, TextStyle& s) {
         l.kind = TextLayoutBlock;
         l.block.align = TextAlignCenter;
         s.rotation = 20.0f;
         s.alignX = 0.5f;
         s.alignY = 0.5f;
     }},
    {"block with markup", "[color=#00FF00]green[/color] words wrap [shake]here[/shake] too",
     [](SpriteTextLayout& l, TextStyle& s) {
         l.kind = TextLayoutBlock;
         l.block.wrapWidth = 120;
         s.markup = true;
         s.time = 1.25f;
     }},
    {"path circle", "Round and round AB", [](SpriteTextLayout& l, TextStyle&) {
         l.kind = TextLayoutPath;
         l.path = TextPath::Circle(400, 300, 120, -90.0f);
         l.pathAlign = TextAlignCenter;
     }},
    {"path polyline justified", "Along, AB\tZ", [](SpriteTextLayout& l, TextStyle& s) {
         l.kind = TextLayoutPath;
         l.path = TextPath::Polyline(kZigzag, 4);
         l.pathAlign = TextAlignJustify;
         s.size = 1.2f;
     }},
};

// Loads both fonts afresh for every test and chains the fallback to the main font, so no test sees
// another's stored styles or unloaded fonts.
class KeptText : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        font = LoadSpriteFont(AutoId, mainData.data(), mainData.size());
        fallback = LoadSpriteFont(AutoId, fallbackData.data(), fallbackData.size());
        ASSERT_NE(font, 0);
        ASSERT_NE(fallback, 0);
        // Only the first entry of the array is read (count 1). The fallback id must already be
        // loaded, which is why it is loaded on the line above.
        SetSpriteFontFallbacks(font, &fallback, 1);
        // Loading may have logged platform calls; clearing keeps them out of every test's first
        // comparison.
        platform.log.clear();
    }
    // Tests that unload a font themselves set the member to 0 first, so TearDown is handed 0
    // rather than an id already gone.
    void TearDown() override {
        UnloadSpriteFont(font);
        UnloadSpriteFont(fallback);
    }
    // The call keeps the style by address, so the caller's style must outlive every use of the
    // returned call.
    TextCall CallOf(const Case& c, const SpriteTextLayout& layout, const TextStyle& style, std::int32_t x,
                    std::int32_t y) const {
        TextCall call;
        call.font = font;
        call.text = c.text;
        call.layout = layout;
        call.style = &style;
        call.x = x;
        call.y = y;
        return call;
    }
    // Clearing first means the returned copy holds only what this one draw produced. That lets two
    // draws be compared with ==.
    template <typename Draw>
    std::vector<Call> Log(Draw&& draw) {
        platform.log.clear();
        draw();
        return platform.log;
    }
    // Members initialise in declaration order: the font data exists before SetUp loads it, and
    // platform exists before installed takes its address.
    std::vector<unsigned char> mainData = MainFont();
    std::vector<unsigned char> fallbackData = FallbackFont();
    RecordingPlatform platform;
    ScopedPlatform installed{&platform};
    FontId font = 0, fallback = 0;
};

// The corner coordinates are compared bytewise, so +0 and -0, or any NaN bits, count as different.
// The remaining fields are compared with ==.
bool Same(const GlyphQuad& a, const GlyphQuad& b) {
    return std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0 && a.srcX == b.srcX &&
           a.srcY == b.srcY && a.srcWidth == b.srcWidth && a.srcHeight == b.srcHeight && a.codePoint == b.codePoint &&
           a.textIndex == b.textIndex && a.font == b.font && a.page == b.page;
}

TEST_F(KeptText, MakesWhatTheImmediateCallMakesOnEveryLayoutAndBothWays) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SpriteTextLayout layout;
        TextStyle style;
        c.set(layout, style);
        const SpriteTextHandle text = CreateSpriteText(font, c.text, layout);
        ASSERT_NE(text, 0u);
        for (const bool quads : {true, false}) {
            SCOPED_TRACE(quads ? "quads" : "per-glyph calls");
            platform.takesQuads = quads;
            // Two frames at other places: the second replays what the first kept.
            for (const auto& [x, y] : {std::pair{60, 80}, std::pair{-7, 311}}) {
                const TextCall call = CallOf(c, layout, style, x, y);
                const std::vector<Call> immediate = Log([&] { DrawSpriteText(call); });
                EXPECT_FALSE(immediate.empty());
                // Same position and same style, but through the kept handle: the platform must
                // receive the same calls in the same order with the same arguments.
                EXPECT_EQ(Log([&] { DrawSpriteText(text, x, y, style); }), immediate);
            }
        }
        const TextCall call = CallOf(c, layout, style, 31, 47);
        std::vector<GlyphQuad> a(64), b(64);
        const std::size_t n = GetSpriteTextQuads(call, a.data(), a.size());
        ASSERT_EQ(SpriteTextQuads(text, 31, 47, style, b.data(), b.size()), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(Same(a[i], b[i])) << "quad " << i;
        const TextBounds ba = GetSpriteTextBounds(call), bb = SpriteTextBounds(text, 31, 47, style);
        EXPECT_EQ(std::memcmp(&ba, &bb, sizeof ba), 0);
        std::vector<CaretStop> sa(64), sb(64);
        const std::size_t stops = GetSpriteTextCaretStops(call, sa.data(), sa.size());
        ASSERT_EQ(SpriteTextCaretStops(text, 31, 47, style, sb.data(), sb.size()), stops);
        EXPECT_EQ(std::memcmp(sa.data(), sb.data(), stops * sizeof(CaretStop)), 0);
        // Probes x = 0, 97, …, 776 (nine points) with y at half of x, so hits inside, beside and
        // past the text are all compared.
        for (float px = 0.0f; px < 800.0f; px += 97.0f)
            EXPECT_EQ(SpriteTextHitTest(text, 31, 47, style, px, 0.5f * px), HitTestSpriteText(call, px, 0.5f * px));
        std::vector<SelectionQuad> qa(64), qb(64);
        const std::size_t selected = GetSpriteTextSelection(call, 3, 11, qa.data(), qa.size());
        ASSERT_EQ(SpriteTextSelection(text, 31, 47, style, 3, 11, qb.data(), qb.size()), selected);
        EXPECT_EQ(std::memcmp(qa.data(), qb.data(), selected * sizeof(SelectionQuad)), 0);
        const TextExtent ea = MeasureSpriteText(call), eb = MeasureSpriteText(text, style);
        EXPECT_EQ(ea.width, eb.width);
        EXPECT_EQ(ea.height, eb.height);
        EXPECT_EQ(ea.lines, eb.lines);
        // Both drawing ways, both positions and every query ran above. One layout means none of
        // them laid the kept text out again.
        EXPECT_EQ(GetSpriteTextLayoutCount(text), 1u) << "laid out once for all of it";
        DestroySpriteText(text);
    }
}

// A call naming a kept text holds its point and style as any call does;
// without a style the font's stored styles hold, with the call's size and
// transparency in place of StyleSize and StyleTransparency.
TEST_F(KeptText, ACallWithoutAStyleTakesTheFontsStoredStylesAsTheImmediateCallDoes) {
    // These stored styles apply only to calls without a style. The kept call must take them
    // exactly as the immediate call does.
    SetSpriteFontStyle(font, StyleRotation, 17.0f);
    SetSpriteFontStyle(font, StyleAlignX, 0.5f);
    SetSpriteFontStyle(font, StyleSize, 1.25f);
    SetSpriteFontColor(font, 0x3060C0);
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "block" : "line");
        SpriteTextLayout layout;
        if (block) layout.kind = TextLayoutBlock, layout.block.wrapWidth = 160;
        const char* const text = "Stored styles, AB Z";
        const SpriteTextHandle kept = CreateSpriteText(font, text, layout);
        ASSERT_NE(kept, 0u);
        // Both a negative and a positive call size are tried, and the kept call must follow the
        // immediate call either way.
        for (const float size : {-1.0f, 0.8f}) {
            TextCall immediate{.font = font, .text = text, .layout = layout, .size = size, .transparency = 90.0f,
                               .x = 40, .y = 70};
            TextCall call{.size = size, .transparency = 90.0f, .x = 40, .y = 70, .kept = kept};
            for (const bool quads : {true, false}) {
                platform.takesQuads = quads;
                const std::vector<Call> expected = Log([&] { DrawSpriteText(immediate); });
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(Log([&] { DrawSpriteText(call); }), expected);
            }
            const TextExtent a = MeasureSpriteText(immediate), b = MeasureSpriteText(call);
            EXPECT_EQ(std::tie(a.width, a.height, a.lines), std::tie(b.width, b.height, b.lines));
            const TextBounds ba = GetSpriteTextBounds(immediate), bb = GetSpriteTextBounds(call);
            EXPECT_EQ(std::memcmp(&ba, &bb, sizeof ba), 0);
            EXPECT_EQ(HitTestSpriteText(immediate, 90.0f, 80.0f), HitTestSpriteText(call, 90.0f, 80.0f));
            EXPECT_EQ(GetSpriteTextNextCaret(immediate, 3, TextCaretRight), GetSpriteTextNextCaret(call, 3, TextCaretRight));
        }
        // The font, text and layout of the call play no part: the kept text's do.
        TextCall other{.font = fallback, .text = "Z", .kept = kept};
        EXPECT_EQ(MeasureSpriteText(other).width, MeasureSpriteText(TextCall{.kept = kept}).width);
        DestroySpriteText(kept);
        // Once the handle is destroyed, the call's own font and text are not used instead: the
        // width is 0 and an error is recorded.
        EXPECT_EQ(MeasureSpriteText(other).width, 0);
        EXPECT_STRNE(SpriteFontLastError(), "");
    }
}

TEST_F(KeptText, OnlyWhatChangesTheLayoutLaysItOutAgain) {
    SpriteTextLayout layout;
    layout.kind = TextLayoutBlock;
    layout.block.wrapWidth = 200;
    const SpriteTextHandle text = CreateSpriteText(font, "Dialogue that wraps over lines", layout);
    TextStyle style;
    // Over 300 frames, position, rotation, tint, transparency, reveal and time all change. For
    // example, frame 3 has tint 0x030303 and reveal 0; frame 299 has tint 0x636363 (99 × 0x10101),
    // transparency 43 and reveal 29. None of these may lay the text out again.
    for (int frame = 0; frame < 300; ++frame) {
        style.rotation = static_cast<float>(frame);
        style.tint = 0x10101u * static_cast<std::uint32_t>(frame % 200);
        style.transparency = static_cast<float>(frame % 256);
        style.reveal = frame / 10;
        style.time = static_cast<float>(frame) / 60.0f;
        style.alignX = 0.25f;
        DrawSpriteText(text, frame, 2 * frame, style);
    }
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 1u);
    // A size change is the first change that touches the layout: the first draw lays out again,
    // the second replays it.
    style.size = 1.5f;  // changes the wrap
    DrawSpriteText(text, 0, 0, style);
    DrawSpriteText(text, 0, 0, style);
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 2u);
    // Returns 1 on a live handle. Only the next use lays the new string out.
    EXPECT_EQ(SetSpriteTextString(text, "Another line"), 1);
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 2u) << "laid out on its next use, not before";
    DrawSpriteText(text, 0, 0, style);
    style.markup = true;
    DrawSpriteText(text, 0, 0, style);
    // One layout for the new string and one for turning markup on: 2 + 2 = 4.
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 4u);
    DestroySpriteText(text);
    // After destruction the count reads 0, drawing returns 0 and setting a string returns 0.
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 0u);
    EXPECT_EQ(DrawSpriteText(text, 0, 0, style), 0);
    EXPECT_EQ(SetSpriteTextString(text, "x"), 0);
}

TEST_F(KeptText, AFontThatIsGoneDrawsNothingAndAGoneFallbackIsLaidOutAgain) {
    // With quads taken, each glyph is one logged call, so the log sizes count glyphs.
    platform.takesQuads = true;
    const TextStyle style;
    const SpriteTextHandle text = CreateSpriteText(font, "AZ", SpriteTextLayout{});
    EXPECT_EQ(Log([&] { DrawSpriteText(text, 0, 0, style); }).size(), 2u);  // 'A', then 'Z' on the fallback's sprite
    UnloadSpriteFont(fallback);
    // The unloaded fallback is forgotten: the 'Z' now has no glyph and the text is laid out a
    // second time.
    fallback = 0;
    const std::vector<Call> without = Log([&] { DrawSpriteText(text, 0, 0, style); });
    ASSERT_EQ(without.size(), 1u);  // 'A' alone
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 2u);
    // With the text's own font gone, drawing logs nothing and the queries return 0.
    UnloadSpriteFont(font);
    EXPECT_TRUE(Log([&] { DrawSpriteText(text, 0, 0, style); }).empty());
    GlyphQuad quad;
    EXPECT_EQ(SpriteTextQuads(text, 0, 0, style, &quad, 1), 0u);
    EXPECT_EQ(SpriteTextHitTest(text, 0, 0, style, 5.0f, 5.0f), 0u);
    // Already unloaded, so TearDown is given 0 for it.
    font = 0;
    DestroySpriteText(text);
    // An unknown font id and a null text each yield handle 0.
    EXPECT_EQ(CreateSpriteText(12345, "x", SpriteTextLayout{}), 0u);
    EXPECT_EQ(CreateSpriteText(AutoId, nullptr, SpriteTextLayout{}), 0u);
}

TEST_F(KeptText, UsingItAllocatesNothing) {
    // The layout happens in the draw before counting starts. Every buffer and the log's capacity
    // are prepared before Start, so only the engine's own allocations are counted.
    platform.takesQuads = true;
    SpriteTextLayout layout;
    layout.kind = TextLayoutBlock;
    layout.block.wrapWidth = 150;
    const SpriteTextHandle text = CreateSpriteText(font, "Some words to wrap, AB Z\tand so on", layout);
    TextStyle style;
    style.markup = true;
    DrawSpriteText(text, 10, 10, style);  // laid out here
    std::vector<GlyphQuad> quads(64);
    std::vector<CaretStop> stops(64);
    platform.log.reserve(1024);
    counting_new::Start();
    for (int frame = 0; frame < 20; ++frame) {
        style.rotation = static_cast<float>(frame);
        style.reveal = frame;
        // clear keeps the 1024 reserved entries, so logging the draw does not grow the vector.
        platform.log.clear();
        DrawSpriteText(text, frame, frame, style);
        SpriteTextQuads(text, frame, 0, style, quads.data(), quads.size());
        SpriteTextCaretStops(text, 0, frame, style, stops.data(), stops.size());
        SpriteTextHitTest(text, 0, 0, style, 40.0f, static_cast<float>(frame));
        SpriteTextNextCaret(text, 0, 0, style, static_cast<std::uint32_t>(frame), TextCaretRight);
        SpriteTextNextCaret(text, 0, 0, style, static_cast<std::uint32_t>(frame), TextCaretBackward);
    }
    EXPECT_EQ(counting_new::Stop(), 0u);
    DestroySpriteText(text);
}

// What sprite_font_text.h says a kept text costs: 40 bytes a glyph, once
// (its room is taken at the start, never grown by doubling), and 64 a
// distinct glyph (100 for the fallback's, on another baseline), whatever
// the layout and however long the text.
TEST_F(KeptText, LayingOutTakesFortyBytesAGlyph) {
    // The 41-character phrase is repeated until the string reaches 200000: 4879 copies, 200039
    // characters.
    std::string text;
    while (text.size() < 200000) text += "Quick AB fox, Z\tjumps over the lazy dog. ";
    const std::size_t glyphs = text.size();  // every character has one: the fallback's Z, the tab's stop
    SpriteTextLayout block;
    block.kind = TextLayoutBlock;
    block.block.wrapWidth = 600;
    for (const SpriteTextLayout& layout : {SpriteTextLayout{}, block}) {
        const SpriteTextHandle kept = CreateSpriteText(font, text.c_str(), layout);
        counting_new::Start();
        const TextExtent extent = MeasureSpriteText(kept, TextStyle{});  // laid out here
        counting_new::Stop();
        EXPECT_GT(extent.length, 0.0f);
        // Lines grow by doubling: at most four times their 32 bytes in all.
        const std::size_t lines = static_cast<std::size_t>(extent.lines);
        // The 40-bytes-a-glyph term is 8001560 for this text, plus 128 bytes per line. A fixed 64
        // KiB is allowed on top for what does not grow with the text. Only the measuring call is
        // counted, not CreateSpriteText.
        EXPECT_LE(counting_new::Bytes(), 40 * glyphs + 4 * 32 * lines + 64 * 1024) << layout.kind;
        DestroySpriteText(kept);
    }
}

// The grid of calls has no holes: every verb takes every layout, with or
// without a style, and a style is the stored styles' equal.
TEST_F(KeptText, EveryVerbTakesEveryLayoutAndAStyleEqualsTheStoredStyles) {
    SpriteTextLayout path;
    path.kind = TextLayoutPath;
    path.path = TextPath::Polyline(kZigzag, 4);
    TextCall call;
    call.font = font;
    call.text = "Path, AB";
    call.layout = path;
    platform.takesQuads = true;
    std::vector<Call> drawn;
    // Only Op::Quad entries are kept. Each one carries the four x corners in f[0..3] and the four
    // y corners in f[4..7].
    for (const Call& c : Log([&] { DrawSpriteText(call); }))
        if (c.op == Op::Quad) drawn.push_back(c);
    std::vector<GlyphQuad> quads(16);
    // The 16 slots are enough for the 8 characters of "Path, AB". The count must equal the number
    // of logged quads.
    ASSERT_EQ(GetSpriteTextQuads(call, quads.data(), quads.size()), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(quads[i].x[k], drawn[i].f[k]);
            EXPECT_EQ(quads[i].y[k], drawn[i].f[4 + k]);
        }
    const TextBounds box = GetSpriteTextBounds(call);
    EXPECT_LT(box.left, box.right);

    // Measuring a styled block, hit-testing a styled path: what the stored styles give.
    TextStyle style;
    style.size = 1.25f;
    style.rotation = 15.0f;
    call.layout = SpriteTextLayout{};
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = 90;
    call.text = "Styled block of text";
    call.style = &style;
    // A style with size 1.25 and a 15-degree turn, measured before the font's stored rotation is
    // changed.
    const TextExtent styled = MeasureSpriteText(call);
    SetSpriteFontStyle(font, StyleRotation, 15.0f);
    call.style = nullptr;
    call.size = 1.25f;
    // Same measurement without a style: the turn comes from the stored style, the size from the
    // call.
    const TextExtent stored = MeasureSpriteText(call);
    EXPECT_EQ(styled.width, stored.width);
    EXPECT_EQ(styled.height, stored.height);
    EXPECT_EQ(styled.lines, stored.lines);
    EXPECT_GT(stored.lines, 1);
    EXPECT_EQ(GetSpriteFont(font)->StyleSize, 1.0f) << "no call writes the font's styles";
    // Restores the stored rotation to 0.
    SetSpriteFontStyle(font, StyleRotation, 0.0f);
}

// A tab moves the pen to the next stop (four spaces of the font from the
// line's start by default) in UTF-8 text; measuring and carets agree; the
// byte forms keep every byte a glyph slot.
TEST_F(KeptText, TabsMoveToTheNextStop) {
    // Expected positions follow from the rows. "Name:" is 5 × 20 = 100, past 64, so the 'M' lands
    // at 128. A leading tab goes to 64. "AB" is 37, past the stop of 32 at tab width 2, so the
    // next stop is 64. Tab width 0 leaves the 'M' at 20, right after 'A'.
    constexpr float kStop = 4 * 16;  // four spaces
    struct Row {
        const char* text;
        std::int32_t tabWidth;
        float expectedX;  // of the glyph after the tab
    } rows[] = {
        {"Name:\tM", 4, 2 * kStop},  // "Name:" is 100 pixels: past the first stop
        {"\tM", 4, kStop},
        {"AB\tM", 2, 4 * 16},       // "AB" is 37 pixels, kerned: past the first stop of 32
        {"A\tM", 0, kAdvance},       // no tab stops: the tab takes no room
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TextCall call;
        call.font = font;
        call.text = row.text;
        // tabWidth is set through the block settings even though the layout is a line until later
        // in the loop body, where it becomes a block.
        call.layout.block.tabWidth = row.tabWidth;
        std::vector<GlyphQuad> quads(8);
        const std::size_t n = GetSpriteTextQuads(call, quads.data(), quads.size());
        ASSERT_GT(n, 0u);
        EXPECT_EQ(quads[n - 1].codePoint, U'M');
        EXPECT_EQ(quads[n - 1].x[0], row.expectedX);
        // The width ends at the 'M''s right edge. For example, "Name:\tM" gives 128 + 20 = 148.
        EXPECT_EQ(MeasureSpriteText(call).width, static_cast<std::int32_t>(row.expectedX) + kAdvance);
        std::vector<CaretStop> stops(8);
        const std::size_t count = GetSpriteTextCaretStops(call, stops.data(), stops.size());
        ASSERT_GE(count, 2u);
        // The last stop is after the 'M', so the one before it is the caret position in front of
        // the 'M'.
        EXPECT_EQ(stops[count - 2].x0, row.expectedX);  // before the 'M'
        // The same text laid out as a block must place the 'M' at the same x.
        call.layout.kind = TextLayoutBlock;
        EXPECT_EQ(GetSpriteTextQuads(call, quads.data(), quads.size()), n);
        EXPECT_EQ(quads[n - 1].x[0], row.expectedX);
    }
    // In the byte form, the tab is just byte 9 and has no glyph, so only 'A' and 'M' add width: 2
    // × 20 = 40.
    EXPECT_EQ(SpriteFontTextWidth(font, "A\tM", -1.0f), 2 * kAdvance) << "a byte is a slot; slot 9 has no glyph";
}

// An infinite size, rotation or arc places nothing on any layout; finite
// extremes still do.
TEST_F(KeptText, InfiniteSizesAndTurnsPlaceNothing) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    platform.takesQuads = true;
    for (const TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock, TextLayoutPath}) {
        for (const int which : {0, 1, 2}) {
            for (const float value : {inf, -inf}) {
                SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " value " << which << " " << value);
                TextStyle style;
                (which == 0 ? style.size : which == 1 ? style.rotation : style.arc) = value;
                TextCall call;
                call.font = font;
                call.text = "AB CD";
                call.layout.kind = kind;
                // A path is set for every kind, but only the path kind reads it.
                call.layout.path = TextPath::Polyline(kZigzag, 4);
                call.style = &style;
                EXPECT_TRUE(Log([&] { DrawSpriteText(call); }).empty());
                // A null buffer with zero room must still report 0 placed glyphs.
                EXPECT_EQ(GetSpriteTextQuads(call, nullptr, 0), 0u);
                const TextBounds box = GetSpriteTextBounds(call);
                EXPECT_EQ(box.right - box.left, 0.0f);
                const SpriteTextHandle text = CreateSpriteText(font, call.text, call.layout);
                EXPECT_TRUE(Log([&] { DrawSpriteText(text, 0, 0, style); }).empty());
                DestroySpriteText(text);
                // The stored styles' way too.
                call.style = nullptr;
                // Sets the same infinite value through the font's stored styles instead of a call
                // style.
                SetSpriteFontStyle(font, which == 1 ? StyleRotation : which == 2 ? StyleArc : StyleSize, value);
                EXPECT_TRUE(Log([&] { DrawSpriteText(call); }).empty());
                // Puts the stored style back to its neutral value (1 for size, 0 for rotation and
                // arc), so the next value or field starts from the default.
                SetSpriteFontStyle(font, which == 1 ? StyleRotation : which == 2 ? StyleArc : StyleSize,
                                   which == 0 ? 1.0f : 0.0f);
            }
        }
    }
}

}  // namespace

// Immediate calls allocate nothing once a text has been laid out: every
// layout, left to right and right to left, every verb, both drawing ways;
// a call analyses its text's directions once.
// The working memory they reuse is given back on request and grows again.
// Kept texts lay out again only when their own font changes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counting_new.h"
#include "packed_font_builder.h"
#include "recording_platform.h"
#include "scratch.h"

using namespace test_support;

namespace {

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
         c.layout.block.align = TextAlignCenter;
         s.rotation = 20.0f;
     }},
    {"path", [](TextCall& c, TextStyle&) {
         c.layout.kind = TextLayoutPath;
         c.layout.path = TextPath::Polyline(kZigzag, 4);
         c.layout.pathAlign = TextAlignCenter;
     }},
    {"markup", [](TextCall&, TextStyle& s) {
         s.markup = true;
         s.reveal = 7;
     }},
};

struct Text {
    const char* name;
    const char* utf8;
};

// Hebrew words with Latin and digits inside, and a bracket that mirrors.
const Text kTexts[] = {
    {"left to right", "Hello, world AB\txy 12 (ab)\nSecond line"},
    {"right to left", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD AB 12 (\u05D0\u05D1)\n\u05D2\u05D3 xy"},
};

class ImmediateCalls : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        std::vector<CodePointRecord> glyphs;
        for (char32_t c = 0x20; c < 0x7F; ++c) glyphs.push_back(CellGlyphAt(c));
        for (char32_t c = 0x05D0; c <= 0x05EA; ++c) glyphs.push_back(CellGlyphAt(c));
        block_ = PackedFontBuilder().Glyphs(glyphs).Build();
        font_ = LoadSpriteFont(AutoId, block_.data(), block_.size());
        ASSERT_NE(font_, 0u);
        platform_.log.reserve(4096);
    }
    void TearDown() override { UnloadSpriteFont(font_); }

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
        HitTestSpriteText(call, 1e9f, -1e9f);  // far away: brought near first
        GetSpriteTextSelection(call, 2, 9, selection_.data(), selection_.size());
        for (const TextCaretMove move : {TextCaretLeft, TextCaretRight, TextCaretBackward, TextCaretForward}) {
            GetSpriteTextNextCaret(call, 5, move);
            GetSpriteTextNextCaret(call, 4000, move);  // no stop's index: a second walk
        }
    }

    std::vector<unsigned char> block_;
    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
    FontId font_ = 0;
    std::vector<GlyphQuad> quads_ = std::vector<GlyphQuad>(256);
    std::vector<CaretStop> stops_ = std::vector<CaretStop>(256);
    std::vector<SelectionQuad> selection_ = std::vector<SelectionQuad>(256);
};

TEST_F(ImmediateCalls, AllocateNothingOnceATextWasLaidOut) {
    for (const Text& text : kTexts)
        for (const Layout& layout : kLayouts)
            for (const bool styled : {false, true}) {
                SCOPED_TRACE(std::string(text.name) + ", " + layout.name + (styled ? ", styled" : ""));
                TextCall call;
                call.font = font_;
                call.text = text.utf8;
                call.x = 40;
                call.y = 60;
                TextStyle style;
                layout.set(call, style);
                if (styled || style.markup) call.style = &style;
                else if (style.rotation != 0.0f || style.arc != 0.0f || style.maxLength != 0.0f) call.style = &style;
                Everything(call);  // the first call may grow what the engine keeps
                counting_new::Start();
                for (int i = 0; i < 3; ++i) Everything(call);
                EXPECT_EQ(counting_new::Stop(), 0u);
            }
}

// A call that lays its text out twice (a click far away: once to bring it
// near, once for the stops) analyses its directions once; a line seen
// before replays its kept layout and analyses nothing.
TEST_F(ImmediateCalls, OneBidirectionalAnalysisPerCall) {
    TextCall call;
    call.font = font_;
    call.text = kTexts[1].utf8;
    for (const TextLayoutKind kind : {TextLayoutLine, TextLayoutBlock}) {
        call.layout.kind = kind;
        const std::uint64_t before = sprite_font_detail::BidiAnalyses();
        HitTestSpriteText(call, 1e9f, -1e9f);
        EXPECT_EQ(sprite_font_detail::BidiAnalyses(), before + 1);
        HitTestSpriteText(call, 1e9f, -1e9f);
        if (kind == TextLayoutLine)
            EXPECT_EQ(sprite_font_detail::BidiAnalyses(), before + 1) << "a line seen before is replayed";
        else
            EXPECT_EQ(sprite_font_detail::BidiAnalyses(), before + 2) << "a new call analyses again";
    }
}

// Released, the working memory is made again by the next call, which then
// gives what it gave before.
TEST_F(ImmediateCalls, ReleasedScratchGrowsAgainAndChangesNothing) {
    TextCall call;
    call.font = font_;
    call.text = kTexts[1].utf8;
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = 170;
    std::vector<GlyphQuad> before(64), after(64);
    const std::size_t n = GetSpriteTextQuads(call, before.data(), before.size());
    ASSERT_GT(n, 10u);
    ReleaseSpriteFontScratch();
    ReleaseSpriteFontScratch();  // twice: nothing to free the second time
    counting_new::Start();
    EXPECT_EQ(GetSpriteTextQuads(call, after.data(), after.size()), n);
    EXPECT_GT(counting_new::Stop(), 0u) << "the memory was given back";
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(after[i].textIndex, before[i].textIndex) << i;
        EXPECT_EQ(after[i].x[0], before[i].x[0]) << i;
    }
    counting_new::Start();
    GetSpriteTextQuads(call, after.data(), after.size());
    EXPECT_EQ(counting_new::Stop(), 0u);
}

// A kept text lays out again when its own font or a fallback of it
// changes, never because another font was loaded or unloaded.
TEST_F(ImmediateCalls, KeptTextsLayOutAgainOnlyWhenTheirFontsChange) {
    const SpriteTextHandle text = CreateSpriteText(font_, kTexts[1].utf8, SpriteTextLayout{});
    ASSERT_NE(text, 0u);
    const TextStyle style;
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    ASSERT_EQ(GetSpriteTextLayoutCount(text), 1u);
    const std::uint64_t generation = GetSpriteFontGeneration(font_);
    EXPECT_NE(generation, 0u);

    const FontId other = LoadSpriteFont(AutoId, block_.data(), block_.size());
    const FontId third = LoadSpriteFont(7, block_.data(), block_.size());
    ASSERT_NE(other, 0u);
    ASSERT_NE(third, 0u);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 1u) << "another font was loaded";
    EXPECT_EQ(GetSpriteFontGeneration(font_), generation);
    UnloadSpriteFont(third);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 1u) << "another font was unloaded";

    SetSpriteFontFallbacks(font_, &other, 1);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 2u) << "its fallbacks changed";
    SetSpriteFontMissingGlyph(other, U'?');
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 3u) << "its fallback changed";
    UnloadSpriteFont(other);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 4u) << "its fallback is gone";
    SetSpriteFontKerning(font_, false);
    DrawSpriteText({.style = &style, .x = 0, .y = 0, .kept = text});
    EXPECT_EQ(GetSpriteTextLayoutCount(text), 5u) << "its kerning changed";
    EXPECT_NE(GetSpriteFontGeneration(font_), generation);
    EXPECT_EQ(GetSpriteFontGeneration(12345), 0u);
    DestroySpriteText(text);
}

}  // namespace

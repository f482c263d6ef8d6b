// Grapheme clusters as drawn: carets, clicks, selections and the reveal step
// by clusters; a cluster's marks stay on their base on arcs, paths and in
// right-to-left text; Arabic letters join through the font's presentation
// forms where no shaper is linked.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

#define ACUTE "\xCC\x81"      // U+0301, a combining mark
#define ALEF "\xD7\x90"
#define SEGOL "\xD6\xB6"      // U+05B6, a Hebrew point
#define FLAG_FR "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"

class Clusters : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpriteFonts();
        std::vector<CodePointRecord> glyphs;
        for (char32_t c : std::u32string(U" abcex\u05D0\u05D1\U0001F1EB\U0001F1F7")) glyphs.push_back(CellGlyphAt(c));
        for (char32_t c : {U'\u0301', U'\u05B6'}) glyphs.push_back(CellGlyphAt(c, 0, 0));  // marks: no advance
        // Arabic: beh, lam, alef, and the forms "بلا" takes.
        for (char32_t c : {U'\u0628', U'\u0644', U'\u0627', U'\uFE91', U'\uFEFC', U'\uFE8F', U'\uFEDD', U'\uFE8D'})
            glyphs.push_back(CellGlyphAt(c));
        const std::vector<unsigned char> block = PackedFontBuilder().Glyphs(glyphs).Build();
        font_ = LoadSpriteFont(AutoId, block.data(), block.size());
        ASSERT_NE(font_, 0u);
    }

    TextCall Call(const char* text) const {
        TextCall call;
        call.font = font_;
        call.text = text;
        return call;
    }
    static std::vector<GlyphQuad> Quads(const TextCall& call) {
        std::vector<GlyphQuad> quads(GetSpriteTextQuads(call, nullptr, 0));
        GetSpriteTextQuads(call, quads.data(), quads.size());
        return quads;
    }
    static std::vector<std::uint32_t> StopIndices(const TextCall& call) {
        std::vector<CaretStop> stops(GetSpriteTextCaretStops(call, nullptr, 0));
        GetSpriteTextCaretStops(call, stops.data(), stops.size());
        std::vector<std::uint32_t> out;
        for (const CaretStop& s : stops) out.push_back(s.textIndex);
        return out;
    }

    RecordingPlatform platform_;
    ScopedPlatform scope_{&platform_};
    FontId font_ = 0;
};

TEST_F(Clusters, CaretsStandOnlyBetweenClusters) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> stops;
    };
    const Case cases[] = {
        {"ab", {0, 1, 2}},
        {"e" ACUTE "x", {0, 3, 4}},
        {"e" ACUTE ACUTE ACUTE, {0, 7}},
        {"a" FLAG_FR "b", {0, 1, 9, 10}},
        // Right to left: the point stays with its letter.
        {ALEF SEGOL ALEF, {0, 4, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StopIndices(Call(c.text)), c.stops) << c.text;
        TextCall block = Call(c.text);
        block.layout.kind = TextLayoutBlock;
        EXPECT_EQ(StopIndices(block), c.stops) << c.text << " (block)";
    }
    // A click on the mark's base gives the cluster's start or its end, never the mark.
    const TextCall call = Call("e" ACUTE "x");
    const float left = Quads(Call("e"))[0].x[0] + 2.0f;  // the glyph box starts 2 left of the pen
    for (float dx : {1.0f, 9.0f, 11.0f, 19.0f}) {
        const std::uint32_t hit = HitTestSpriteText(call, left + dx, 10.0f);
        EXPECT_TRUE(hit == 0 || hit == 3) << dx << " gave " << hit;
    }
    // Selecting from inside the cluster covers the whole cluster.
    SelectionQuad quads[4];
    ASSERT_EQ(GetSpriteTextSelection(call, 0, 3, quads, 4), 1u);
    EXPECT_FLOAT_EQ(quads[0].x[1] - quads[0].x[0], 20.0f);
}

TEST_F(Clusters, TheRevealShowsWholeClusters) {
    TextStyle style;
    TextCall call = Call("e" ACUTE "x");
    call.style = &style;
    const auto drawn = [&](std::int32_t reveal) {
        style.reveal = reveal;
        platform_.log.clear();
        DrawSpriteText(call);
        std::size_t count = 0;
        for (const test_support::Call& c : platform_.log) count += c.op == Op::Display || c.op == Op::Quad ? 1 : 0;
        return count;
    };
    EXPECT_EQ(drawn(1), 0u);  // "e" alone would show half of "é"
    EXPECT_EQ(drawn(2), 2u);
    EXPECT_EQ(drawn(3), 3u);
}

// Every verb costs time in proportion to the text, however it is made: a
// letter under 20,000 marks, and 50,000 right-to-left paragraphs, take
// milliseconds here. Looking for a glyph's cluster, or a line's paragraph,
// from the start had made either take minutes.
TEST_F(Clusters, LongClustersAndManyParagraphsCostWhatTheirLengthCosts) {
    constexpr std::size_t kMarks = 20000, kParagraphs = 50000;
    std::string marks = "e", paragraphs;
    for (std::size_t i = 0; i < kMarks; ++i) marks += ACUTE;
    for (std::size_t i = 0; i < kParagraphs; ++i) paragraphs += ALEF "\n";
    TextStyle game;  // game text reads every glyph's cluster for the reveal
    game.markup = true;
    TextStyle arced = game;
    arced.arc = 3.0f;
    TextStyle cut = game;
    cut.maxLength = 300.0f;
    const TextPathPoint points[] = {{0.0f, 0.0f}, {1000.0f, 0.0f}};
    struct Layout {
        const char* name;
        TextLayoutKind kind;
        const TextStyle* style;
    };
    const Layout layouts[] = {
        {"line", TextLayoutLine, nullptr}, {"game line", TextLayoutLine, &game}, {"arced", TextLayoutLine, &arced},
        {"cut", TextLayoutLine, &cut},     {"block", TextLayoutBlock, &game},    {"path", TextLayoutPath, &game},
    };
    for (const std::string* text : {&marks, &paragraphs}) {
        const bool cluster = text == &marks;
        for (const Layout& l : layouts) {
            // Paragraphs are looked for by lines: only a block has more than one.
            if (!cluster && l.kind != TextLayoutBlock) continue;
            SCOPED_TRACE(std::string(cluster ? "marks, " : "paragraphs, ") + l.name);
            TextCall call = Call(text->c_str());
            call.layout.kind = l.kind;
            call.layout.block.wrapWidth = 400;
            call.layout.path.points = points;
            call.layout.path.count = 2;
            call.layout.path.kind = TextPathPolyline;
            call.style = l.style;
            MeasureSpriteText(call);
            DrawSpriteText(call);
            platform_.log.clear();
            const std::size_t quads = GetSpriteTextQuads(call, nullptr, 0);
            if (l.kind != TextLayoutPath && l.style != &cut) {
                EXPECT_EQ(quads, cluster ? kMarks + 1 : kParagraphs);
            }
            const std::size_t stops = GetSpriteTextCaretStops(call, nullptr, 0);
            if (cluster) {
                EXPECT_EQ(stops, 2u);
            }
            HitTestSpriteText(call, 30.0f, 10.0f);
            const SpriteTextHandle kept = CreateSpriteText(font_, text->c_str(), call.layout);
            const TextStyle style = l.style != nullptr ? *l.style : TextStyle{};
            DrawSpriteText(kept, 0, 0, style);
            EXPECT_EQ(SpriteTextCaretStops(kept, 0, 0, style, nullptr, 0), stops);
            platform_.log.clear();
            DestroySpriteText(kept);
        }
    }
}

TEST_F(Clusters, MarksStayOnTheirBaseOnArcsAndPaths) {
    const auto direction = [](const GlyphQuad& q) {
        const float dx = q.x[1] - q.x[0], dy = q.y[1] - q.y[0];
        const float length = std::sqrt(dx * dx + dy * dy);
        return std::pair<float, float>{dx / length, dy / length};
    };
    TextStyle arced;
    arced.arc = 40.0f;
    TextCall call = Call("ae" ACUTE "b");
    call.style = &arced;
    std::vector<GlyphQuad> quads = Quads(call);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(direction(quads[2]).first, direction(quads[1]).first, 1e-5f);
    EXPECT_NEAR(direction(quads[2]).second, direction(quads[1]).second, 1e-5f);
    // The mark (no advance, its box where the pen ends) sits one advance along the base's own direction.
    const auto [dx, dy] = direction(quads[1]);
    EXPECT_NEAR(quads[2].x[0] - quads[1].x[0], 20.0f * dx, 0.75f);
    EXPECT_NEAR(quads[2].y[0] - quads[1].y[0], 20.0f * dy, 0.75f);

    const TextPathPoint points[] = {{0.0f, 200.0f}, {100.0f, 100.0f}, {200.0f, 200.0f}};
    TextCall path = Call("ae" ACUTE "b");
    path.layout.kind = TextLayoutPath;
    path.layout.path.points = points;
    path.layout.path.count = 3;
    path.layout.path.kind = TextPathPolyline;
    path.layout.pathOffset = 130.0f;  // "e" just before the corner, its mark's middle past it
    quads = Quads(path);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(direction(quads[2]).first, direction(quads[1]).first, 1e-5f);
    EXPECT_NEAR(direction(quads[2]).second, direction(quads[1]).second, 1e-5f);
}

TEST_F(Clusters, ArabicJoinsThroughPresentationForms) {
    const auto cell = [&](const char* text) { return Quads(Call(text))[0].srcX * 10000 + Quads(Call(text))[0].srcY; };
    // beh lam alef: initial beh, then the lam-alef ligature (final); shown right to left.
    const std::vector<GlyphQuad> quads = Quads(Call("\xD8\xA8\xD9\x84\xD8\xA7"));
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].textIndex, 2u);  // the ligature, at the left, stands for lam and alef
    EXPECT_EQ(quads[0].srcX * 10000 + quads[0].srcY, cell("\xEF\xBB\xBC"));
    EXPECT_EQ(quads[1].textIndex, 0u);
    EXPECT_EQ(quads[1].srcX * 10000 + quads[1].srcY, cell("\xEF\xBA\x91"));
    EXPECT_EQ(quads[1].codePoint, U'\u0628');  // quads still name the character the text holds
    // Apart, each letter is isolated.
    const std::vector<GlyphQuad> apart = Quads(Call("\xD8\xA8 \xD9\x84"));
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_EQ(apart[2].srcX * 10000 + apart[2].srcY, cell("\xEF\xBA\x8F"));
}

TEST_F(Clusters, UnshapedCharactersAreThoseAShaperWouldSetRight) {
    const auto unshaped = [&](const char* text) {
        std::vector<char32_t> out(GetSpriteFontUnshapedCharacters(font_, text, nullptr, 0));
        GetSpriteFontUnshapedCharacters(font_, text, out.data(), out.size());
        return out;
    };
    EXPECT_TRUE(unshaped("abc e" ACUTE).empty());  // Latin with a mark needs no shaper
    // Hebrew letters need none; their points do.
    EXPECT_EQ(unshaped(ALEF SEGOL ALEF), std::vector<char32_t>{U'\u05B6'});
    // Beh has its initial and isolated forms here but not its final or medial ones; lam only its isolated.
    EXPECT_EQ(unshaped("\xD8\xA8\xD9\x84"), (std::vector<char32_t>{U'\u0628', U'\u0644'}));
    // Characters no font has are the missing characters' list, not this one.
    EXPECT_TRUE(unshaped("\xE0\xA4\x95").empty());
    EXPECT_EQ(GetSpriteFontMissingCharacters(font_, "\xE0\xA4\x95", nullptr, 0), 1u);
    EXPECT_EQ(GetSpriteFontUnshapedCharacters(font_, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(GetSpriteFontUnshapedCharacters(0, "a", nullptr, 0), 0u);
}

}  // namespace

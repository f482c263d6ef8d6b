// The chunks after the terminator: kerning pairs and font metrics, what the
// sized load keeps of a damaged list, and that the unsized load ignores them.
#include <gtest/gtest.h>

#include "packed_font_builder.h"
#include "packed_format.h"
#include "recording_platform.h"

using namespace test_support;

namespace {

class Chunks : public ::testing::Test {
protected:
    void SetUp() override { InitSpriteFonts(); }
    static FontId Load(const std::vector<unsigned char>& block) {
        return LoadSpriteFont(AutoId, block.data(), block.size());
    }
    // Both glyphs the kerning cases name, 'A' and 'V', are loaded, so every pair the tests set has
    // two present slots; the builder is moved out so each caller gets a builder of its own to add
    // chunks to.
    static PackedFontBuilder Base() { return std::move(PackedFontBuilder().Add({CellGlyph('A'), CellGlyph('V')})); }
    // EXPECT_TRUE does not stop the test, so a font whose metrics cannot be read still returns the
    // zeroed struct and later checks fail against zeros.
    static SpriteFontMetrics MetricsOf(FontId id) {
        SpriteFontMetrics m{};
        EXPECT_TRUE(GetSpriteFontMetrics(id, &m));
        return m;
    }
};

TEST_F(Chunks, KerningAndMetricsReachTheFont) {
    const FontId id =
        Load(Base().Metrics(50, 38, 1251, 2, 4, 24 * 64 + 32).Kerning({{'A', 'V', -7}, {'V', 'A', 3}}).Build());
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'V'), -7);
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'V', 'A'), 3);
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'A'), 0);
    const SpriteFontMetrics m = MetricsOf(id);
    EXPECT_TRUE(m.hasMetrics);
    // kerningPairs counts the pairs the kerning chunk stored, here the two given; the pair 'A','A'
    // that was never stated answers 0.
    EXPECT_EQ((std::array{m.lineHeight, m.baseline, m.codePage, m.fieldKind, m.fieldRange, m.kerningPairs}),
              (std::array{50, 38, 1251, 2, 4, 2}));
    EXPECT_EQ(m.emSize, 24.5f);
    // No colour was set, so the metrics report the white tint with the top byte already absent.
    EXPECT_EQ(m.color, 0xFFFFFFu);
}

// With no metrics chunk, codePage stays 0, and the line height is the larger of the records' own
// heights, 44 and 61.
TEST_F(Chunks, WithoutMetricsTheTallestRecordGivesTheLineHeight) {
    const FontId id = Load(PackedFontBuilder().Add({CellGlyph('A', -2, 20, 44), CellGlyph('B', -2, 20, 61)}).Build());
    const SpriteFontMetrics m = MetricsOf(id);
    EXPECT_FALSE(m.hasMetrics);
    EXPECT_EQ(m.lineHeight, 61);
    EXPECT_EQ(m.codePage, 0);
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'B'), 0);
}

// The unknown "ZZZZ" chunk is stepped over by its length, and the chunks after it are still read;
// the 8-byte metrics chunk leaves the em size and field kind at 0.
TEST_F(Chunks, UnknownTagsAreSkippedAndAnEightByteMetricsChunkIsEnough) {
    const FontId id = Load(Base()
                               .Chunk("ZZZZ", {1, 2, 3})
                               .Chunk("METR", {40, 0, 30, 0, 0xE4, 0x04, 0, 0})  // 40, 30, 1252
                               .Kerning({{'A', 'V', -2}})
                               .Build());
    const SpriteFontMetrics m = MetricsOf(id);
    EXPECT_EQ((std::array{m.lineHeight, m.baseline, m.codePage, m.fieldKind}), (std::array{40, 30, 1252, 0}));
    EXPECT_EQ(m.emSize, 0.0f);  // not stated
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'V'), -2);
}

// A metrics chunk of 24 bytes adds the underline and strikethrough (1/64
// pixel); older, shorter chunks (and a 24-byte one whose thicknesses are
// 0) get bars made from the line height. The longer chunk changes nothing
// else an older one gave.
TEST_F(Chunks, DecorationsComeFromALongerMetricsChunkOrTheLineHeight) {
    // Builds a 16-byte metrics payload and appends the given tail, so each case differs only in
    // the bytes past the first 16.
    const auto metr = [](std::vector<unsigned char> tail) {
        std::vector<unsigned char> p = {64, 0, 48, 0, 0xE4, 0x04, 0, 0, 0, 0, 0, 0, 0x00, 0x0C, 0, 0};  // 64, 48, 1252, em 48
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
        std::array<float, 4> want;  // underline position, thickness; strikethrough position, thickness
    };
    const Case cases[] = {
        // 5.5 below, 2.25 thick; 16.5 above, 3 thick (a further field after them is skipped).
        {"given", metr({0x60, 0x01, 0x90, 0, 0xE0, 0xFB, 0xC0, 0, 9, 9}), {5.5f, 2.25f, -16.5f, 3.0f}},
        {"16 bytes", metr({}), {4.0f, 3.2f, -16.0f, 3.2f}},
        {"thicknesses of 0", metr({0x60, 0x01, 0, 0, 0xF0, 0xFB, 0, 0}), {4.0f, 3.2f, -16.0f, 3.2f}},
        {"8 bytes", {16, 0, 12, 0, 0xE4, 0x04, 0, 0}, {1.0f, 1.0f, -4.0f, 1.0f}},  // at least 1 pixel thick
    };
    // Every case also checks the code page, which shows that the longer payloads still carry the
    // fields an 8-byte chunk gives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpriteFontMetrics m = MetricsOf(Load(Base().Chunk("METR", c.payload).Build()));
        EXPECT_EQ((std::array{m.underlinePosition, m.underlineThickness, m.strikePosition, m.strikeThickness}), c.want);
        EXPECT_EQ(m.codePage, 1252);
    }
}

// Damage ends the list: every glyph and every whole chunk before it stays.
TEST_F(Chunks, DamageIsIgnoredFromWhereItStarts) {
    // A pair count far beyond the one pair's bytes that follow, so the chunk cannot hold what it
    // claims.
    const std::vector<unsigned char> absurdCount = {0xFF, 0xFF, 0xFF, 0x7F, 'A', 'V', 1, 0};
    // A count of 2 and one record, of U+4E00.
    std::vector<unsigned char> twoCountedOneGiven = {2, 0, 0, 0, 0x00, 0x4E, 0, 0, 0};
    // Pads the lone record out with 16 bytes so that it is complete and only the count of 2 is
    // wrong.
    twoCountedOneGiven.resize(twoCountedOneGiven.size() + 16, 20);
    struct Case {
        const char* name;
        std::vector<unsigned char> block;
        sprite_font_format::Fault fault;
    };
    // Every block starts with a whole one-pair kerning chunk ('A','V',-7), so the walk should
    // always stop at the same place, right after it, whatever the damage is.
    const Case cases[] = {
        {"length past the end", Base().Kerning({{'A', 'V', -7}}).ChunkWithLength("METR", 1000, {1, 2}).Build(),
         sprite_font_format::Fault::ChunkPastEnd},
        {"absurd count", Base().Kerning({{'A', 'V', -7}}).Chunk("KERN", absurdCount).Build(),
         sprite_font_format::Fault::KerningCountAbsurd},
        {"pair naming code 0", Base().Kerning({{'A', 'V', -7}}).Kerning({{'V', 'A', 5}, {0, 'A', 1}}).Build(),
         sprite_font_format::Fault::KerningCodeZero},
        {"header cut short", Base().Kerning({{'A', 'V', -7}}).Trailing({'M', 'E', 'T'}).Build(),
         sprite_font_format::Fault::ChunkCutShort},
        {"metrics too short", Base().Kerning({{'A', 'V', -7}}).Chunk("METR", {1, 2, 3}).Build(),
         sprite_font_format::Fault::MetricsTooShort},
        // Chunks of fonts of code points; the metrics after them are not read either.
        {"glyph count not matching",
         Base().Kerning({{'A', 'V', -7}}).Chunk("GLYF", twoCountedOneGiven).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::GlyphCountAbsurd},
        {"glyph chunk too short", Base().Kerning({{'A', 'V', -7}}).Chunk("GLYF", {1, 0}).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::GlyphCountAbsurd},
        {"absurd pair count of code points",
         Base().Kerning({{'A', 'V', -7}}).Chunk("KERU", {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 0, 0}).Metrics(50, 38, 1252)
             .Build(),
         sprite_font_format::Fault::UnicodeKerningCountAbsurd},
        {"page 0", Base().Kerning({{'A', 'V', -7}}).Chunk("PAGE", {0, 0, 0x89, 'P'}).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::PageIndexBad},
        {"page 256", Base().Kerning({{'A', 'V', -7}}).Chunk("PAGE", {0, 1, 0x89, 'P'}).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::PageIndexBad},
        {"page chunk of one byte", Base().Kerning({{'A', 'V', -7}}).Chunk("PAGE", {1}).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::PageIndexBad},
        {"missing glyph of 16 bytes",
         Base().Kerning({{'A', 'V', -7}}).Chunk("MISS", std::vector<unsigned char>(16, 1)).Metrics(50, 38, 1252).Build(),
         sprite_font_format::Fault::MissingGlyphSize},
    };
    // The same blocks are checked twice: once through the loader, then through the shared chunk
    // walk the tools use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontId id = Load(c.block);
        EXPECT_EQ(GetSpriteFont(id)->glyphs['A'].present, 1);
        EXPECT_EQ(GetSpriteFont(id)->glyphs['V'].present, 1);
        // The pair from the first chunk survives because that chunk ended before the damage;
        // 'V','A' comes only from a damaged or later chunk.
        EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'V'), -7);  // the whole chunk before the damage
        EXPECT_EQ(GetSpriteFontSlotKerning(id, 'V', 'A'), 0);   // nothing of the damaged one
        // Any metrics chunk placed after the damage is never reached, so the font reports none.
        EXPECT_FALSE(MetricsOf(id).hasMetrics);
        // U+4E00 appears only in the "glyph count not matching" block, whose glyph chunk is
        // refused as a whole, not kept record by record.
        EXPECT_FALSE(HasSpriteFontGlyph(id, 0x4E00));

        // The shared walk names the same damage for the tools, and where it starts.
        struct Count final : sprite_font_format::ChunkVisitor {
            // Counts only the kerning and metrics callbacks; the other chunk kinds go to the
            // visitor's default handlers.
            int kerning = 0, metrics = 0;
            void OnKerning(const sprite_font_format::Chunk&, std::uint32_t) noexcept override { ++kerning; }
            void OnMetrics(const sprite_font_format::Chunk&, const sprite_font_format::Metrics&) noexcept override {
                ++metrics;
            }
        } count;
        const auto layout = sprite_font_format::ReadLayout(c.block.data(), c.block.size());
        const auto walk = sprite_font_format::WalkChunks(c.block.data(), c.block.size(), layout, count);
        EXPECT_EQ(count.kerning, 1);
        EXPECT_EQ(count.metrics, 0);
        // The end of the first chunk: its header, a 4-byte pair count and one pair, measured from
        // where the chunks begin after the terminator.
        const std::size_t firstChunkEnd = layout.chunksOffset + sprite_font_format::kChunkHeaderSize + 4 +
                                          sprite_font_format::kKerningPairSize;
        // walk.end is the offset where the damage starts, so the tools can report the same
        // boundary the loader kept.
        EXPECT_EQ(walk.end, firstChunkEnd);
        EXPECT_EQ(walk.fault, c.fault);
    }
}

// The same block as a sized load would give kerning and metrics; without a size, reading stops at
// the terminator, and only the glyph records are kept.
TEST_F(Chunks, TheUnsizedLoadStopsAtTheTerminator) {
    const auto block = Base().Metrics(50, 38, 1252).Kerning({{'A', 'V', -7}}).Build();
    const FontId id = LoadSpriteFont(AutoId, block.data());
    EXPECT_EQ(GetSpriteFont(id)->glyphs['V'].present, 1);
    EXPECT_EQ(GetSpriteFontSlotKerning(id, 'A', 'V'), 0);
    EXPECT_FALSE(MetricsOf(id).hasMetrics);
}

TEST_F(Chunks, UnknownIdsAnswerZero) {
    // An unknown id answers 0 for kerning and for the colour setter, and false for metrics.
    EXPECT_EQ(GetSpriteFontSlotKerning(0xFFFF0000u, 'A', 'V'), 0);
    EXPECT_EQ(SetSpriteFontColor(0xFFFF0000u, 0xFF), 0);
    SpriteFontMetrics m{};
    EXPECT_FALSE(GetSpriteFontMetrics(0xFFFF0000u, &m));
    const FontId id = Load(Base().Build());
    // A null output pointer makes the metrics query fail even for a loaded font.
    EXPECT_FALSE(GetSpriteFontMetrics(id, nullptr));
}

// The tint is the 3D sprite's state: passed on at once, and drawing itself
// makes the same calls as untinted.
TEST_F(Chunks, TheTintGoesToTheFontsSpriteOnce) {
    RecordingPlatform platform;
    ScopedPlatform scoped(&platform);
    const FontId id = Load(Base().Build());
    const SpriteHandle sprite3D = GetSpriteFont(id)->sprite3D;
    // The log is cleared after the load so that only calls from the colour change and the draw are
    // counted.
    platform.log.clear();
    SetSpriteFontColor(id, 0xFF3366CCu);
    DrawSpriteFontText(id, 10, 10, "A", -1.0f, -1.0f);
    const auto calls = platform.DrawCalls();
    ASSERT_FALSE(calls.empty());
    // The colour reaches the font's 3D sprite with the top byte dropped, 0xFF3366CC becoming
    // 0x3366CC, before any call the draw makes.
    EXPECT_EQ(calls.front(), Color(sprite3D, 0x3366CC));
    // Drawing adds no colour call of its own: the one from SetSpriteFontColor is the only one.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.op == Op::Color; }), 1);
    SpriteFontMetrics m{};
    GetSpriteFontMetrics(id, &m);
    EXPECT_EQ(m.color, 0x3366CCu);
}

}  // namespace

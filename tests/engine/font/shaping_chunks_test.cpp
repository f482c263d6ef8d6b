// The chunks a shaper reads: glyphs by glyph index (GIDX) and the face's
// layout tables (LAYT). A sound pair is found by index and by tag; every kind
// of damage is refused by the checked load with its exact fault, and the
// sized load keeps the rest of the font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "font_extras.h"
#include "packed_font_builder.h"

using namespace test_support;
using sprite_font_detail::ExtrasOf;
using sprite_font_detail::UnicodeData;

namespace {

using Bytes = std::vector<unsigned char>;

void Le32(Bytes* out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>(v >> shift));
}

struct Link {
    std::uint32_t codePoint, glyphIndex;
};

// A GIDX payload: the face's glyph count, links, then records by index with
// a glyph whose advance tells it apart (the index itself).
Bytes Gidx(std::uint32_t faceGlyphs, const std::vector<Link>& links, const std::vector<std::uint32_t>& records) {
    Bytes out;
    Le32(&out, faceGlyphs);
    Le32(&out, static_cast<std::uint32_t>(links.size()));
    for (const Link& l : links) {
        Le32(&out, l.codePoint);
        Le32(&out, l.glyphIndex);
    }
    Le32(&out, static_cast<std::uint32_t>(records.size()));
    for (std::uint32_t index : records) {
        Le32(&out, index);
        out.push_back(0);  // page
        const std::int16_t metrics[8] = {1, 2, static_cast<std::int16_t>(index), 44, 64, 0, 10, 12};
        for (std::int16_t v : metrics) {
            out.push_back(static_cast<unsigned char>(v & 0xFF));
            out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        }
    }
    return out;
}

struct Table {
    std::string tag;
    Bytes bytes;
    std::int64_t offset = -1;  // -1: after the ones before; else as given (a lie, maybe)
    std::int64_t length = -1;  // -1: the bytes' own
};

Bytes Layt(const std::vector<Table>& tables) {
    Bytes out;
    Le32(&out, static_cast<std::uint32_t>(tables.size()));
    std::uint32_t at = static_cast<std::uint32_t>(4 + 12 * tables.size());
    for (const Table& t : tables) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        Le32(&out, t.offset >= 0 ? static_cast<std::uint32_t>(t.offset) : at);
        Le32(&out, t.length >= 0 ? static_cast<std::uint32_t>(t.length) : static_cast<std::uint32_t>(t.bytes.size()));
        at += static_cast<std::uint32_t>(t.bytes.size());
    }
    for (const Table& t : tables) out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    return out;
}

// maxp version 0.5: the version, then the glyph count (big-endian).
Bytes Maxp(std::uint16_t glyphs) { return {0, 0, 0x50, 0, static_cast<unsigned char>(glyphs >> 8), static_cast<unsigned char>(glyphs)}; }
const Bytes kGsub = {0, 1, 0, 0, 0, 10, 0, 12, 0, 14};

PackedFontBuilder Base() { return std::move(PackedFontBuilder().Glyphs({CellGlyphAt(U'A'), CellGlyphAt(U'Ж')})); }
const std::size_t kFirstChunk = 20 + TinyPng().size() + 1 + 8 + 4 + 2 * 21;  // after the terminator and GLYF

const UnicodeData* DataOf(FontId id) {
    const SpriteFont* font = GetSpriteFont(id);
    return font == nullptr ? nullptr : ExtrasOf(*font).unicode;
}

class ShapingChunks : public ::testing::Test {
protected:
    void SetUp() override { InitSpriteFonts(); }
};

TEST_F(ShapingChunks, GlyphsAreFoundByIndexAndTablesByTag) {
    const Bytes block = Base()
                            .Chunk("LAYT", Layt({{"GSUB", kGsub}, {"maxp", Maxp(40)}}))
                            .Chunk("GIDX", Gidx(40, {{U'A', 3}, {U'Ω', 6}, {U'Ж', 5}}, {7, 39}))
                            .Build();
    SpriteFontLoadReport report;
    const FontId id = LoadSpriteFontChecked(AutoId, block.data(), block.size(), &report);
    ASSERT_NE(id, 0u) << report.message;
    const UnicodeData* data = DataOf(id);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->faceGlyphCount, 40u);

    // Characters' glyphs carry their index and are found by it.
    ASSERT_NE(data->Find(U'A'), nullptr);
    EXPECT_EQ(data->Find(U'A')->glyphIndex, 3u);
    EXPECT_EQ(data->FindIndex(3), data->Find(U'A'));
    EXPECT_EQ(data->FindIndex(5), data->Find(U'Ж'));
    // A link to a character the font has no record of leads nowhere.
    EXPECT_EQ(data->FindIndex(6), nullptr);
    EXPECT_EQ(data->Find(U'Ω'), nullptr);
    // Glyphs by index alone: found by index, never by character.
    for (std::uint32_t index : {7u, 39u}) {
        SCOPED_TRACE(index);
        const auto* g = data->FindIndex(index);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->codePoint, 0u);
        EXPECT_EQ(g->glyphIndex, index);
        EXPECT_EQ(g->slot.advance, static_cast<std::int16_t>(index));
        EXPECT_EQ(g->slot.srcWidth, 10);
        EXPECT_EQ(g->pageIndex, 0);
    }
    EXPECT_EQ(data->Find(0), nullptr);
    for (std::uint32_t absent : {0u, 1u, 4u, 8u, 38u, 40u, 0xFFFFFFFFu}) EXPECT_EQ(data->FindIndex(absent), nullptr) << absent;

    // The tables as they were, in a copy that outlives the block.
    const auto* gsub = data->FindLayoutTable(0x47535542u);
    ASSERT_NE(gsub, nullptr);
    ASSERT_EQ(gsub->length, kGsub.size());
    EXPECT_EQ(std::memcmp(gsub->data, kGsub.data(), kGsub.size()), 0);
    EXPECT_TRUE(gsub->data < block.data() || gsub->data >= block.data() + block.size());
    EXPECT_NE(data->FindLayoutTable(0x6D617870u), nullptr);  // maxp
    EXPECT_EQ(data->FindLayoutTable(0x47504F53u), nullptr);  // GPOS: not there
    // A font without the chunks finds nothing by index.
    const Bytes plain = Base().Build();
    const FontId without = LoadSpriteFont(AutoId, plain.data(), plain.size());
    EXPECT_EQ(DataOf(without)->Find(U'A')->glyphIndex, 0u);
    EXPECT_EQ(DataOf(without)->FindIndex(3), nullptr);
    EXPECT_EQ(DataOf(without)->FindLayoutTable(0x47535542u), nullptr);
}

// A font of byte glyphs with only the shaping chunks still has them.
TEST_F(ShapingChunks, ByteFontKeepsItsIndexGlyphs) {
    const Bytes block = PackedFontBuilder().Add(CellGlyph('A')).Chunk("GIDX", Gidx(8, {}, {2})).Build();
    const FontId id = LoadSpriteFont(AutoId, block.data(), block.size());
    ASSERT_NE(DataOf(id), nullptr);
    ASSERT_NE(DataOf(id)->FindIndex(2), nullptr);
    EXPECT_EQ(DataOf(id)->FindIndex(2)->slot.advance, 2);
    EXPECT_EQ(DataOf(id)->Find(U'A'), nullptr);  // byte text goes on through the byte records
    EXPECT_EQ(DataOf(id)->glyphCount, 0u);       // and UTF-8 text through the code page
    EXPECT_EQ(GetSpriteFont(id)->glyphs['A'].present, 1);
}

struct Damage {
    const char* name;
    Bytes block;
    SpriteFontLoadFault fault;
    std::size_t offset;
    const char* says;  // a piece of the report's message
};

// Every kind of damage, refused whole by the checked load; the sized load
// keeps the glyphs and every chunk before the damage, and none after.
TEST_F(ShapingChunks, DamageIsRefusedAndTheRestKept) {
    const Bytes sound = Gidx(10, {{U'A', 3}}, {4, 5});
    Bytes cutShort(sound.begin(), sound.begin() + 8);
    Bytes countsLie = sound;
    countsLie[4] = 5;  // five links in the room of one
    Bytes hugeLinks = sound;
    for (int i = 4; i < 8; ++i) hugeLinks[static_cast<std::size_t>(i)] = 0xFF;  // 8 * count wraps 32 bits
    const std::size_t second = kFirstChunk + 8 + Layt({{"maxp", Maxp(10)}}).size();
    const auto gidx = [](const Bytes& payload) { return Base().Chunk("GIDX", payload).Build(); };
    const auto layt = [](const std::vector<Table>& tables) { return Base().Chunk("LAYT", Layt(tables)).Build(); };
    const std::size_t dir2 = 4 + 2 * 12;  // the first byte after a directory of two
    const Damage cases[] = {
        {"a glyph-index chunk cut short", gidx(cutShort), LoadFaultGlyphCountAbsurd, kFirstChunk, "counts disagree"},
        {"counts lying about the length", gidx(countsLie), LoadFaultGlyphCountAbsurd, kFirstChunk, "counts disagree"},
        {"a link count that wraps", gidx(hugeLinks), LoadFaultGlyphCountAbsurd, kFirstChunk, "counts disagree"},
        {"a face of no glyph", gidx(Gidx(0, {}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk, "counts disagree"},
        {"a face of too many glyphs", gidx(Gidx(70000, {}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk, "counts disagree"},
        {"a link past the face", gidx(Gidx(10, {{U'A', 10}}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk, "past"},
        {"a record past the face", gidx(Gidx(10, {}, {4, 10})), LoadFaultGlyphCountAbsurd, kFirstChunk, "past"},
        {"a count other than maxp's",
         Base().Chunk("LAYT", Layt({{"maxp", Maxp(10)}})).Chunk("GIDX", Gidx(12, {}, {4})).Build(),
         LoadFaultGlyphCountAbsurd, second, "maxp"},
        {"maxp's count other than the chunk's, maxp after",
         Base().Chunk("GIDX", Gidx(12, {}, {4})).Chunk("LAYT", Layt({{"maxp", Maxp(10)}})).Build(),
         LoadFaultGlyphCountAbsurd, kFirstChunk + 8 + Gidx(12, {}, {4}).size(), "maxp"},
        {"a code point twice", gidx(Gidx(10, {{U'A', 3}, {U'A', 4}}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk, "repeats"},
        {"code points out of order", gidx(Gidx(10, {{U'Ж', 3}, {U'A', 4}}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk,
         "repeats"},
        {"a link to no character", gidx(Gidx(10, {{0xD800, 3}}, {})), LoadFaultGlyphCountAbsurd, kFirstChunk, "repeats"},
        {"an index recorded twice", gidx(Gidx(10, {}, {4, 4})), LoadFaultGlyphCountAbsurd, kFirstChunk, "repeats"},
        {"an index both linked and recorded", gidx(Gidx(10, {{U'A', 4}}, {4})), LoadFaultGlyphCountAbsurd, kFirstChunk,
         "repeats"},
        {"a second glyph-index chunk", Base().Chunk("GIDX", sound).Chunk("GIDX", Gidx(10, {}, {6})).Build(),
         LoadFaultGlyphCountAbsurd, kFirstChunk + 8 + sound.size(), "comes twice"},
        {"a layout chunk cut short", Base().Chunk("LAYT", {2, 0}).Build(), LoadFaultChunkPastEnd, kFirstChunk, "cut short"},
        {"no table", layt({}), LoadFaultChunkPastEnd, kFirstChunk, "cut short"},
        {"a directory past the chunk", Base().Chunk("LAYT", {3, 0, 0, 0, 'G', 'S', 'U', 'B'}).Build(),
         LoadFaultChunkPastEnd, kFirstChunk, "cut short"},
        {"a table past the chunk", layt({{"GSUB", kGsub, -1, 11}}), LoadFaultChunkPastEnd, kFirstChunk, "outside"},
        {"a table over the directory", layt({{"GSUB", kGsub, 8}}), LoadFaultChunkPastEnd, kFirstChunk, "outside"},
        {"an offset that wraps", layt({{"GSUB", kGsub, 0xFFFFFFF8, 16}}), LoadFaultChunkPastEnd, kFirstChunk, "outside"},
        {"a maxp too short", layt({{"maxp", {0, 0, 0x50, 0}}}), LoadFaultChunkPastEnd, kFirstChunk, "outside"},
        {"a maxp of no glyph", layt({{"maxp", Maxp(0)}}), LoadFaultChunkPastEnd, kFirstChunk, "outside"},
        {"two tables sharing bytes", layt({{"GDEF", kGsub}, {"GSUB", kGsub, dir2 + 4}}), LoadFaultChunkPastEnd,
         kFirstChunk, "overlap"},
        {"a tag twice", layt({{"GSUB", kGsub}, {"GSUB", kGsub}}), LoadFaultChunkPastEnd, kFirstChunk, "overlap"},
        {"tags out of order", layt({{"GSUB", kGsub}, {"GDEF", kGsub}}), LoadFaultChunkPastEnd, kFirstChunk, "overlap"},
        {"a second layout chunk",
         Base().Chunk("LAYT", Layt({{"maxp", Maxp(10)}})).Chunk("LAYT", Layt({{"GSUB", kGsub}})).Build(),
         LoadFaultChunkPastEnd, second, "twice"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFontLoadReport report;
        EXPECT_EQ(LoadSpriteFontChecked(AutoId, c.block.data(), c.block.size(), &report), 0u);
        EXPECT_EQ(report.fault, c.fault) << report.message;
        EXPECT_EQ(report.offset, c.offset) << report.message;
        EXPECT_NE(std::string(report.message).find(c.says), std::string::npos) << report.message;
        // The sized load: the characters load, the damaged chunk and what follows do not.
        const FontId id = LoadSpriteFont(AutoId, c.block.data(), c.block.size());
        const UnicodeData* data = DataOf(id);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data->Find(U'Ж'), nullptr);
        if (c.offset == kFirstChunk) {
            EXPECT_EQ(data->Find(U'A')->glyphIndex, 0u);
            EXPECT_EQ(data->indexCount, 0u);
            EXPECT_EQ(data->layoutTableCount, 0u);
        }
        UnloadSpriteFont(id);
    }
}

}  // namespace

// The inspector's checks: each broken font is flagged with exactly the
// problems it has, and a sound one with none.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "font_check.h"
#include "packed_font_builder.h"
#include "png_io.h"
#include <spritefont/sprite_font.h>

namespace {

using inspect::Problem;
using sprite_font_format::Fault;
using test_support::KernPair;
using test_support::PackedFontBuilder;
using test_support::Record;

// The tiny atlas is 2 x 2; this glyph covers all of it.
constexpr Record kWhole{65, 0, 0, 3, 10, 0, 0, 2, 2};

// The kinds of a report's problems; texts gets their lines for the failure message.
std::set<Problem> Kinds(const inspect::FontReport& report, std::string* texts) {
    // The set keeps kinds only, so a fault reported twice still matches a single expected kind,
    // while every issue's text is still appended to the failure message.
    std::set<Problem> found;
    for (const inspect::Issue& issue : report.problems) {
        found.insert(issue.kind);
        *texts += "\n  " + issue.text;
        // The texts are joined with a newline and an indent, so an issue spanning lines would
        // garble the failure message.
        EXPECT_EQ(issue.text.find('\n'), std::string::npos) << "one line per problem";
    }
    return found;
}

// A 2 x 2 image with three channels and no alpha, every byte 128, so the only fault it can show is
// the missing alpha.
std::vector<unsigned char> RgbPng() {
    const std::vector<std::uint8_t> pixels(2 * 2 * 3, 128);
    return sftools::EncodePng(pixels, 2, 2, 3);
}

// The bytes arrive by value, so the caller's PNG is untouched; the n filler bytes sit after the
// PNG's end but inside the atlas the builder writes.
std::vector<unsigned char> WithTail(std::vector<unsigned char> bytes, std::size_t n) {
    bytes.insert(bytes.end(), n, 0xAB);
    return bytes;
}

// Each case builds a block with exactly one fault, apart from the sound font and the last case,
// and expects exactly those kinds. Comparing sets means two issues of one kind count once.
TEST(FontCheck, EachFaultIsReportedOnItsOwn) {
    Record wide = kWhole;
    wide.srcX = 1;  // 1 + 2 > 2
    Record negative = kWhole;
    negative.srcHeight = -1;
    Record flat = kWhole;
    flat.lineHeight = 0;
    Record other = kWhole;
    // A second code lets the sound font hold two records without a duplicate, and lets the
    // duplicate case repeat only kWhole.
    other.code = 66;
    // Sixteen characters plus the terminating zero, written by the builder in place of its own
    // magic.
    const char badMagic[17] = "*Sprite3DFont*\n\r";
    // Cutting 12 bytes drops the PNG's closing IEND chunk, which carries no data: 4 length bytes,
    // 4 type bytes and a 4-byte CRC.
    const std::size_t tinyLength = test_support::TinyPng().size();
    // One row per fault: a name for the failure message, the raw block to check, and the set of
    // problem kinds it must yield.
    const struct {
        const char* name;
        std::vector<unsigned char> block;
        std::set<Problem> expected;
    } cases[] = {
        {"a sound font", PackedFontBuilder().Add({kWhole, other}).Build(), {}},
        {"a wrong magic", PackedFontBuilder().Magic(badMagic).Add(kWhole).Build(), {Problem::BadMagic}},
        {"too short for the header", {'*', 'S', 'p'}, {Problem::TooShort}},
        {"a negative atlas length", PackedFontBuilder().AtlasLength(-5).Add(kWhole).Build(), {Problem::BadAtlasLength}},
        {"an atlas length past the end", PackedFontBuilder().AtlasLength(100000).Add(kWhole).Build(),
         {Problem::BadAtlasLength}},
        // Without its IEND chunk; the records are then read from that chunk's
        // first byte, 0, so the font seems to have none.
        {"an atlas length that cuts the PNG",
         PackedFontBuilder().AtlasLength(static_cast<std::int32_t>(tinyLength) - 12).Add(kWhole).Build(),
         {Problem::AtlasLengthMismatch, Problem::NoGlyphs}},
        {"bytes between the PNG and the records", PackedFontBuilder().Atlas(WithTail(test_support::TinyPng(), 3)).Add(kWhole).Build(),
         {Problem::AtlasLengthMismatch}},
        {"an atlas that does not decode", PackedFontBuilder().Atlas(test_support::BrokenPng()).Add(kWhole).Build(),
         {Problem::AtlasUndecodable}},
        {"an atlas that is no PNG", PackedFontBuilder().Atlas({'n', 'o', 'p', 'e'}).Add(kWhole).Build(),
         {Problem::AtlasUndecodable}},
        {"an atlas without alpha", PackedFontBuilder().Atlas(RgbPng()).Add(kWhole).Build(), {Problem::AtlasWithoutAlpha}},
        // What an empty face or a file that only looked like one converts to.
        {"an atlas without ink", PackedFontBuilder().Atlas(sftools::EncodePng(std::vector<std::uint8_t>(16, 0), 2, 2, 4)).Add(kWhole).Build(),
         {Problem::NoInk}},
        {"no terminator", PackedFontBuilder().Add(kWhole).NoTerminator().Build(), {Problem::NotTerminated}},
        {"a record cut short", PackedFontBuilder().Add(kWhole).RawRecordBytes({66, 1, 0, 2}).NoTerminator().Build(),
         {Problem::RecordCutShort}},
        {"no glyphs", PackedFontBuilder().Build(), {Problem::NoGlyphs}},
        {"a rectangle past the atlas", PackedFontBuilder().Add(wide).Build(), {Problem::RectangleOutsideAtlas}},
        {"a negative rectangle", PackedFontBuilder().Add(negative).Build(), {Problem::RectangleOutsideAtlas}},
        {"a duplicate code", PackedFontBuilder().Add({kWhole, other, kWhole}).Build(), {Problem::DuplicateCode}},
        {"a zero line height", PackedFontBuilder().Add({other, flat}).Build(), {Problem::LineHeightNotPositive}},
        {"two faults at once", PackedFontBuilder().Add({flat, wide}).Build(),
         {Problem::LineHeightNotPositive, Problem::DuplicateCode, Problem::RectangleOutsideAtlas}},
    };
    for (const auto& c : cases) {
        const inspect::FontReport report = inspect::CheckFont(c.block);
        std::string texts;
        // The case name and every issue line are streamed only when the sets differ.
        EXPECT_EQ(Kinds(report, &texts), c.expected) << c.name << texts;
    }
}

TEST(FontCheck, ASoundFontReportsItsAtlasAndRecords) {
    const auto report = inspect::CheckFont(PackedFontBuilder().Add(kWhole).Build());
    // For a sound block the report keeps the decoded atlas size and the parsed records, not just
    // an empty problem list.
    EXPECT_TRUE(report.atlasDecoded);
    EXPECT_EQ(report.atlasWidth, 2);
    EXPECT_EQ(report.atlasHeight, 2);
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].lineHeight, 10);
    // Code 65 shown as its character, with all eight metrics.
    const std::string table = inspect::GlyphTable(report, 1252);
    // Under code page 1252, code 65 prints as A between the code and its metrics.
    EXPECT_NE(table.find("  65  A "), std::string::npos) << table;
}

// Every prefix of a sound font is checked without reading past its end.
TEST(FontCheck, EveryTruncationIsReportedNotOverrun) {
    const auto whole = PackedFontBuilder().Add({kWhole, kWhole}).Build();
    // n stops one short of the whole block and starts at 0, an empty block; each cut must still
    // yield at least one problem.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // Each prefix is copied into its own vector of exactly n bytes, so any read past the cut
        // leaves that allocation.
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(inspect::CheckFont(cut).problems.empty()) << n;
    }
}

// The chunks after the terminator: damage as the engine's reader names it,
// and what the chunks say checked against the glyphs. After each check the
// engine loads the same block and must keep what the inspector listed.
TEST(FontCheck, ChunksAreCheckedAsTheEngineReadsThem) {
    Record b = kWhole;
    b.code = 66;
    // Each call returns a fresh builder holding glyphs 65 and 66, so every case chains its own
    // chunks onto the same glyphs.
    const auto font = [&] { return PackedFontBuilder().Add({kWhole, b}); };
    // A 4-byte count then one 4-byte pair, 8 bytes in all; a KERN chunk with one pair is also
    // listed as 8 bytes further down.
    const std::vector<unsigned char> zeroPair = {1, 0, 0, 0, 65, 0, 0xFF, 0xFF};  // count 1, (65, 0)
    // The 8 bytes hold the count and one pair, while a count of 2 would need 4 + 2 x 4 = 12.
    const std::vector<unsigned char> wrongCount = {2, 0, 0, 0, 65, 66, 0xFF, 0xFF};  // count 2, one pair
    const struct {
        const char* name;
        std::vector<unsigned char> block;
        std::set<Problem> expected;
        // The fault the engine's reader names for the chunk list, which the report must carry
        // unchanged.
        Fault fault;
        // Chunks before the damage stay listed, so a damaged case can still show pairs from an
        // earlier whole KERN chunk.
        std::size_t kerning;  // pairs listed
        bool metrics;         // a metrics chunk listed
    } cases[] = {
        {"metrics and kerning", font().Metrics(12, 9, 1252).Kerning({{65, 66, -2}, {66, 65, 1}}).Build(), {}, Fault::None, 2,
         true},
        {"an unknown tag is skipped", font().Chunk("ZZZZ", {1, 2, 3}).Kerning({{65, 66, -2}}).Build(), {}, Fault::None, 1,
         false},
        {"no code page stated", font().Metrics(12, 9, 0).Build(), {}, Fault::None, 0, true},
        {"a chunk header cut short", font().Kerning({{65, 66, -2}}).Trailing({'M', 'E', 'T'}).Build(),
         {Problem::ChunkDamaged}, Fault::ChunkCutShort, 1, false},
        {"a length past the end", font().Metrics(12, 9, 1252).ChunkWithLength("KERN", 400, {1, 0, 0, 0}).Build(),
         {Problem::ChunkDamaged}, Fault::ChunkPastEnd, 0, true},
        {"a count that disagrees with the length", font().Chunk("KERN", wrongCount).Metrics(12, 9, 1252).Build(),
         {Problem::ChunkDamaged}, Fault::KerningCountAbsurd, 0, false},
        {"a pair naming code 0", font().Kerning({{65, 66, -2}}).Chunk("KERN", zeroPair).Build(), {Problem::ChunkDamaged},
         Fault::KerningCodeZero, 1, false},
        {"a metrics chunk too short", font().Chunk("METR", {12, 0, 9, 0}).Build(), {Problem::ChunkDamaged},
         Fault::MetricsTooShort, 0, false},
        {"a pair naming a code without a glyph", font().Kerning({{65, 66, -2}, {65, 90, 3}, {91, 65, 1}}).Build(),
         {Problem::KerningWithoutGlyph}, Fault::None, 3, false},
        {"a metrics line height of 0", font().Metrics(0, 9, 1252).Build(), {Problem::MetricsLineHeightNotPositive},
         Fault::None, 0, true},
        {"a negative metrics line height", font().Metrics(-4, 9, 1252).Build(), {Problem::MetricsLineHeightNotPositive},
         Fault::None, 0, true},
        {"an unknown code page", font().Metrics(12, 9, 4242).Build(), {Problem::UnknownCodePage}, Fault::None, 0, true},
        {"an unknown field kind", font().Metrics(12, 9, 1252, 7, 4).Build(), {Problem::UnknownFieldKind}, Fault::None, 0,
         true},
    };
    // The engine must be set up before the loads in the loop.
    InitSpriteFonts();
    SetSpritePlatform(nullptr);  // records and chunks only
    for (const auto& c : cases) {
        const inspect::FontReport report = inspect::CheckFont(c.block);
        std::string texts;
        EXPECT_EQ(Kinds(report, &texts), c.expected) << c.name << texts;
        EXPECT_EQ(report.chunkFault, c.fault) << c.name;
        // In "a pair naming code 0" the first KERN chunk is whole and keeps its one pair; the
        // damaged second one adds none.
        EXPECT_EQ(report.kerning.size(), c.kerning) << c.name;
        EXPECT_EQ(report.metrics.has_value(), c.metrics) << c.name;
        // The glyphs are never lost to damage after them.
        EXPECT_EQ(report.records.size(), 2u) << c.name;

        // AutoId lets the engine pick the id; the same bytes the inspector read are loaded.
        const FontId id = LoadSpriteFont(AutoId, c.block.data(), c.block.size());
        SpriteFontMetrics m{};
        // Without metrics the engine comparisons below would be meaningless, so the case stops
        // here.
        ASSERT_TRUE(GetSpriteFontMetrics(id, &m));
        EXPECT_EQ(m.hasMetrics, c.metrics) << c.name;
        // Every pair the inspector listed must kern with the same amount in the engine.
        for (const auto& pair : report.kerning)
            EXPECT_EQ(GetSpriteFontSlotKerning(id, pair.first, pair.second), pair.amount) << c.name;
        // Equal counts show the engine drops the same damaged chunks, not just that it keeps the
        // listed pairs.
        EXPECT_EQ(m.kerningPairs, static_cast<std::int32_t>(c.kerning)) << c.name;
    }
}

// A font cut anywhere in its chunk list keeps its glyphs and whole chunks,
// and the cut is damage unless it falls between chunks.
TEST(FontCheck, EveryCutOfTheChunkListIsDamageOrABoundary) {
    Record b = kWhole;
    b.code = 66;
    const auto glyphsOnly = PackedFontBuilder().Add({kWhole, b}).Build();
    const auto whole = PackedFontBuilder().Add({kWhole, b}).Metrics(12, 9, 1252).Kerning({{65, 66, -2}}).Build();
    // Each chunk has an 8-byte header; the metrics body is 12 bytes, so METR ends 20 bytes after
    // the glyphs, and the one-pair KERN chunk adds 8 + 8 more.
    const std::size_t metricsEnd = glyphsOnly.size() + 8 + 12;
    // The cuts run from the glyph block alone up to and including the whole font.
    for (std::size_t n = glyphsOnly.size(); n <= whole.size(); ++n) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        const auto report = inspect::CheckFont(cut);
        // Only three cuts fall between chunks: no chunks, METR alone, and both chunks.
        const bool boundary = n == glyphsOnly.size() || n == metricsEnd || n == whole.size();
        EXPECT_EQ(report.Has(Problem::ChunkDamaged), !boundary) << n;
        // Damage is the only problem a cut may cause; the glyphs before it stay sound.
        EXPECT_EQ(report.problems.size(), boundary ? 0u : 1u) << n;
        EXPECT_EQ(report.records.size(), 2u) << n;
        // The metrics are listed once all 20 of their bytes are present, even if KERN is cut.
        EXPECT_EQ(report.metrics.has_value(), n >= metricsEnd) << n;
        // The kerning chunk is whole only at the full length, so its pair appears only there.
        EXPECT_EQ(report.kerning.size(), n == whole.size() ? 1u : 0u) << n;
    }
}

TEST(FontCheck, TheMetricsLineAndTheKerningTable) {
    Record euro = kWhole;
    // 0xA4 is decimal 164, the code the kerning table prints below.
    euro.code = 0xA4;
    const auto report = inspect::CheckFont(
        PackedFontBuilder().Add({kWhole, euro}).Metrics(12, 9, CodePageLatin9).Kerning({{65, 0xA4, -3}}).Build());
    // The message after the assertion is evaluated only when it fails, so front() runs only on a
    // non-empty list.
    ASSERT_TRUE(report.problems.empty()) << report.problems.front().text;
    EXPECT_EQ(inspect::MetricsLine(report), "metrics: line height 12, baseline 9, code page Latin-9 (28605)");
    // The font states its own code page, so the fallback 1252 is not used.
    EXPECT_EQ(inspect::FontCodePage(report, CodePageWindows1252), CodePageLatin9);
    // 0xA4 is the euro sign in Latin-9 and the currency sign in Windows-1252.
    const std::string table = inspect::KerningTable(report, inspect::FontCodePage(report, CodePageWindows1252));
    // The bytes after A are the UTF-8 encoding of the euro sign, showing the table renders 0xA4
    // through Latin-9.
    EXPECT_NE(table.find("   65    164  A\xE2\x82\xAC"), std::string::npos) << table;
    EXPECT_NE(table.find("-3\n"), std::string::npos) << table;
    // KERN starts 20 bytes after METR: its 8-byte header plus 12 bytes of body.
    EXPECT_EQ(inspect::ChunkList(report), "chunk METR at byte " + std::to_string(report.chunks[0].offset) +
                                              ", 12 bytes\nchunk KERN at byte " +
                                              std::to_string(report.chunks[0].offset + 20) + ", 8 bytes\n");
    // The two extra arguments are the field kind and its range; kind 2 reads as a multi-channel
    // field, while kind 7 above is unknown.
    const auto field = inspect::CheckFont(PackedFontBuilder().Add(kWhole).Metrics(12, 9, 1252, 2, 4).Build());
    EXPECT_NE(inspect::MetricsLine(field).find("multi-channel distance field, range 4"), std::string::npos);
}

}  // namespace

// Fonts of code points: each fault of their glyphs, pages and pairs is
// reported with the byte where it starts, and a font of code points alone
// (no byte records) is sound.
TEST(FontCheck, GlyphsByCodePointAndPagesAreChecked) {
    namespace format = sprite_font_format;
    // The tiny PNG as std::uint8_t, used both as the atlas and as page 1.
    const std::vector<std::uint8_t> tiny(test_support::TinyPng().begin(), test_support::TinyPng().end());
    // U+3042 on the atlas, U+3044 on page 1, both 2 x 2.
    const format::UnicodeRecord a{0x3042, 0, 0, 0, 3, 10, 0, 0, 2, 2}, i{0x3044, 1, 0, 0, 3, 10, 0, 0, 2, 2};
    // A fresh sound set of chunks on each call, so no case sees another's change.
    const auto sound = [&] {
        sftools::FontChunks chunks;
        chunks.glyphs = {a, i};
        chunks.pages = {{1, tiny}};
        chunks.unicodeKerning = {{0x3042, 0x3044, -1}};
        return chunks;
    };
    // Each case is the sound font with one change, so any extra problem kind points at that
    // change.
    const auto with = [&](const std::function<void(sftools::FontChunks*)>& change) {
        sftools::FontChunks chunks = sound();
        change(&chunks);
        return chunks;
    };
    const struct {
        const char* name;
        sftools::FontChunks chunks;
        std::set<Problem> expected;
    } cases[] = {
        {"a sound font of code points", sound(), {}},
        {"a surrogate", with([&](auto* c) { c->glyphs.push_back({0xD800, 0, 0, 0, 3, 10, 0, 0, 2, 2}); }),
         {Problem::CodePointInvalid}},
        {"a code point twice", with([&](auto* c) { c->glyphs.push_back(a); }), {Problem::DuplicateCodePoint}},
        {"a page the font lacks", with([&](auto* c) { c->pages.clear(); }), {Problem::PageMissing}},
        {"a page that does not decode", with([&](auto* c) { c->pages[0].png = {'n', 'o'}; }), {Problem::PageUndecodable}},
        {"a page twice", with([&](auto* c) { c->pages.push_back({1, tiny}); }), {Problem::DuplicatePage}},
        {"a rectangle past its page", with([&](auto* c) { c->glyphs[1].srcX = 1; }), {Problem::RectangleOutsideAtlas}},
        {"a pair without a glyph", with([&](auto* c) { c->unicodeKerning.push_back({0x3042, 0x30AB, 2}); }),
         {Problem::KerningWithoutGlyph}},
        {"a pair past U+10FFFF", with([&](auto* c) { c->unicodeKerning.push_back({0x110000, 0x3042, 2}); }),
         {Problem::CodePointInvalid}},
    };
    for (const auto& c : cases) {
        // The empty second argument gives no byte records, so the glyphs come only from the
        // code-point chunks.
        const auto block = sftools::PackFont(tiny, {}, c.chunks);
        const inspect::FontReport report = inspect::CheckFont(block);
        std::string texts;
        EXPECT_EQ(Kinds(report, &texts), c.expected) << c.name << texts;
        // Every problem must name the byte where its fault starts.
        for (const inspect::Issue& issue : report.problems)
            EXPECT_NE(issue.text.find("at byte "), std::string::npos) << c.name << ": " << issue.text;
    }
    const inspect::FontReport report = inspect::CheckFont(sftools::PackFont(tiny, {}, sound()));
    // Both code points count; the atlas is page 0 and page 1 is listed second.
    EXPECT_EQ(report.codePointCount, 2u);
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_EQ(report.pages[1].index, 1u);
    // The JSON names every glyph with its page and every pair.
    const std::string json = inspect::FontJson(report, 1252);
    // 12356 is U+3044, on page 1; 12354 below is U+3042.
    EXPECT_NE(json.find("{\"codePoint\": 12356, \"page\": 1, \"offsetX\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"first\": 12354, \"second\": 12356, \"amount\": -1}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"pageCount\": 2"), std::string::npos) << json;
    // The table: each glyph with its character and its page.
    const std::string table = inspect::CodePointTable(report);
    // The bytes are the UTF-8 encoding of U+3044, followed by its page, 1.
    EXPECT_NE(table.find("\nU+3044      \xE3\x81\x84        1 "), std::string::npos) << table;
}

namespace {

// A font to shape: its characters' glyph indices, its glyphs by index and
// its layout tables survive the writer and the reader, and the JSON lists them.
TEST(FontCheck, GlyphIndicesAndLayoutTablesAreListed) {
    // A 4 x 4 RGBA atlas with every byte 0xFF, so both 2 x 2 rectangles lie inside it.
    const auto tiny = sftools::EncodePng(std::vector<std::uint8_t>(4 * 4 * 4, 0xFF), 4, 4, 4, false);
    sftools::FontChunks chunks;
    chunks.glyphs = {{'A', 0, 0, 0, 5, 10, 0, 0, 2, 2}, {0x3042, 0, 0, 0, 6, 10, 2, 0, 2, 2}};
    chunks.faceGlyphs = 40;
    // Links from characters to glyph indices: 'A' to 36, U+3042 to 7.
    chunks.glyphLinks = {{'A', 36}, {0x3042, 7}};
    // Glyphs stored by index, 8 and 39; 39 is the last index below the 40 in faceGlyphs.
    chunks.indexGlyphs = {{8, {0, 0, 1, 2, 9, 10, 0, 2, 2, 2}}, {39, {0, 0, 0, 0, 4, 10, 2, 2, 1, 1}}};
    // Tags are four ASCII bytes packed big-endian into 32 bits, which the JSON prints as GSUB and
    // maxp; the bodies are 4 and 6 bytes long.
    chunks.layoutTables = {{0x47535542u, {0, 1, 0, 0}}, {0x6D617870u, {0, 0, 0x50, 0, 0, 40}}};
    const auto block = sftools::PackFont(tiny, {}, chunks);

    // The chunks are first read back directly, before the inspector sees the same block.
    const auto unpacked = sftools::UnpackFont(block);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->chunkFault, Fault::None);
    EXPECT_EQ(unpacked->chunks.faceGlyphs, 40u);
    ASSERT_EQ(unpacked->chunks.glyphLinks.size(), 2u);
    EXPECT_EQ(unpacked->chunks.glyphLinks[1].glyphIndex, 7u);
    ASSERT_EQ(unpacked->chunks.indexGlyphs.size(), 2u);
    // Index glyph 8 keeps its advance of 9, which the JSON below also lists.
    EXPECT_EQ(unpacked->chunks.indexGlyphs[0].glyph.advance, 9);
    ASSERT_EQ(unpacked->chunks.layoutTables.size(), 2u);
    // The table bytes must come back exactly as they were written.
    EXPECT_EQ(unpacked->chunks.layoutTables[1].bytes, chunks.layoutTables[1].bytes);

    const inspect::FontReport report = inspect::CheckFont(block);
    // As above, the message dereferences front() only when the list is not empty.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front().text;
    const std::string json = inspect::FontJson(report, 1252);
    // The record for 'A' carries glyph index 36 from its link.
    EXPECT_NE(json.find("\"srcHeight\": 2, \"glyphIndex\": 36}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"faceGlyphs\": 40"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"glyphIndex\": 8, \"page\": 0, \"offsetX\": 1, \"offsetY\": 2, \"advance\": 9"),
              std::string::npos) << json;
    EXPECT_NE(json.find("{\"glyphIndex\": 39,"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"tag\": \"GSUB\", \"length\": 4}"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"tag\": \"maxp\", \"length\": 6}"), std::string::npos) << json;
}

}  // namespace

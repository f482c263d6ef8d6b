/*
 * Checks a packed sprite-font block the way the engine reads it and turns the result into text and
 * JSON. CheckFont first checks the header and compares the atlas length with where the PNG's own
 * chunks end. It then decodes the atlas with the platform decoder and reads the byte records
 * through the engine's layout reader. Only when those records are intact does CheckChunks walk the
 * chunk list into the FontReport and hand the collected offsets to CheckCodePoints, which checks
 * pages, code-point records and their kerning. Faults go to report problems, one line each, and
 * harmless findings to notes. The remaining functions only format a finished report.
 */
#include "font_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "code_page_names.h"
#include "png_codec.h"
#include <spritefont/sprite_font.h>

namespace inspect {
namespace {

// PNG lengths are big-endian, unlike the packed font's own fields.
std::uint32_t GetBe32(const std::uint8_t* p) {
    // Most significant byte first, as PNG stores every integer.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Where the PNG's IEND chunk ends, walking the chunks without decoding;
// nothing when the signature is wrong or a chunk runs past the bytes.
std::optional<std::size_t> PngEnd(std::span<const std::uint8_t> png) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The full 8-byte signature must match before any chunk is walked.
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return std::nullopt;
    std::size_t at = 8;
    // A chunk needs at least 12 bytes: length, type and CRC. Running out of bytes before reaching
    // IEND gives nothing.
    while (png.size() - at >= 12) {
        const std::uint32_t length = GetBe32(&png[at]);
        // Length, type, data and CRC must all lie inside the bytes.
        if (length > png.size() - at - 12) return std::nullopt;
        const bool end = std::memcmp(&png[at + 4], "IEND", 4) == 0;
        // Widening to size_t before adding keeps 12 + length from wrapping in 32 bits.
        at += 12 + std::size_t{length};
        // The offset just past IEND's CRC. Bytes after it are not walked; CheckFont compares this
        // offset with the atlas length.
        if (end) return at;
    }
    return std::nullopt;
}

// One problem, one line: messages never hold a line break.
void Add(FontReport* report, Problem kind, std::string text) { report->problems.push_back({kind, std::move(text)}); }

// Printable tag bytes as they are, others as '?', so a report line stays one line.
std::string TagText(const char (&tag)[4]) {
    std::string text;
    // Example: the tag bytes 'k', 'e', 'r', 0x01 show as "ker?".
    for (char c : tag) text += c >= 0x20 && c < 0x7F ? c : '?';
    return text;
}

// The character of a code for tables and messages, or "-" when it has none to show.
std::string Shown(std::int32_t codePage, std::uint8_t code) {
    const std::int32_t c = ConvertCodePageToUnicode(codePage, code);
    // C0 controls, DEL and C1 controls show as "-". A negative result, for a code that does not
    // map, falls under c < 0x20 and shows as "-" too.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return "-";
    std::string shown;
    sftools::AppendUtf8(c, &shown);
    return shown;
}

// The engine knows a code page when it maps a letter through it.
bool KnownCodePage(std::int32_t codePage) { return ConvertCodePageToUnicode(codePage, 'A') >= 0; }

// Glyphs by code point, their pages and their kerning pairs, as the load
// keeps them: each fault named with the byte where its record starts.
template <typename Collected>
void CheckCodePoints(std::span<const std::uint8_t> block, const Collected& collected, FontReport* report) {
    namespace format = sprite_font_format;
    const auto at = [](std::size_t offset) { return " (at byte " + std::to_string(offset) + ")"; };
    // The pages: the atlas, then the first chunk for each index, each decoded once.
    if (report->atlasDecoded) report->pages.push_back({0, sftools::kHeaderSize, static_cast<std::size_t>(sftools::GetLe32(block.data() + 16)), true,
                                 report->atlasWidth, report->atlasHeight});
    std::array<bool, format::kMaxPages> havePage{};
    havePage[0] = report->atlasDecoded;
    std::array<bool, format::kMaxPages> named{};
    std::size_t otherSize = 0;
    for (const auto& chunk : collected.pageChunks) {
        // std::exchange returns the old flag, so only a second or later chunk for the same index
        // is reported and skipped, and it is never decoded.
        if (std::exchange(named[chunk.index], true)) {
            Add(report, Problem::DuplicatePage, "page " + std::to_string(chunk.index) + " is given again" +
                                                    at(chunk.chunkOffset) + "; the engine keeps the first");
            continue;
        }
        FontReport::PageEntry entry{chunk.index, chunk.pngOffset, chunk.length, false, 0, 0};
        DecodedImage image;
        const PngStatus status = DecodePng(block.data() + chunk.pngOffset, chunk.length, image);
        if (status != PngStatus::Ok) {
            Add(report, Problem::PageUndecodable, "page " + std::to_string(chunk.index) + at(chunk.chunkOffset) +
                                                      " does not decode: " + PngStatusMessage(status) +
                                                      "; its glyphs draw nothing");
        } else {
            entry.decoded = havePage[chunk.index] = true;
            entry.width = image.width, entry.height = image.height;
            // Counted only when both the atlas and this page decoded and their sizes differ.
            if (report->atlasDecoded && (image.width != report->atlasWidth || image.height != report->atlasHeight))
                ++otherSize;
        }
        report->pages.push_back(entry);
    }
    // Sorted so the list reads by page index, with the atlas first whenever it decoded.
    std::sort(report->pages.begin(), report->pages.end(),
              [](const FontReport::PageEntry& a, const FontReport::PageEntry& b) { return a.index < b.index; });
    if (otherSize > 0)
        report->notes.push_back(std::to_string(otherSize) + " page" + (otherSize == 1 ? " is" : "s are") +
                                " not the atlas's size; each draws as its own texture");

    // The records: valid, first of their code point, on a page that is there, inside it.
    std::vector<std::pair<std::uint32_t, std::size_t>> seen;  // code point, offset
    // Each counter counts every case, and the matching slot of first keeps the earliest example: 0
    // invalid, 1 duplicate, 2 off page, 3 outside.
    std::size_t invalid = 0, duplicates = 0, offPage = 0, outside = 0;
    std::string first[4];
    // Returns a page's size only when it is listed and decoded; an absent or undecodable page
    // gives false.
    const auto sizeOf = [&](std::uint32_t page, std::int32_t* w, std::int32_t* h) {
        for (const FontReport::PageEntry& p : report->pages)
            if (p.index == page && p.decoded) {
                *w = p.width, *h = p.height;
                return true;
            }
        return false;
    };
    // The missing-character glyph has no code point of its own, so it skips the validity check and
    // is not added to seen.
    const auto check = [&](const format::UnicodeRecord& r, std::size_t offset, bool missingGlyph) {
        const std::string name = missingGlyph ? std::string("the missing-character glyph") : sftools::CharacterName(static_cast<std::int32_t>(r.codePoint));
        if (!missingGlyph && !format::IsGlyphCodePoint(r.codePoint)) {
            if (invalid++ == 0) first[0] = "code point " + std::to_string(r.codePoint) + at(offset);
            return;
        }
        if (!missingGlyph) seen.emplace_back(r.codePoint, offset);
        // A zero-width or zero-height rectangle draws nothing, so it needs neither a page nor a
        // bounds check.
        const bool blank = r.srcWidth == 0 || r.srcHeight == 0;
        std::int32_t w = 0, h = 0;
        if (!blank && !sizeOf(r.page, &w, &h)) {
            // Undecodable pages are reported once, as such.
            if (!named[r.page] && r.page != 0 && offPage++ == 0)
                first[2] = name + " on page " + std::to_string(r.page) + at(offset);
            return;
        }
        // The int16 fields are promoted to int, so srcX + srcWidth cannot overflow. Example: srcX
        // 250 with width 10 on a 256-wide page gives 260 > 256.
        if (!blank && (r.srcX < 0 || r.srcY < 0 || r.srcWidth < 0 || r.srcHeight < 0 || r.srcX + r.srcWidth > w ||
                       r.srcY + r.srcHeight > h))
            if (outside++ == 0)
                first[3] = name + ": the rectangle " + std::to_string(r.srcX) + "," + std::to_string(r.srcY) + " " +
                           std::to_string(r.srcWidth) + " x " + std::to_string(r.srcHeight) + " on page " +
                           std::to_string(r.page) + " of " + std::to_string(w) + " x " + std::to_string(h) + at(offset);
    };
    for (std::size_t i = 0; i < report->glyphs.size(); ++i) check(report->glyphs[i], collected.glyphOffsets[i], false);
    if (report->missing) check(*report->missing, collected.missingOffset, true);
    // Stable: of two records for one code point the later one is the one reported.
    std::stable_sort(seen.begin(), seen.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Every extra record counts: three records for one code point give 2 duplicates.
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i].first == seen[i - 1].first && duplicates++ == 0)
            first[1] = sftools::CharacterName(static_cast<std::int32_t>(seen[i].first)) + at(seen[i].second);
    // The distinct valid code points, ascending, for the binary searches below; the missing glyph
    // is not among them.
    std::vector<std::uint32_t> sorted;
    for (const auto& entry : seen)
        if (sorted.empty() || sorted.back() != entry.first) sorted.push_back(entry.first);
    // CheckFont reads this count afterwards to decide whether the font has no glyphs at all.
    report->codePointCount = sorted.size();
    // Naive plural: count(1, "record") gives "1 record" and count(3, "record") gives "3 records".
    const auto count = [](std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (invalid > 0)
        Add(report, Problem::CodePointInvalid, count(invalid, "record") + " by code point name no character, the first " +
                                                   first[0] + "; the engine skips them");
    if (duplicates > 0)
        Add(report, Problem::DuplicateCodePoint, count(duplicates, "code point") +
                                                     " with more than one record, the first " + first[1] +
                                                     "; the engine keeps the first record");
    if (offPage > 0)
        Add(report, Problem::PageMissing, count(offPage, "glyph") + " lie on a page the font does not have, the first " +
                                              first[2] + "; they draw nothing");
    if (outside > 0)
        Add(report, Problem::RectangleOutsideAtlas, count(outside, "glyph") + " by code point reach past their page, the first " + first[3]);

    // Pairs of code points: valid, and between glyphs the font has.
    std::size_t badPairs = 0, orphans = 0;
    std::string firstBad, firstOrphan;
    for (std::size_t i = 0; i < report->unicodeKerning.size(); ++i) {
        const format::UnicodeKerningPair& pair = report->unicodeKerning[i];
        // pairOffsets runs parallel to unicodeKerning, one offset per pair, filled by the
        // collector.
        const std::size_t offset = collected.pairOffsets[i];
        if (!format::IsGlyphCodePoint(pair.first) || !format::IsGlyphCodePoint(pair.second)) {
            if (badPairs++ == 0) firstBad = std::to_string(pair.first) + "," + std::to_string(pair.second) + at(offset);
            continue;
        }
        // A pair is fine only when both of its code points have a glyph record.
        if (std::binary_search(sorted.begin(), sorted.end(), pair.first) &&
            std::binary_search(sorted.begin(), sorted.end(), pair.second))
            continue;
        if (orphans++ == 0)
            firstOrphan = sftools::CharacterName(static_cast<std::int32_t>(pair.first)) + " " +
                          sftools::CharacterName(static_cast<std::int32_t>(pair.second)) + at(offset);
    }
    if (badPairs > 0)
        Add(report, Problem::CodePointInvalid, count(badPairs, "kerning pair") + " of code points name no character, the first " +
                                                   firstBad + "; the engine skips them");
    if (orphans > 0)
        Add(report, Problem::KerningWithoutGlyph, count(orphans, "kerning pair") +
                                                      " of code points name a character without a record, the first " +
                                                      firstOrphan);
}

// The chunk list after the terminator, read as the sized load reads it, then
// what the chunks say checked against the records.
void CheckChunks(std::span<const std::uint8_t> block, const sprite_font_format::Layout& layout, FontReport* report) {
    namespace format = sprite_font_format;
    // Fills the report as the chunk walker visits each chunk. It also keeps the byte offset of
    // every record, pair and page, so CheckCodePoints can name where each fault starts.
    struct Collect final : format::ChunkVisitor {
        FontReport* report;
        const std::uint8_t* blockStart;
        int metricsChunks = 0;
        std::vector<std::size_t> glyphOffsets, pairOffsets;
        struct PageChunk {
            std::uint32_t index;
            std::size_t chunkOffset, pngOffset, length;
        };
        std::vector<PageChunk> pageChunks;
        std::size_t missingOffset = 0;
        Collect(FontReport* into, const std::uint8_t* start) : report(into), blockStart(start) {}
        // Every chunk is listed, known or not, in the order it is met.
        void OnChunk(const format::Chunk& chunk) override {
            report->chunks.push_back({TagText(chunk.tag), chunk.offset, chunk.length});
        }
        void OnKerning(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) report->kerning.push_back(format::ReadKerningPair(chunk, i));
        }
        void OnMetrics(const format::Chunk&, const format::Metrics& metrics) override {
            report->metrics = metrics;
            ++metricsChunks;
        }
        void OnGlyphs(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) {
                report->glyphs.push_back(format::ReadUnicodeRecord(chunk, i));
                // The chunk start, plus its header, plus the 4-byte count, plus i whole records.
                // Example: record 2 starts at offset + kChunkHeaderSize + 4 + 2 ×
                // kUnicodeRecordSize.
                glyphOffsets.push_back(chunk.offset + format::kChunkHeaderSize + 4 + std::size_t{i} * format::kUnicodeRecordSize);
            }
        }
        void OnUnicodeKerning(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) {
                report->unicodeKerning.push_back(format::ReadUnicodeKerningPair(chunk, i));
                pairOffsets.push_back(chunk.offset + format::kChunkHeaderSize + 4 +
                                      std::size_t{i} * format::kUnicodeKerningPairSize);
            }
        }
        void OnPage(const format::Chunk& chunk, const format::Page& page) override {
            // The PNG's offset in the block is the distance from the block's first byte.
            pageChunks.push_back({page.index, chunk.offset, static_cast<std::size_t>(page.png - blockStart), page.length});
        }
        void OnMissingGlyph(const format::Chunk& chunk, const format::UnicodeRecord& glyph) override {
            report->missing = glyph;
            missingOffset = chunk.offset;
        }
        void OnGlyphIndices(const format::Chunk&, const format::GlyphIndexTable& table) override {
            report->faceGlyphs = table.faceGlyphs;
            for (std::uint32_t i = 0; i < table.linkCount; ++i) report->glyphLinks.push_back(format::ReadGlyphLink(table, i));
            for (std::uint32_t i = 0; i < table.recordCount; ++i)
                report->indexGlyphs.push_back(format::ReadGlyphIndexRecord(table, i));
        }
        void OnLayoutTables(const format::Chunk&, const format::LayoutTables& tables) override {
            for (std::uint32_t i = 0; i < tables.count; ++i) {
                const format::LayoutTable t = format::ReadLayoutTable(tables, i);
                const char tag[4] = {static_cast<char>(t.tag >> 24), static_cast<char>(t.tag >> 16),
                                     static_cast<char>(t.tag >> 8), static_cast<char>(t.tag)};
                report->layoutTables.emplace_back(TagText(tag), t.length);
            }
        }
        void OnUnknown(const format::Chunk& chunk) override {
            report->notes.push_back("a chunk tagged \"" + TagText(chunk.tag) + "\" of " + std::to_string(chunk.length) +
                                    " bytes at byte " + std::to_string(chunk.offset) + " is not known here; the engine skips it");
        }
    } collect(report, block.data());
    const format::ChunkWalk walk = format::WalkChunks(block.data(), block.size(), layout, collect);
    const int metricsChunks = collect.metricsChunks;
    report->chunkFault = walk.fault;
    // The fault and the offset where the walk stopped come from the walker; the chunks before that
    // point are already in the report.
    if (report->chunkFault != format::Fault::None) {
        const std::string text = std::string("the chunk list is damaged at byte ") + std::to_string(walk.end) + ": " +
                                 format::FaultText(report->chunkFault) + "; the engine ignores it from there on";
        // Read from the wrong place when the atlas length is off: that fault is the one to mend.
        if (report->Has(Problem::AtlasLengthMismatch)) report->notes.push_back(text);
        else Add(report, Problem::ChunkDamaged, text);
    }
    // Only the last metrics chunk's values are in report->metrics, because OnMetrics overwrites.
    if (metricsChunks > 1)
        report->notes.push_back(std::to_string(metricsChunks) + " metrics chunks; the engine keeps the last");

    if (report->metrics) {
        const format::Metrics& m = *report->metrics;
        if (m.lineHeight <= 0)
            Add(report, Problem::MetricsLineHeightNotPositive,
                "the metrics chunk has the line height " + std::to_string(m.lineHeight));
        // Code page 0 means no code page is stated; any other value must be one the engine maps
        // through.
        if (m.codePage == 0)
            report->notes.push_back("the metrics chunk names no code page; UTF-8 text is taken as Windows-1252");
        else if (!KnownCodePage(static_cast<std::int32_t>(m.codePage)))
            Add(report, Problem::UnknownCodePage,
                "the metrics chunk names the code page " + std::to_string(m.codePage) + ", which the engine does not know");
        // Kinds above colour are unknown, and a colour font must have range 0.
        if (m.fieldKind > format::FieldColour || (m.fieldKind == format::FieldColour && m.fieldRange != 0))
            Add(report, Problem::UnknownFieldKind,
                "the metrics chunk names the glyph kind " + std::to_string(m.fieldKind) + " with range " +
                    std::to_string(m.fieldRange) + ": none of 0, 1, 2, or 3 (colour) with range 0");
    }

    // Which byte codes have at least one glyph record.
    std::array<bool, 256> present{};
    for (const sftools::GlyphMetrics& g : report->records) present[g.code] = true;
    std::size_t orphans = 0, repeated = 0;
    std::string examples;
    // One flag for each ordered pair of codes, indexed by first × 256 + second. Example: (65, 86)
    // is index 16726. Each later occurrence of a flagged pair adds one to repeated.
    std::vector<bool> seen(256 * 256, false);
    for (const format::KerningPair& pair : report->kerning) {
        if (seen[pair.first << 8 | pair.second]) ++repeated;
        seen[pair.first << 8 | pair.second] = true;
        if (present[pair.first] && present[pair.second]) continue;
        // At most four example pairs are listed; the message ends with "..." when there are more.
        if (++orphans <= 4) examples += " " + std::to_string(pair.first) + "," + std::to_string(pair.second);
    }
    if (orphans > 0)
        Add(report, Problem::KerningWithoutGlyph,
            std::to_string(orphans) + " kerning pair" + (orphans == 1 ? " names" : "s name") +
                " a code without a glyph record (first, second:" + examples + (orphans > 4 ? " ...)" : ")"));
    if (repeated > 0)
        report->notes.push_back(std::to_string(repeated) + " kerning pair" + (repeated == 1 ? " is" : "s are") +
                                " given more than once; the engine keeps the last amount");
    // Runs after the byte-code checks so that code-point problems follow them in the report, and
    // it needs the offsets the collector gathered.
    CheckCodePoints(block, collect, report);
}

}  // namespace

FontReport CheckFont(std::span<const std::uint8_t> block) {
    FontReport report;
    // A block shorter than the magic and the length has nothing else to check, so this is the only
    // problem reported.
    if (block.size() < sftools::kHeaderSize) {
        Add(&report, Problem::TooShort, "the file has " + std::to_string(block.size()) +
                                            " bytes, fewer than the 20 of the magic and the atlas length");
        return report;
    }
    // The engine skips the magic unread, so this does not stop the check.
    if (std::memcmp(block.data(), sftools::kMagic, sizeof sftools::kMagic) != 0)
        Add(&report, Problem::BadMagic, "the first 16 bytes are not the magic \"*Sprite3DFont*\" CR LF");
    // Signed on disk: a length with the top bit set is negative.
    const auto length = static_cast<std::int32_t>(sftools::GetLe32(block.data() + 16));
    // Cannot underflow, because the block holds at least kHeaderSize bytes at this point.
    const std::size_t room = block.size() - sftools::kHeaderSize;
    if (length < 0 || static_cast<std::size_t>(length) > room) {
        Add(&report, Problem::BadAtlasLength, "the atlas length " + std::to_string(length) + " does not fit the " +
                                                  std::to_string(room) + " bytes after the header");
        return report;  // without it there is no telling where the records are
    }
    const auto png = block.subspan(sftools::kHeaderSize, static_cast<std::size_t>(length));

    // The atlas: as the platform decodes it, bounded by the atlas length.
    // Only a PNG has an IEND to compare with; other bytes are simply undecodable.
    const bool signature = png.size() >= 8 && png[0] == 0x89 && std::memcmp(&png[1], "PNG", 3) == 0;
    const auto end = PngEnd(png);
    // Two cases. Either the PNG does not end inside the length, or it ends early, leaving bytes.
    // Example: length 1000 with IEND ending at 980 reports the PNG ending after 980 bytes.
    if (signature && !end)
        Add(&report, Problem::AtlasLengthMismatch,
            "the PNG runs past the atlas length " + std::to_string(length) + " (or has no IEND chunk)");
    else if (end && *end != png.size())
        Add(&report, Problem::AtlasLengthMismatch,
            "the atlas length is " + std::to_string(length) + " but the PNG ends after " + std::to_string(*end) +
                " bytes");
    // The platform's own decoder, so a pass here is a pass when the font loads.
    DecodedImage image;
    const PngStatus status = DecodePng(png.data(), png.size(), image);
    if (status != PngStatus::Ok) {
        Add(&report, Problem::AtlasUndecodable, std::string("the atlas does not decode: ") + PngStatusMessage(status));
    } else {
        report.atlasDecoded = true;
        report.atlasWidth = image.width;
        report.atlasHeight = image.height;
        // A font whose atlas holds nothing visible loads and draws nothing.
        bool ink = false;
        // Alpha is read from bits 24 to 31 of each decoded texel; a single nonzero alpha counts as
        // ink.
        for (std::uint32_t texel : image.pixels) ink = ink || (texel >> 24) != 0;
        if (!ink) Add(&report, Problem::NoInk, "every texel of the atlas is transparent: the font draws nothing");
        // Without alpha every glyph would cover its whole rectangle.
        else if (!image.hasAlpha)
            Add(&report, Problem::AtlasWithoutAlpha, "the atlas has no alpha channel: glyphs would draw as opaque boxes");
        else if (png.size() > 25 && png[25] != 6)
            report.notes.push_back("the atlas is PNG colour type " + std::to_string(png[25]) +
                                   ", not 8-bit RGBA (type 6); it decodes with alpha all the same");
    }

    // The records, walked by the engine's own reader, every fault reported.
    namespace format = sprite_font_format;
    // The records are read even when the atlas did not decode, since they depend only on the atlas
    // length.
    const format::Layout layout = format::ReadLayout(block.data(), block.size());
    for (std::size_t i = 0; i < layout.recordCount; ++i) {
        const format::Record r = format::ReadRecord(block.data(), layout, i);
        report.records.push_back(
            {r.code, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight});
    }
    // recordCount counts whole records only, so listEnd is where the cut-off record starts, and
    // block[listEnd] is its code byte.
    const std::size_t listEnd = layout.recordsOffset + layout.recordCount * sftools::kRecordSize;
    if (layout.fault == format::Fault::RecordCutShort)
        Add(&report, Problem::RecordCutShort, "the record at byte " + std::to_string(listEnd) + " (code " +
                                                  std::to_string(block[listEnd]) + ") is cut short by the end of the file");
    else if (layout.fault == format::Fault::NoTerminator)
        Add(&report, Problem::NotTerminated, "the glyph records are not ended by a 0 byte");
    // As in UnpackFont, the chunk list is checked only when the records and their terminator are
    // intact.
    if (layout.fault == format::Fault::None) CheckChunks(block, layout, &report);
    // A font of code points only (no character in its code page) has no byte records.
    if (layout.fault == format::Fault::None && report.records.empty() && report.codePointCount == 0)
        Add(&report, Problem::NoGlyphs, "the font has no glyph records");

    // Counting per code: the second record of a code is the one to report.
    std::array<int, 256> seen{};
    for (const sftools::GlyphMetrics& g : report.records) {
        const std::string code = "code " + std::to_string(g.code);
        if (++seen[g.code] == 2)
            Add(&report, Problem::DuplicateCode, code + " has more than one record; the last one wins");
        if (g.lineHeight <= 0)
            Add(&report, Problem::LineHeightNotPositive, code + " has the line height " + std::to_string(g.lineHeight));
        // Without a decoded atlas only negative rectangles can be told wrong.
        const bool negative = g.srcX < 0 || g.srcY < 0 || g.srcWidth < 0 || g.srcHeight < 0;
        // Without a decoded atlas its size is 0, so only the negative test applies.
        if (negative || (report.atlasDecoded && (g.srcX + g.srcWidth > report.atlasWidth ||
                                                 g.srcY + g.srcHeight > report.atlasHeight))) {
            Add(&report, Problem::RectangleOutsideAtlas,
                code + ": the rectangle " + std::to_string(g.srcX) + "," + std::to_string(g.srcY) + " " +
                    std::to_string(g.srcWidth) + " x " + std::to_string(g.srcHeight) +
                    (negative ? " has a negative corner or size"
                              : " reaches past the atlas of " + std::to_string(report.atlasWidth) + " x " +
                                    std::to_string(report.atlasHeight)));
        }
    }
    return report;
}

// In block order, duplicates included: the table shows what is there.
std::string GlyphTable(const FontReport& report, std::int32_t codePage) {
    std::string out = "code  char    offsetX offsetY advance lineHeight   srcX   srcY srcWidth srcHeight\n";
    char line[160];
    for (const sftools::GlyphMetrics& g : report.records) {
        // The character as UTF-8, padded by hand: printf counts bytes, not columns.
        const std::string shown = Shown(codePage, g.code);
        std::snprintf(line, sizeof line, "%4d  %s%s %7d %7d %7d %10d %6d %6d %8d %9d\n", g.code, shown.c_str(),
                      std::string(6, ' ').c_str(), g.offsetX, g.offsetY, g.advance, g.lineHeight, g.srcX, g.srcY,
                      g.srcWidth, g.srcHeight);
        out += line;
    }
    return out;
}

std::string CodePointTable(const FontReport& report) {
    // An empty string when the font has neither code-point records nor a missing-character glyph.
    if (report.glyphs.empty() && !report.missing) return {};
    std::string out = "code point  char  page offsetX offsetY advance lineHeight   srcX   srcY srcWidth srcHeight\n";
    char line[192];
    const auto row = [&](const sprite_font_format::UnicodeRecord& r, const std::string& name, const std::string& shown) {
        std::snprintf(line, sizeof line, "%-10s  %s%s %4d %7d %7d %7d %10d %6d %6d %8d %9d\n", name.c_str(), shown.c_str(),
                      std::string(4, ' ').c_str(), r.page, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY,
                      r.srcWidth, r.srcHeight);
        out += line;
    };
    for (const sprite_font_format::UnicodeRecord& r : report.glyphs) {
        const auto c = static_cast<std::int32_t>(r.codePoint);
        std::string shown;
        // Printable characters as themselves; the rest (and what is no character) as "-".
        if (sprite_font_format::IsGlyphCodePoint(r.codePoint) && c >= 0x20 && !(c >= 0x7F && c <= 0x9F))
            sftools::AppendUtf8(c, &shown);
        else
            shown = "-";
        row(r, sftools::CharacterName(c), shown);
    }
    // The missing-character glyph comes last, in a row named "missing".
    if (report.missing) row(*report.missing, "missing", "-");
    return out;
}

std::string ChunkList(const FontReport& report) {
    std::string out;
    for (const ChunkEntry& chunk : report.chunks)
        out += "chunk " + chunk.tag + " at byte " + std::to_string(chunk.offset) + ", " + std::to_string(chunk.length) +
               " bytes\n";
    return out;
}

// 1/64 pixel as a decimal that says it exactly: "24", "10.5", "12.015625".
static std::string EmPixels(std::uint32_t em64) {
    std::string out = std::to_string(em64 / 64);
    // 1/64 is 0.015625, six decimal digits, so any remainder ends within the digit limit: 769 is
    // 12 × 64 + 1 and prints as 12.015625.
    if (std::uint32_t rest = em64 % 64; rest != 0) {
        out += '.';
        for (int digits = 0; rest != 0 && digits < 6; ++digits) {
            // rest is below 64, so rest × 10 stays below 640.
            rest *= 10;
            out += static_cast<char>('0' + rest / 64);
            rest %= 64;
        }
    }
    return out;
}

std::string MetricsLine(const FontReport& report) {
    if (!report.metrics) return "no metrics chunk: line height from the glyph records, code page not stated";
    const sprite_font_format::Metrics& m = *report.metrics;
    std::string line = "metrics: line height " + std::to_string(m.lineHeight) + ", baseline " +
                       std::to_string(m.baseline) + ", code page ";
    // Three cases: 0 prints "not stated", a known page prints its name and number, anything else
    // prints its number with "(unknown)".
    line += m.codePage == 0 ? std::string("not stated")
            : KnownCodePage(static_cast<std::int32_t>(m.codePage))
                ? std::string(sftools::CodePageName(static_cast<std::int32_t>(m.codePage))) + " (" + std::to_string(m.codePage) + ")"
                : std::to_string(m.codePage) + " (unknown)";
    static const char* const kFields[] = {"", ", single-channel distance field", ", multi-channel distance field",
                                          ", colour glyphs (drawn untinted)"};
    // kFields is indexed by kind 0 to 3; any larger kind is printed as a number.
    if (m.fieldKind <= sprite_font_format::FieldColour) line += kFields[m.fieldKind];
    else line += ", distance-field kind " + std::to_string(m.fieldKind);
    // The range is shown for the two distance-field kinds, and for any kind whose range is
    // nonzero.
    if ((m.fieldKind != 0 && m.fieldKind != sprite_font_format::FieldColour) || m.fieldRange != 0)
        line += ", range " + std::to_string(m.fieldRange);
    if (m.emSize != 0) line += ", em " + EmPixels(m.emSize) + " px";
    return line;
}

// In block order, repeats included, like the glyph table.
std::string KerningTable(const FontReport& report, std::int32_t codePage) {
    std::string out = "first second  chars  amount\n";
    char line[96];
    for (const sprite_font_format::KerningPair& pair : report.kerning) {
        const std::string chars = Shown(codePage, pair.first) + Shown(codePage, pair.second);
        std::snprintf(line, sizeof line, "%5d %6d  %s%s %7d\n", pair.first, pair.second, chars.c_str(), "    ",
                      pair.amount);
        out += line;
    }
    return out;
}

std::int32_t FontCodePage(const FontReport& report, std::int32_t fallback) {
    // Falls back when there is no metrics chunk or when the engine does not map through the stated
    // code page.
    if (!report.metrics || !KnownCodePage(static_cast<std::int32_t>(report.metrics->codePage))) return fallback;
    return static_cast<std::int32_t>(report.metrics->codePage);
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped; the
// texts are UTF-8 already.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Quote and backslash get a backslash; other bytes of 0x80 and above pass through
        // untouched, as parts of UTF-8.
        if (c == '"' || c == '\\') out += '\\', out += ch;
        else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else out += ch;
    }
    return out + "\"";
}

std::string GlyphJson(std::int64_t codePoint, std::uint32_t page, std::int16_t offsetX, std::int16_t offsetY,
                      std::int16_t advance, std::int16_t lineHeight, std::int16_t srcX, std::int16_t srcY,
                      std::int16_t srcWidth, std::int16_t srcHeight) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"codePoint\": %lld, \"page\": %u, \"offsetX\": %d, \"offsetY\": %d, \"advance\": %d, "
                  "\"lineHeight\": %d, \"srcX\": %d, \"srcY\": %d, \"srcWidth\": %d, \"srcHeight\": %d}",
                  static_cast<long long>(codePoint), page, offsetX, offsetY, advance, lineHeight, srcX, srcY, srcWidth,
                  srcHeight);
    return line;
}

}  // namespace

std::string FontJson(const FontReport& report, std::int32_t codePage) {
    namespace format = sprite_font_format;
    std::string out = "{\n";
    // Every member this function writes ends in ",\n", and an empty list comes out as "[]". The
    // final erase depends on both.
    const auto list = [&out](const char* name, const std::vector<std::string>& items) {
        out += std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "\n    " : ",\n    ") + items[i];
        out += items.empty() ? "],\n" : "\n  ],\n";
    };
    if (report.metrics) {
        const format::Metrics& m = *report.metrics;
        // emSize is in 64ths of a pixel and goes through EmPixels, so 1537 is written 24.015625.
        out += "  \"metrics\": {\"lineHeight\": " + std::to_string(m.lineHeight) + ", \"baseline\": " +
               std::to_string(m.baseline) + ", \"codePage\": " + std::to_string(m.codePage) + ", \"fieldKind\": " +
               std::to_string(m.fieldKind) + ", \"fieldRange\": " + std::to_string(m.fieldRange) +
               ", \"emSize\": " + EmPixels(m.emSize) + "},\n";
    } else {
        out += "  \"metrics\": null,\n";
    }
    std::vector<std::string> pages;
    for (const FontReport::PageEntry& p : report.pages)
        pages.push_back("{\"index\": " + std::to_string(p.index) + ", \"width\": " + std::to_string(p.width) +
                        ", \"height\": " + std::to_string(p.height) + ", \"decoded\": " + (p.decoded ? "true" : "false") + "}");
    out += "  \"pageCount\": " + std::to_string(report.pages.size()) + ",\n";
    list("pages", pages);
    // By code point; a font without such records shows its byte records
    // through its code page (page 0), as UTF-8 text finds them.
    const bool byCodePoint = !report.glyphs.empty();
    out += std::string("  \"glyphsBy\": ") + (byCodePoint ? "\"codePoint\"" : "\"codePage\"") + ",\n";
    std::vector<std::string> glyphs;
    if (byCodePoint) {
        for (const format::UnicodeRecord& r : report.glyphs) {
            glyphs.push_back(GlyphJson(r.codePoint, r.page, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX,
                                       r.srcY, r.srcWidth, r.srcHeight));
            // Links are in ascending code point order.
            const auto link = std::lower_bound(
                report.glyphLinks.begin(), report.glyphLinks.end(), r.codePoint,
                [](const format::GlyphLink& l, std::uint32_t c) { return l.codePoint < c; });
            // The glyph index is inserted just before the object's closing brace, at size() - 1.
            if (link != report.glyphLinks.end() && link->codePoint == r.codePoint)
                glyphs.back().insert(glyphs.back().size() - 1, ", \"glyphIndex\": " + std::to_string(link->glyphIndex));
        }
    } else {
        for (const sftools::GlyphMetrics& g : report.records)
            glyphs.push_back(GlyphJson(ConvertCodePageToUnicode(codePage, g.code), 0, g.offsetX, g.offsetY, g.advance,
                                       g.lineHeight, g.srcX, g.srcY, g.srcWidth, g.srcHeight));
    }
    list("glyphs", glyphs);
    if (report.faceGlyphs != 0) {
        out += "  \"faceGlyphs\": " + std::to_string(report.faceGlyphs) + ",\n";
        std::vector<std::string> byIndex;
        for (const format::GlyphIndexRecord& g : report.indexGlyphs) {
            const format::UnicodeRecord& r = g.glyph;
            byIndex.push_back(GlyphJson(0, r.page, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY,
                                        r.srcWidth, r.srcHeight));
            // GlyphJson is called with code point 0, and its leading "{\"codePoint\": 0" is then
            // replaced, so glyph 7's object starts "{\"glyphIndex\": 7".
            byIndex.back().replace(0, std::string("{\"codePoint\": 0").size(),
                                   "{\"glyphIndex\": " + std::to_string(g.glyphIndex));
        }
        list("glyphsByIndex", byIndex);
    }
    if (!report.layoutTables.empty()) {
        std::vector<std::string> tables;
        for (const auto& [tag, length] : report.layoutTables)
            tables.push_back("{\"tag\": " + JsonString(tag) + ", \"length\": " + std::to_string(length) + "}");
        list("layoutTables", tables);
    }
    if (report.missing) {
        const format::UnicodeRecord& r = *report.missing;
        out += "  \"missingGlyph\": " +
               GlyphJson(0, r.page, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight) +
               ",\n";
    } else {
        out += "  \"missingGlyph\": null,\n";
    }
    std::vector<std::string> pairs;
    // Code-point kerning is used whenever the font has code-point records or code-point pairs.
    // Otherwise the byte pairs are converted through the code page, like the byte records.
    if (byCodePoint || !report.unicodeKerning.empty()) {
        for (const format::UnicodeKerningPair& p : report.unicodeKerning)
            pairs.push_back("{\"first\": " + std::to_string(p.first) + ", \"second\": " + std::to_string(p.second) +
                            ", \"amount\": " + std::to_string(p.amount) + "}");
    } else {
        for (const format::KerningPair& p : report.kerning)
            pairs.push_back("{\"first\": " + std::to_string(ConvertCodePageToUnicode(codePage, p.first)) + ", \"second\": " +
                            std::to_string(ConvertCodePageToUnicode(codePage, p.second)) + ", \"amount\": " +
                            std::to_string(p.amount) + "}");
    }
    list("kerning", pairs);
    std::vector<std::string> problems, notes;
    for (const Issue& issue : report.problems) problems.push_back(JsonString(issue.text));
    for (const std::string& note : report.notes) notes.push_back(JsonString(note));
    list("problems", problems);
    list("notes", notes);
    // Every member written, "notes" last, ends in ",\n", so dropping the last two characters
    // removes the final comma.
    out.erase(out.size() - 2);  // the last member's comma
    return out + "\n}\n";
}

}  // namespace inspect

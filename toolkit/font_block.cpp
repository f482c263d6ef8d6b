/*
 * Serialises and parses the packed sprite-font block. PackFont writes the magic, a little-endian
 * 32-bit atlas length, the PNG bytes, 17-byte glyph records ended by a 0 byte, and then each
 * non-empty part of FontChunks as a tagged chunk with a 32-bit body length, in a fixed order.
 * UnpackFont goes the other way through sprite_font_format's ReadLayout, ReadRecord and
 * WalkChunks. It refuses a block whose records are damaged, but keeps the chunks read before any
 * chunk damage and records the fault. All integers are written one byte at a time, so the output
 * does not depend on the host's byte order.
 */
#include "font_block.h"

namespace sftools {
namespace {

// Little-endian two's complement, whatever the host's byte order.
void PutLe16(std::vector<std::uint8_t>* out, std::int16_t v) {
    // The cast to unsigned keeps the two's complement bits: -2 becomes 0xFFFE and is written FE
    // FF.
    const auto u = static_cast<std::uint16_t>(v);
    out->push_back(static_cast<std::uint8_t>(u & 0xFF));
    out->push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutLe32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    // Lowest byte first: 0x12345678 is written 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(v >> shift));
}

// The layout shared by code-point records, the missing glyph and glyph-index records: one page
// byte, then eight int16 fields, 17 bytes in all.
void PutMetrics16(std::vector<std::uint8_t>* out, const sprite_font_format::UnicodeRecord& r) {
    out->push_back(r.page);
    for (std::int16_t v : {r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight})
        PutLe16(out, v);
}

// Four tag bytes, then the body's length in 32 bits. Callers pass only the body's size, without
// these 8 header bytes.
void PutChunkHeader(std::vector<std::uint8_t>* out, const char (&tag)[4], std::size_t length) {
    out->insert(out->end(), tag, tag + 4);
    PutLe32(out, static_cast<std::uint32_t>(length));
}

}  // namespace

std::vector<std::uint8_t> PackFont(std::span<const std::uint8_t> png,
                                   std::span<const GlyphMetrics> glyphs, const FontChunks& chunks) {
    // Readers skip the magic unread, but the format names it and writers write it.
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    // The length goes to bytes 16 to 19, after the 16-byte magic, which together make kHeaderSize.
    const auto length = static_cast<std::uint32_t>(png.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
    // No padding anywhere: the records start on the byte after IEND.
    out.insert(out.end(), png.begin(), png.end());
    // Each record is its code byte plus eight int16 fields, matching kRecordSize.
    for (const GlyphMetrics& g : glyphs) {
        out.push_back(g.code);
        for (std::int16_t v : {g.offsetX, g.offsetY, g.advance, g.lineHeight, g.srcX, g.srcY,
                               g.srcWidth, g.srcHeight})
            PutLe16(&out, v);
    }
    // The terminator is the only end marker; there is no count.
    out.push_back(0);
    namespace format = sprite_font_format;
    if (chunks.metrics) {
        const format::Metrics& m = *chunks.metrics;
        // As short as what it holds says, so fonts without the later fields keep their old bytes.
        const bool decorations = m.underlineThickness != 0 || m.strikeThickness != 0;
        const bool em = decorations || m.emSize != 0, field = em || m.fieldKind != 0 || m.fieldRange != 0;
        PutChunkHeader(&out, format::kMetricsTag,
                       decorations ? format::kMetricsDecorationSize
                       : em        ? format::kMetricsEmSize
                       : field     ? format::kMetricsFieldSize
                                   : format::kMetricsMinSize);
        PutLe16(&out, m.lineHeight);
        PutLe16(&out, m.baseline);
        PutLe32(&out, m.codePage);
        if (field) {
            out.push_back(m.fieldKind);
            // A zero pad byte follows fieldKind; the range is written as 16 bits.
            out.push_back(0);
            PutLe16(&out, static_cast<std::int16_t>(m.fieldRange));
        }
        if (em) PutLe32(&out, m.emSize);
        if (decorations)
            for (std::int16_t v : {m.underlinePosition, m.underlineThickness, m.strikePosition, m.strikeThickness})
                PutLe16(&out, v);
    }
    if (!chunks.kerning.empty()) {
        // The body is a 4-byte count, then per pair two code bytes and an int16 amount.
        PutChunkHeader(&out, format::kKerningTag, 4 + chunks.kerning.size() * format::kKerningPairSize);
        PutLe32(&out, static_cast<std::uint32_t>(chunks.kerning.size()));
        for (const format::KerningPair& pair : chunks.kerning) {
            out.push_back(pair.first);
            out.push_back(pair.second);
            PutLe16(&out, pair.amount);
        }
    }
    if (!chunks.glyphs.empty()) {
        // The body is a 4-byte count, then per record a 32-bit code point and the 17-byte metrics.
        PutChunkHeader(&out, format::kGlyphsTag, 4 + chunks.glyphs.size() * format::kUnicodeRecordSize);
        PutLe32(&out, static_cast<std::uint32_t>(chunks.glyphs.size()));
        for (const format::UnicodeRecord& r : chunks.glyphs) {
            PutLe32(&out, r.codePoint);
            PutMetrics16(&out, r);
        }
    }
    for (const FontChunks::PagePng& page : chunks.pages) {
        // The body is the page index in 16 bits followed by the page's PNG bytes, unpadded.
        PutChunkHeader(&out, format::kPageTag, format::kPageHeaderSize + page.png.size());
        PutLe16(&out, static_cast<std::int16_t>(page.index));
        out.insert(out.end(), page.png.begin(), page.png.end());
    }
    if (!chunks.unicodeKerning.empty()) {
        PutChunkHeader(&out, format::kUnicodeKerningTag,
                       4 + chunks.unicodeKerning.size() * format::kUnicodeKerningPairSize);
        PutLe32(&out, static_cast<std::uint32_t>(chunks.unicodeKerning.size()));
        for (const format::UnicodeKerningPair& pair : chunks.unicodeKerning) {
            PutLe32(&out, pair.first);
            PutLe32(&out, pair.second);
            PutLe16(&out, pair.amount);
        }
    }
    if (chunks.missing) {
        PutChunkHeader(&out, format::kMissingGlyphTag, format::kMissingGlyphSize);
        PutMetrics16(&out, *chunks.missing);
    }
    if (!chunks.layoutTables.empty()) {
        // The directory, then the tables back to back in its order.
        std::size_t tablesLength = 4 + chunks.layoutTables.size() * format::kLayoutEntrySize;
        const std::size_t directoryEnd = tablesLength;
        for (const FontChunks::LayoutTableBytes& table : chunks.layoutTables) tablesLength += table.bytes.size();
        PutChunkHeader(&out, format::kLayoutTablesTag, tablesLength);
        PutLe32(&out, static_cast<std::uint32_t>(chunks.layoutTables.size()));
        std::size_t at = directoryEnd;
        for (const FontChunks::LayoutTableBytes& table : chunks.layoutTables) {
            // The tag is written high byte first, unlike every other field, so its four bytes read
            // as the tag's characters.
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(table.tag >> shift));
            PutLe32(&out, static_cast<std::uint32_t>(at));
            PutLe32(&out, static_cast<std::uint32_t>(table.bytes.size()));
            at += table.bytes.size();
        }
        for (const FontChunks::LayoutTableBytes& table : chunks.layoutTables)
            out.insert(out.end(), table.bytes.begin(), table.bytes.end());
    }
    // The chunk is present only when faceGlyphs is nonzero; its link and record lists may still be
    // empty.
    if (chunks.faceGlyphs != 0) {
        PutChunkHeader(&out, format::kGlyphIndexTag,
                       format::kGlyphIndexHeaderSize + chunks.glyphLinks.size() * format::kGlyphLinkSize +
                           chunks.indexGlyphs.size() * format::kGlyphIndexRecordSize);
        PutLe32(&out, chunks.faceGlyphs);
        PutLe32(&out, static_cast<std::uint32_t>(chunks.glyphLinks.size()));
        for (const format::GlyphLink& link : chunks.glyphLinks) {
            PutLe32(&out, link.codePoint);
            PutLe32(&out, link.glyphIndex);
        }
        PutLe32(&out, static_cast<std::uint32_t>(chunks.indexGlyphs.size()));
        for (const format::GlyphIndexRecord& r : chunks.indexGlyphs) {
            PutLe32(&out, r.glyphIndex);
            PutMetrics16(&out, r.glyph);
        }
    }
    return out;
}

std::optional<UnpackedFont> UnpackFont(std::span<const std::uint8_t> block) {
    namespace format = sprite_font_format;
    const format::Layout layout = format::ReadLayout(block.data(), block.size());
    // A damaged record list is refused rather than half read.
    if (!layout.hasAtlasLength || layout.fault != format::Fault::None) return std::nullopt;
    UnpackedFont font;
    // png is a view into block, not a copy: block must outlive the returned font.
    font.png = block.subspan(kHeaderSize, static_cast<std::size_t>(layout.atlasLength));
    for (std::size_t i = 0; i < layout.recordCount; ++i) {
        const format::Record r = format::ReadRecord(block.data(), layout, i);
        font.glyphs.push_back(
            GlyphMetrics{r.code, r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight});
    }
    // Each callback copies one chunk's contents into font.chunks. Metrics and the missing glyph
    // are overwritten, so the last such chunk wins, while the other callbacks append, so repeated
    // chunks accumulate. Page and layout-table bytes are copied out, unlike the atlas.
    struct Collect final : format::ChunkVisitor {
        FontChunks* chunks;
        explicit Collect(FontChunks* into) : chunks(into) {}
        void OnKerning(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) chunks->kerning.push_back(format::ReadKerningPair(chunk, i));
        }
        void OnMetrics(const format::Chunk&, const format::Metrics& metrics) override { chunks->metrics = metrics; }
        void OnGlyphs(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i) chunks->glyphs.push_back(format::ReadUnicodeRecord(chunk, i));
        }
        void OnPage(const format::Chunk&, const format::Page& page) override {
            chunks->pages.push_back({page.index, std::vector<std::uint8_t>(page.png, page.png + page.length)});
        }
        void OnUnicodeKerning(const format::Chunk& chunk, std::uint32_t count) override {
            for (std::uint32_t i = 0; i < count; ++i)
                chunks->unicodeKerning.push_back(format::ReadUnicodeKerningPair(chunk, i));
        }
        void OnMissingGlyph(const format::Chunk&, const format::UnicodeRecord& glyph) override { chunks->missing = glyph; }
        void OnGlyphIndices(const format::Chunk&, const format::GlyphIndexTable& table) override {
            chunks->faceGlyphs = table.faceGlyphs;
            for (std::uint32_t i = 0; i < table.linkCount; ++i) chunks->glyphLinks.push_back(format::ReadGlyphLink(table, i));
            for (std::uint32_t i = 0; i < table.recordCount; ++i)
                chunks->indexGlyphs.push_back(format::ReadGlyphIndexRecord(table, i));
        }
        void OnLayoutTables(const format::Chunk&, const format::LayoutTables& tables) override {
            for (std::uint32_t i = 0; i < tables.count; ++i) {
                const format::LayoutTable t = format::ReadLayoutTable(tables, i);
                chunks->layoutTables.push_back({t.tag, std::vector<std::uint8_t>(t.data, t.data + t.length)});
            }
        }
    } collect(&font.chunks);
    // The chunks collected before any damage are kept, and the fault, or None, is stored beside
    // them for the caller to judge.
    font.chunkFault = format::WalkChunks(block.data(), block.size(), layout, collect).fault;
    return font;
}

}  // namespace sftools

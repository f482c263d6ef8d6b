/*
 * Reads the packed font block where it lies. ReadLayout finds the atlas length, the 17-byte
 * byte-code records and the byte after their 0 terminator. A ChunkReader built from that Layout
 * steps over the chunk list that follows, checking each header against the block's size. Each
 * known chunk kind has a Check or Read function that validates the payload; the per-item readers
 * (ReadKerningPair, ReadUnicodeRecord, ReadGlyphLink and the like) do no bounds checks of their
 * own, so they must only get indices below the count that check returned. WalkChunks ties these
 * together: it sorts each chunk by tag, checks it, ends the list at the first damage through
 * ChunkReader::Stop, and hands each sound chunk to a ChunkVisitor. Numbers are little-endian
 * except layout-table tags, maxp's glyph count and PNG chunk lengths.
 */
#include "packed_format.h"

#include <cstring>

namespace sprite_font_format {
namespace {

// Little-endian: bytes 01 02 03 04 read as 0x04030201. Callers have bounds-checked the four bytes.
std::uint32_t GetU32(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Little-endian 16 bits taken as signed, so bytes FF FF give -1 and 00 80 give -32768.
std::int16_t GetI16(const std::uint8_t* p) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Whether count bytes from offset lie inside the block; an unknown size
// means the data is trusted to hold what it says.
bool Has(std::size_t size, std::size_t offset, std::size_t count) noexcept {
    // offset + count is never formed: size 20, offset 16, count 8 gives 8 > 4, false, with no sum
    // that could wrap.
    if (size == UnknownSize) return true;
    return offset <= size && count <= size - offset;
}

}  // namespace

// Texts for people; the enum values are what callers compare. Values outside the enumerators give
// "unknown fault".
const char* FaultText(Fault fault) noexcept {
    switch (fault) {
        case Fault::None: return "no fault";
        case Fault::TooShort: return "shorter than the 20 bytes of magic and atlas length";
        case Fault::NegativeAtlasLength: return "the atlas length is negative";
        case Fault::AtlasPastEnd: return "the atlas length reaches past the end of the block";
        case Fault::RecordCutShort: return "the block ends inside a glyph record";
        case Fault::NoTerminator: return "the glyph records have no 0 terminator";
        case Fault::ChunkCutShort: return "bytes after the terminator too few for a chunk header";
        case Fault::ChunkPastEnd: return "a chunk's length reaches past the end of the block";
        case Fault::KerningCountAbsurd: return "a kerning chunk's pair count disagrees with its length";
        case Fault::KerningCodeZero: return "a kerning pair names code 0";
        case Fault::MetricsTooShort: return "a metrics chunk is shorter than 8 bytes";
        case Fault::GlyphCountAbsurd: return "a code-point glyph chunk's record count disagrees with its length";
        case Fault::UnicodeKerningCountAbsurd:
            return "a code-point kerning chunk's pair count disagrees with its length";
        case Fault::PageIndexBad: return "a page chunk names page 0, a page past 255, or has no index";
        case Fault::MissingGlyphSize: return "a missing-character chunk is not 17 bytes";
        case Fault::GlyphIndexCountAbsurd:
            return "a glyph-index chunk's counts disagree with its length, or its face glyph count is 0 or past 65536";
        case Fault::GlyphIndexPastCount:
            return "a glyph index is at or past the face's glyph count, or that count is not the layout tables' maxp's";
        case Fault::GlyphIndexRepeated:
            return "a glyph-index chunk repeats a glyph index or code point, has them out of order, or comes twice";
        case Fault::LayoutDirectoryBad:
            return "a layout-tables chunk is cut short, or a table lies outside it or over its directory";
        case Fault::LayoutTableOverlap:
            return "two layout tables overlap or share a tag, their tags are out of order, or the chunk comes twice";
    }
    return "unknown fault";
}

Layout ReadLayout(const std::uint8_t* data, std::size_t size) noexcept {
    Layout layout;
    // Null data or fewer than kHeaderSize bytes: no atlas length can be read, and hasAtlasLength
    // stays false.
    if (data == nullptr || !Has(size, 0, kHeaderSize)) {
        layout.fault = Fault::TooShort;
        return layout;
    }
    // The length field follows the 16-byte magic; read unsigned and reinterpreted, so a set top
    // bit gives a negative value. The magic itself is not checked here.
    layout.atlasLength = static_cast<std::int32_t>(GetU32(data + 16));
    if (layout.atlasLength < 0) {
        layout.fault = Fault::NegativeAtlasLength;
        return layout;
    }
    const std::size_t start = kHeaderSize + static_cast<std::size_t>(layout.atlasLength);
    // With UnknownSize this passes for any length, and the records from start on are taken on
    // trust.
    if (!Has(size, kHeaderSize, static_cast<std::size_t>(layout.atlasLength))) {
        layout.fault = Fault::AtlasPastEnd;
        return layout;
    }
    // Set only once the length is non-negative and fits, so callers can take recordsOffset and the
    // atlas bytes as in range.
    layout.hasAtlasLength = true;
    layout.recordsOffset = start;
    std::size_t at = start;
    // Each turn starts at either a record or the terminator; a first byte of 0 is the terminator,
    // which is why no record can have code 0. A 0 at the third position ends the list with
    // recordCount 2 and chunksOffset 35 bytes after start.
    for (;;) {
        if (!Has(size, at, 1)) {
            layout.fault = Fault::NoTerminator;
            return layout;
        }
        if (data[at] == 0) break;
        if (!Has(size, at, kRecordSize)) {
            layout.fault = Fault::RecordCutShort;
            return layout;
        }
        ++layout.recordCount;
        at += kRecordSize;
    }
    // Without a known end there is nothing to trust after the terminator.
    if (size != UnknownSize) layout.chunksOffset = at + 1;
    return layout;
}

// No bounds check: index must be below recordCount from a ReadLayout of the same data. The code
// byte is followed by eight little-endian int16 at offsets 1 to 15.
Record ReadRecord(const std::uint8_t* data, const Layout& layout, std::size_t index) noexcept {
    const std::uint8_t* p = data + layout.recordsOffset + index * kRecordSize;
    return Record{p[0],          GetI16(p + 1),  GetI16(p + 3),  GetI16(p + 5), GetI16(p + 7),
                  GetI16(p + 9), GetI16(p + 11), GetI16(p + 13), GetI16(p + 15)};
}

ChunkReader::ChunkReader(const std::uint8_t* data, std::size_t size, const Layout& layout) noexcept
    : data_(data), size_(size), at_(layout.chunksOffset) {
    // A Layout with a terminator and known size has chunksOffset of at least 21, so 0 means no
    // list; zeroing at_ and size_ makes the first Next return false with fault None.
    if (layout.chunksOffset == 0 || size == UnknownSize) at_ = size_ = 0;
}

bool ChunkReader::Next(Chunk* chunk) noexcept {
    // at_ reaching size_ exactly is the clean end; Stop also sets at_ to size_, so every later
    // Next returns false.
    if (at_ >= size_) return false;
    if (!Has(size_, at_, kChunkHeaderSize)) {
        Stop(Fault::ChunkCutShort);
        return false;
    }
    // The tag is the header's first four bytes and the payload length the next four; the payload
    // must fit in what remains after the header.
    const std::uint32_t length = GetU32(data_ + at_ + 4);
    if (!Has(size_, at_ + kChunkHeaderSize, length)) {
        Stop(Fault::ChunkPastEnd);
        return false;
    }
    std::memcpy(chunk->tag, data_ + at_, 4);
    chunk->payload = data_ + at_ + kChunkHeaderSize;
    chunk->length = length;
    chunk->offset = at_;
    // Both Has checks passed, so this sum stays within size_.
    at_ += kChunkHeaderSize + length;
    return true;
}

bool IsTag(const Chunk& chunk, const char (&tag)[4]) noexcept { return std::memcmp(chunk.tag, tag, 4) == 0; }

// count is zeroed first and set only on success, so a rejected chunk reports no pairs. A single
// pair naming code 0 rejects the whole chunk, not just that pair.
Fault CheckKerning(const Chunk& chunk, std::uint32_t* count) noexcept {
    *count = 0;
    if (chunk.length < 4) return Fault::KerningCountAbsurd;
    const std::uint32_t n = GetU32(chunk.payload);
    // Checked against the length first, so the product below cannot wrap.
    if (n > kMaxKerningPairs || chunk.length - 4 != n * kKerningPairSize) return Fault::KerningCountAbsurd;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* p = chunk.payload + 4 + i * kKerningPairSize;
        if (p[0] == 0 || p[1] == 0) return Fault::KerningCodeZero;
    }
    *count = n;
    return Fault::None;
}

// Call only with index below the count CheckKerning gave; the payload starts with the 4-byte pair
// count.
KerningPair ReadKerningPair(const Chunk& chunk, std::uint32_t index) noexcept {
    const std::uint8_t* p = chunk.payload + 4 + index * kKerningPairSize;
    return KerningPair{p[0], p[1], GetI16(p + 2)};
}

Fault ReadMetrics(const Chunk& chunk, Metrics* metrics) noexcept {
    *metrics = Metrics{};
    if (chunk.length < kMetricsMinSize) return Fault::MetricsTooShort;
    const std::uint8_t* p = chunk.payload;
    metrics->lineHeight = GetI16(p);
    metrics->baseline = GetI16(p + 2);
    metrics->codePage = GetU32(p + 4);
    // Older writers stop after the code page; later ones may add more.
    if (chunk.length >= kMetricsFieldSize) {
        // Byte 9 is not read; the range is a little-endian uint16 at bytes 10 and 11.
        metrics->fieldKind = p[8];
        metrics->fieldRange = static_cast<std::uint16_t>(p[10] | p[11] << 8);
    }
    // Each optional group is read only if the chunk reaches its end, so a 20-byte chunk gets the
    // em size but no decoration values.
    if (chunk.length >= kMetricsEmSize) metrics->emSize = GetU32(p + 12);
    if (chunk.length >= kMetricsDecorationSize) {
        metrics->underlinePosition = GetI16(p + 16);
        metrics->underlineThickness = GetI16(p + 18);
        metrics->strikePosition = GetI16(p + 20);
        metrics->strikeThickness = GetI16(p + 22);
    }
    return Fault::None;
}

namespace {

// A uint32 count, then count items of itemSize bytes filling the payload.
bool CountFits(const Chunk& chunk, std::size_t itemSize, std::uint32_t limit, std::uint32_t* count) noexcept {
    *count = 0;
    if (chunk.length < 4) return false;
    const std::uint32_t n = GetU32(chunk.payload);
    // A 64-bit product and difference, so a count near 2^32 times itemSize cannot wrap into a
    // match: with itemSize 21 and n 3 the length must be exactly 4 + 63 = 67.
    if (n > limit || std::uint64_t{chunk.length} - 4 != std::uint64_t{n} * itemSize) return false;
    *count = n;
    return true;
}

// p points at the page byte and the code point comes from the caller, so the same 17-byte body
// serves code-point, missing-character and glyph-index records.
UnicodeRecord RecordAt(const std::uint8_t* p, std::uint32_t codePoint) noexcept {
    return UnicodeRecord{codePoint,     p[0],          GetI16(p + 1),  GetI16(p + 3), GetI16(p + 5),
                         GetI16(p + 7), GetI16(p + 9), GetI16(p + 11), GetI16(p + 13), GetI16(p + 15)};
}

}  // namespace

Fault CheckGlyphs(const Chunk& chunk, std::uint32_t* count) noexcept {
    return CountFits(chunk, kUnicodeRecordSize, kMaxUnicodeRecords, count) ? Fault::None : Fault::GlyphCountAbsurd;
}

UnicodeRecord ReadUnicodeRecord(const Chunk& chunk, std::uint32_t index) noexcept {
    // Each 21-byte record is a uint32 code point, then the 17-byte body; index is widened before
    // the multiply. Valid only below CheckGlyphs' count.
    const std::uint8_t* p = chunk.payload + 4 + std::size_t{index} * kUnicodeRecordSize;
    return RecordAt(p + 4, GetU32(p));
}

Fault CheckUnicodeKerning(const Chunk& chunk, std::uint32_t* count) noexcept {
    return CountFits(chunk, kUnicodeKerningPairSize, kMaxUnicodeKerningPairs, count)
               ? Fault::None
               : Fault::UnicodeKerningCountAbsurd;
}

UnicodeKerningPair ReadUnicodeKerningPair(const Chunk& chunk, std::uint32_t index) noexcept {
    // Pairs of 10 bytes follow the 4-byte count; index must be below CheckUnicodeKerning's count.
    const std::uint8_t* p = chunk.payload + 4 + std::size_t{index} * kUnicodeKerningPairSize;
    return UnicodeKerningPair{GetU32(p), GetU32(p + 4), GetI16(p + 8)};
}

Fault ReadPage(const Chunk& chunk, Page* page) noexcept {
    *page = Page{};
    // The page index is a little-endian uint16 at the payload start. Page 0 is the atlas, so it is
    // refused like 256 and above. A chunk of just the two index bytes gives an empty PNG, which
    // FramePng reports as having no signature.
    if (chunk.length < kPageHeaderSize) return Fault::PageIndexBad;
    const std::uint32_t index = static_cast<std::uint32_t>(chunk.payload[0] | chunk.payload[1] << 8);
    if (index == 0 || index >= kMaxPages) return Fault::PageIndexBad;
    *page = Page{index, chunk.payload + kPageHeaderSize, chunk.length - kPageHeaderSize};
    return Fault::None;
}

Fault ReadMissingGlyph(const Chunk& chunk, UnicodeRecord* glyph) noexcept {
    *glyph = UnicodeRecord{};
    // The payload must be exactly one 17-byte body; its code point reads 0.
    if (chunk.length != kMissingGlyphSize) return Fault::MissingGlyphSize;
    *glyph = RecordAt(chunk.payload, 0);
    return Fault::None;
}

namespace {

// Big-endian, for layout-table tags packed as the shaper packs them.
std::uint32_t GetBe32(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

}  // namespace

Fault CheckGlyphIndices(const Chunk& chunk, GlyphIndexTable* table) noexcept {
    *table = GlyphIndexTable{};
    const std::uint8_t* p = chunk.payload;
    // 64-bit sums: a count near 2^32 cannot wrap past the length.
    if (chunk.length < kGlyphIndexHeaderSize) return Fault::GlyphIndexCountAbsurd;
    const std::uint32_t faceGlyphs = GetU32(p);
    const std::uint32_t links = GetU32(p + 4);
    // Layout: face glyphs, link count, links of 8 bytes, then a record count and records of 21
    // bytes. With 2 links and 1 record linksEnd is 24 and the chunk must be exactly 24 + 4 + 21 =
    // 49 bytes.
    const std::uint64_t linksEnd = 8 + std::uint64_t{links} * kGlyphLinkSize;
    // linksEnd + 4 must fit before the record count at linksEnd is read.
    if (faceGlyphs == 0 || faceGlyphs > kMaxFaceGlyphs || links > kMaxUnicodeRecords ||
        linksEnd + 4 > chunk.length)
        return Fault::GlyphIndexCountAbsurd;
    const std::uint32_t records = GetU32(p + linksEnd);
    if (records > kMaxFaceGlyphs ||
        linksEnd + 4 + std::uint64_t{records} * kGlyphIndexRecordSize != chunk.length)
        return Fault::GlyphIndexCountAbsurd;
    // Built before the checks so ReadGlyphLink can walk it, and copied into *table only once every
    // check passes, so on a fault *table stays zeroed.
    const GlyphIndexTable found{faceGlyphs, links, records, p + 8, p + linksEnd + 4};
    // Which indices links name, so that a record cannot give one of them again.
    std::uint64_t linked[kMaxFaceGlyphs / 64] = {};
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < links; ++i) {
        const GlyphLink link = ReadGlyphLink(found, i);
        if (link.glyphIndex >= faceGlyphs) return Fault::GlyphIndexPastCount;
        // Code points must be valid characters and strictly rising, which rules out repeats; two
        // links may still name the same glyph index.
        if (!IsGlyphCodePoint(link.codePoint) || link.codePoint <= previous) return Fault::GlyphIndexRepeated;
        previous = link.codePoint;
        linked[link.glyphIndex >> 6] |= std::uint64_t{1} << (link.glyphIndex & 63);
    }
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint32_t index = GetU32(found.records + std::size_t{i} * kGlyphIndexRecordSize);
        if (index >= faceGlyphs) return Fault::GlyphIndexPastCount;
        // previous still holds the last link's code point when the first record is read, so i > 0
        // keeps it out of the order test; after that, record indices must strictly rise and none
        // may be linked.
        if ((i > 0 && index <= previous) || (linked[index >> 6] >> (index & 63) & 1) != 0)
            return Fault::GlyphIndexRepeated;
        previous = index;
    }
    *table = found;
    return Fault::None;
}

// index must be below table.linkCount; the code point comes first, then the glyph index, both
// little-endian.
GlyphLink ReadGlyphLink(const GlyphIndexTable& table, std::uint32_t index) noexcept {
    const std::uint8_t* p = table.links + std::size_t{index} * kGlyphLinkSize;
    return GlyphLink{GetU32(p), GetU32(p + 4)};
}

GlyphIndexRecord ReadGlyphIndexRecord(const GlyphIndexTable& table, std::uint32_t index) noexcept {
    const std::uint8_t* p = table.records + std::size_t{index} * kGlyphIndexRecordSize;
    // The body follows the 4-byte index; its code point is 0.
    return GlyphIndexRecord{GetU32(p), RecordAt(p + 4, 0)};
}

Fault CheckLayoutTables(const Chunk& chunk, LayoutTables* tables) noexcept {
    *tables = LayoutTables{};
    // Directory: a count, then 12-byte entries of big-endian tag, little-endian offset and length,
    // with offsets counted from the payload's first byte, the count.
    if (chunk.length < 4) return Fault::LayoutDirectoryBad;
    const std::uint32_t count = GetU32(chunk.payload);
    const std::uint64_t directoryEnd = 4 + std::uint64_t{count} * kLayoutEntrySize;
    if (count == 0 || count > kMaxLayoutTables || directoryEnd > chunk.length) return Fault::LayoutDirectoryBad;
    const LayoutTables found{count, chunk.payload, chunk.length, 0};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = chunk.payload + 4 + std::size_t{i} * kLayoutEntrySize;
        const std::uint64_t offset = GetU32(entry + 4), length = GetU32(entry + 8);
        // An offset before directoryEnd would put a table over the directory; offset + length is
        // formed in 64 bits, so it cannot wrap past the chunk's length.
        if (offset < directoryEnd || offset + length > chunk.length) return Fault::LayoutDirectoryBad;
    }
    // Few tables: every pair is compared.
    std::uint32_t maxpGlyphs = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const LayoutTable a = ReadLayoutTable(found, i);
        // Strictly rising tags also rule out a shared tag.
        if (i > 0 && ReadLayoutTable(found, i - 1).tag >= a.tag) return Fault::LayoutTableOverlap;
        for (std::uint32_t j = i + 1; j < count; ++j) {
            const LayoutTable b = ReadLayoutTable(found, j);
            // Empty tables share no bytes and are skipped; otherwise two ranges overlap when each
            // starts before the other ends.
            if (a.length != 0 && b.length != 0 && a.data < b.data + b.length && b.data < a.data + a.length)
                return Fault::LayoutTableOverlap;
        }
        if (a.tag == 0x6D617870u) {  // 'maxp': version, then the glyph count
            if (a.length < 6) return Fault::LayoutDirectoryBad;
            // maxp's glyph count is a big-endian uint16 at bytes 4 and 5; it is the count a
            // glyph-index chunk must match.
            maxpGlyphs = static_cast<std::uint32_t>(a.data[4] << 8 | a.data[5]);
            if (maxpGlyphs == 0) return Fault::LayoutDirectoryBad;
        }
    }
    *tables = found;
    // Stays 0 without a maxp table, which WalkChunks takes as no count to compare.
    tables->maxpGlyphs = maxpGlyphs;
    return Fault::None;
}

LayoutTable ReadLayoutTable(const LayoutTables& tables, std::uint32_t index) noexcept {
    const std::uint8_t* entry = tables.payload + 4 + std::size_t{index} * kLayoutEntrySize;
    // Tag big-endian, offset and length little-endian; data points into the payload, whose table
    // bounds CheckLayoutTables has checked.
    return LayoutTable{GetBe32(entry), tables.payload + GetU32(entry + 4), GetU32(entry + 8)};
}

PngFraming FramePng(const std::uint8_t* png, std::size_t length) noexcept {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PngFraming framing;
    // Without the signature nothing is walked, and signature, whole and stop stay false, false and
    // 0.
    if (png == nullptr || length < sizeof kSignature || std::memcmp(png, kSignature, sizeof kSignature) != 0)
        return framing;
    framing.signature = true;
    std::size_t at = sizeof kSignature;
    // Each chunk: a big-endian length, the type, the data and a CRC.
    while (length - at >= 12) {
        const std::uint32_t data = std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                                   std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
        // A chunk whose data runs past the length ends the walk, with stop at that chunk's start.
        if (data > length - at - 12) break;
        const bool end = std::memcmp(png + at + 4, "IEND", 4) == 0;
        // Only the IEND type is compared; other chunk types and the CRCs are passed over unread.
        at += 12 + std::size_t{data};
        if (end) {
            // A 45-byte PNG: signature to 8, a 13-byte IHDR to 33, an empty IEND to 45, so whole
            // is true; with 12 more bytes after it, whole is false and stop is 45.
            framing.whole = at == length;
            framing.stop = at;
            return framing;
        }
    }
    // Fewer than 12 bytes left and no IEND: not whole, and stop is where the walk ran out.
    framing.stop = at;
    return framing;
}

ChunkWalk WalkChunks(const std::uint8_t* data, std::size_t size, const Layout& layout, ChunkVisitor& visitor) {
    ChunkReader reader(data, size, layout);
    ChunkWalk walk;
    // Starts at the list's start, so damage in the first chunk is reported there; each chunk
    // handed over moves it to that chunk's end.
    walk.end = layout.chunksOffset;
    Chunk chunk;
    // The glyph-index and layout-tables chunks, once seen, for their check against each other.
    bool indexSeen = false, layoutSeen = false;
    std::uint32_t indexFaceGlyphs = 0, layoutMaxpGlyphs = 0;
    while (reader.Next(&chunk)) {
        // Unknown tags are handed over with no check.
        enum Kind { Kerning, MetricsKind, Glyphs, UnicodeKerning, PageKind, Missing, Indices, Layout, Unknown };
        const Kind kind = IsTag(chunk, kKerningTag)          ? Kerning
                          : IsTag(chunk, kMetricsTag)        ? MetricsKind
                          : IsTag(chunk, kGlyphsTag)         ? Glyphs
                          : IsTag(chunk, kUnicodeKerningTag) ? UnicodeKerning
                          : IsTag(chunk, kPageTag)           ? PageKind
                          : IsTag(chunk, kMissingGlyphTag)   ? Missing
                          : IsTag(chunk, kGlyphIndexTag)     ? Indices
                          : IsTag(chunk, kLayoutTablesTag)   ? Layout
                                                             : Unknown;
        // Reset every turn, so a handler sees only this chunk's values.
        std::uint32_t count = 0;
        Metrics metrics{};
        Page page{};
        UnicodeRecord missing{};
        GlyphIndexTable indices{};
        LayoutTables tables{};
        Fault fault = Fault::None;
        switch (kind) {
            case Kerning: fault = CheckKerning(chunk, &count); break;
            case MetricsKind: fault = ReadMetrics(chunk, &metrics); break;
            case Glyphs: fault = CheckGlyphs(chunk, &count); break;
            case UnicodeKerning: fault = CheckUnicodeKerning(chunk, &count); break;
            case PageKind: fault = ReadPage(chunk, &page); break;
            case Missing: fault = ReadMissingGlyph(chunk, &missing); break;
            case Indices:
                // A second glyph-index chunk is refused outright; if the layout tables came first
                // with a maxp, the counts must agree: maxp 301 against faceGlyphs 300 gives
                // GlyphIndexPastCount.
                fault = indexSeen ? Fault::GlyphIndexRepeated : CheckGlyphIndices(chunk, &indices);
                if (fault == Fault::None && layoutMaxpGlyphs != 0 && indices.faceGlyphs != layoutMaxpGlyphs)
                    fault = Fault::GlyphIndexPastCount;
                indexSeen = true;
                indexFaceGlyphs = indices.faceGlyphs;
                break;
            case Layout:
                // The mirror case: whichever of the two chunks comes second makes the comparison,
                // and only when both counts are non-zero.
                fault = layoutSeen ? Fault::LayoutTableOverlap : CheckLayoutTables(chunk, &tables);
                if (fault == Fault::None && indexFaceGlyphs != 0 && tables.maxpGlyphs != 0 &&
                    tables.maxpGlyphs != indexFaceGlyphs)
                    fault = Fault::GlyphIndexPastCount;
                layoutSeen = true;
                layoutMaxpGlyphs = tables.maxpGlyphs;
                break;
            case Unknown: break;
        }
        if (fault != Fault::None) {
            // Stop sends the reader to its end with this fault, so the damaged chunk is not handed
            // over and walk.end stays at its start.
            reader.Stop(fault);
            break;
        }
        // Only checked chunks reach here: OnChunk first, then the kind's handler. A visitor's
        // throw leaves the walk at this point.
        visitor.OnChunk(chunk);
        switch (kind) {
            case Kerning: visitor.OnKerning(chunk, count); break;
            case MetricsKind: visitor.OnMetrics(chunk, metrics); break;
            case Glyphs: visitor.OnGlyphs(chunk, count); break;
            case UnicodeKerning: visitor.OnUnicodeKerning(chunk, count); break;
            case PageKind: visitor.OnPage(chunk, page); break;
            case Missing: visitor.OnMissingGlyph(chunk, missing); break;
            case Indices: visitor.OnGlyphIndices(chunk, indices); break;
            case Layout: visitor.OnLayoutTables(chunk, tables); break;
            case Unknown: visitor.OnUnknown(chunk); break;
        }
        walk.end = chunk.offset + kChunkHeaderSize + chunk.length;
    }
    // None only when Next ran out at the block's end; otherwise a reader fault or the one given to
    // Stop.
    walk.fault = reader.fault();
    return walk;
}

}  // namespace sprite_font_format

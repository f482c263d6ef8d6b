// packed_format.h - the packed font block, read in one place.
//
// The engine's LoadSpriteFont and the tools' checks both walk a block with
// these functions, so they cannot disagree about where a record or a chunk
// is. Nothing here allocates or decodes the atlas; every read stays inside
// [data, data + size) unless size is UnknownSize (trusted constant data).
//
// The block (docs/format.md has it byte by byte):
//   magic (16 bytes), int32 atlas length N, N bytes of PNG,
//   17-byte glyph records (code != 0), a 0 byte,
//   then, only when the block's size is known, a list of chunks running to
//   the end: tag (4 ASCII bytes), uint32 payload length, payload.
// Readers that stop at the 0 byte never see the chunks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font.h"

namespace sprite_font_format {

inline constexpr std::size_t kHeaderSize = 20;  // magic + atlas length
inline constexpr std::size_t kRecordSize = 17;
inline constexpr std::size_t kChunkHeaderSize = 8;  // tag + payload length
inline constexpr std::size_t kKerningPairSize = 4;  // first, second, int16 amount
inline constexpr std::uint32_t kMaxKerningPairs = 255 * 255;  // every pair of non-zero codes once

// Tags of the chunks this version knows; any other tag is skipped.
inline constexpr char kKerningTag[4] = {'K', 'E', 'R', 'N'};
inline constexpr char kMetricsTag[4] = {'M', 'E', 'T', 'R'};
inline constexpr std::size_t kMetricsMinSize = 8;   // lineHeight, baseline, codePage
inline constexpr std::size_t kMetricsFieldSize = 12;  // ... plus the distance-field kind and range
inline constexpr std::size_t kMetricsEmSize = 16;     // ... plus the em size
inline constexpr std::size_t kMetricsDecorationSize = 24;  // ... plus the underline and strikethrough

// Fonts of code points: glyph records keyed by Unicode character, further
// atlas pages, kerning pairs of characters and the missing-character glyph.
inline constexpr char kGlyphsTag[4] = {'G', 'L', 'Y', 'F'};
inline constexpr char kPageTag[4] = {'P', 'A', 'G', 'E'};
inline constexpr char kUnicodeKerningTag[4] = {'K', 'E', 'R', 'U'};
inline constexpr char kMissingGlyphTag[4] = {'M', 'I', 'S', 'S'};
inline constexpr std::size_t kUnicodeRecordSize = 21;       // uint32 code point, uint8 page, 8 x int16
inline constexpr std::size_t kUnicodeKerningPairSize = 10;  // uint32 first, uint32 second, int16 amount
inline constexpr std::size_t kMissingGlyphSize = 17;        // uint8 page, 8 x int16
inline constexpr std::size_t kPageHeaderSize = 2;           // uint16 page index, then the PNG
inline constexpr std::uint32_t kMaxPages = 256;             // page indices 0..255; 0 is the atlas
inline constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;
// More records than characters exist, or pairs than a font could hold, are
// damage, not a font.
inline constexpr std::uint32_t kMaxUnicodeRecords = 0x110000;
inline constexpr std::uint32_t kMaxUnicodeKerningPairs = 1u << 22;

// Fonts a shaper can use: glyphs by their index in the face they were baked
// from, and the face's layout tables for the shaper to read.
inline constexpr char kGlyphIndexTag[4] = {'G', 'I', 'D', 'X'};
inline constexpr char kLayoutTablesTag[4] = {'L', 'A', 'Y', 'T'};
inline constexpr std::size_t kGlyphLinkSize = 8;          // uint32 code point, uint32 glyph index
inline constexpr std::size_t kGlyphIndexRecordSize = 21;  // uint32 glyph index, uint8 page, 8 x int16
inline constexpr std::size_t kGlyphIndexHeaderSize = 12;  // uint32 face glyphs, link count, record count
inline constexpr std::uint32_t kMaxFaceGlyphs = 65536;    // glyph indices are 16-bit in a face
inline constexpr std::size_t kLayoutEntrySize = 12;       // tag, uint32 offset, uint32 length
inline constexpr std::uint32_t kMaxLayoutTables = 64;

// Why a walk stopped before the block's end; the parts before it are good.
enum class Fault : std::int32_t {
    None = 0,
    TooShort,            // fewer than 20 bytes: no atlas length
    NegativeAtlasLength, // the length's top bit is set
    AtlasPastEnd,        // the atlas length reaches past the block
    RecordCutShort,      // the block ends inside a glyph record
    NoTerminator,        // the block ends where a record or the 0 byte should start
    ChunkCutShort,       // fewer than 8 bytes left for a chunk's tag and length
    ChunkPastEnd,        // a chunk's length reaches past the block
    KerningCountAbsurd,  // a kerning chunk's count disagrees with its length or is too large
    KerningCodeZero,     // a kerning pair names code 0, which never has a glyph
    MetricsTooShort,     // a metrics chunk with fewer than 8 bytes
    GlyphCountAbsurd,    // a code-point glyph chunk's count disagrees with its length or is too large
    UnicodeKerningCountAbsurd,  // the same for a kerning chunk of code points
    PageIndexBad,        // a page chunk shorter than its index, or naming page 0 or past 255
    MissingGlyphSize,    // a missing-character chunk that is not 17 bytes
    GlyphIndexCountAbsurd,  // a glyph-index chunk's counts disagree with its length, or its face glyph count is 0 or past 65536
    GlyphIndexPastCount,    // a glyph index at or past the face's glyph count (or the chunk's count is not maxp's)
    GlyphIndexRepeated,     // a glyph index or code point given twice, out of order, or a second glyph-index chunk
    LayoutDirectoryBad,     // a layout-tables chunk cut short, or a table outside the chunk or over its directory
    LayoutTableOverlap,     // two layout tables share bytes or a tag, tags out of order, or a second such chunk
};

// A short text for a fault, for people; tests compare the kinds.
const char* FaultText(Fault fault) noexcept;

struct Record {
    std::uint8_t code;
    std::int16_t offsetX, offsetY, advance, lineHeight, srcX, srcY, srcWidth, srcHeight;
};

// Where the parts of a block are. The records are the `recordCount` complete
// ones from `recordsOffset`; `fault` says why the list ended early (None when
// it ended at its 0 byte). `chunksOffset` is the byte after the 0 byte, or
// 0 when there is no terminator or the size is unknown.
struct Layout {
    bool hasAtlasLength = false;
    std::int32_t atlasLength = 0;
    std::size_t recordsOffset = 0;
    std::size_t recordCount = 0;
    std::size_t chunksOffset = 0;
    Fault fault = Fault::None;
};

// size may be UnknownSize: the walk then trusts the data to be terminated.
Layout ReadLayout(const std::uint8_t* data, std::size_t size) noexcept;

// The index-th record of a layout (index < recordCount).
Record ReadRecord(const std::uint8_t* data, const Layout& layout, std::size_t index) noexcept;

struct Chunk {
    char tag[4];
    const std::uint8_t* payload;
    std::uint32_t length;
    std::size_t offset;  // of the chunk's tag in the block
};

// Steps through the chunk list. Next gives whole chunks only; when it
// returns false, fault is None at the clean end of the block, else the
// damage that ended the list (nothing after it is read).
class ChunkReader {
public:
    ChunkReader(const std::uint8_t* data, std::size_t size, const Layout& layout) noexcept;
    bool Next(Chunk* chunk) noexcept;
    Fault fault() const noexcept { return fault_; }
    // A chunk the caller found damaged inside (see CheckKerning) ends the list.
    void Stop(Fault fault) noexcept {
        fault_ = fault;
        at_ = size_;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_;
    Fault fault_ = Fault::None;
};

bool IsTag(const Chunk& chunk, const char (&tag)[4]) noexcept;

struct KerningPair {
    std::uint8_t first, second;
    std::int16_t amount;  // atlas pixels at size 1.0, added between the two glyphs
};

// The number of pairs of a kerning chunk, or the fault that makes the whole
// chunk unusable (a bad count, or any pair naming code 0).
Fault CheckKerning(const Chunk& chunk, std::uint32_t* count) noexcept;
KerningPair ReadKerningPair(const Chunk& chunk, std::uint32_t index) noexcept;

// Distance-field kinds of a font's atlas.
enum FieldKind : std::int32_t { FieldNone = 0, FieldSdf = 1, FieldMsdf = 2, FieldColour = 3 };
// FieldColour (with a range of 0) is no field: the glyphs are RGBA in their
// own colours (emoji), drawn untinted. Readers that predate it draw them as
// plain coverage.

struct Metrics {
    std::int16_t lineHeight;  // baseline to baseline, atlas pixels at size 1.0
    std::int16_t baseline;    // top of the line to the baseline
    std::uint32_t codePage;   // the code page the font's codes are in
    std::uint8_t fieldKind;   // FieldKind; 0 in chunks of 8 bytes
    std::uint16_t fieldRange; // distance range in atlas pixels; 0 in chunks of 8 bytes
    std::uint32_t emSize;     // pixels per em at size 1.0 in 1/64 pixel; 0 not stated (chunks under 16 bytes)
    // In 1/64 pixel at size 1.0 (chunks of 24 bytes): each bar's centre down
    // from the baseline and its thickness; a thickness of 0: not stated.
    std::int16_t underlinePosition = 0, underlineThickness = 0;
    std::int16_t strikePosition = 0, strikeThickness = 0;
};

Fault ReadMetrics(const Chunk& chunk, Metrics* metrics) noexcept;

// A glyph record keyed by code point. Records naming code point 0, a
// surrogate or a value past U+10FFFF are read all the same; the load skips them.
struct UnicodeRecord {
    std::uint32_t codePoint;
    std::uint8_t page;
    std::int16_t offsetX, offsetY, advance, lineHeight, srcX, srcY, srcWidth, srcHeight;
};
inline bool IsGlyphCodePoint(std::uint32_t c) noexcept {
    return c != 0 && c <= kMaxCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// The record count of a code-point glyph chunk (uint32 count, then records).
Fault CheckGlyphs(const Chunk& chunk, std::uint32_t* count) noexcept;
UnicodeRecord ReadUnicodeRecord(const Chunk& chunk, std::uint32_t index) noexcept;

struct UnicodeKerningPair {
    std::uint32_t first, second;
    std::int16_t amount;
};
Fault CheckUnicodeKerning(const Chunk& chunk, std::uint32_t* count) noexcept;
UnicodeKerningPair ReadUnicodeKerningPair(const Chunk& chunk, std::uint32_t index) noexcept;

// A further atlas page: its index (1..255) and its PNG bytes.
struct Page {
    std::uint32_t index;
    const std::uint8_t* png;
    std::size_t length;
};
Fault ReadPage(const Chunk& chunk, Page* page) noexcept;

// The glyph drawn for characters no font has (its code point reads 0).
Fault ReadMissingGlyph(const Chunk& chunk, UnicodeRecord* glyph) noexcept;

// A glyph-index chunk: code-point glyphs linked to their glyph indices, and
// glyphs no character maps to, stored by glyph index alone. Checked whole:
// counts against the length, every index below faceGlyphs, links in
// ascending code point order, records in ascending index order, and no index
// both linked and recorded.
struct GlyphIndexTable {
    std::uint32_t faceGlyphs;  // the face's glyph count (its maxp's)
    std::uint32_t linkCount;
    std::uint32_t recordCount;
    const std::uint8_t* links;    // linkCount x 8 bytes
    const std::uint8_t* records;  // recordCount x 21 bytes
};
struct GlyphLink {
    std::uint32_t codePoint, glyphIndex;
};
struct GlyphIndexRecord {
    std::uint32_t glyphIndex;
    UnicodeRecord glyph;  // its codePoint is 0
};
Fault CheckGlyphIndices(const Chunk& chunk, GlyphIndexTable* table) noexcept;
GlyphLink ReadGlyphLink(const GlyphIndexTable& table, std::uint32_t index) noexcept;
GlyphIndexRecord ReadGlyphIndexRecord(const GlyphIndexTable& table, std::uint32_t index) noexcept;

// A layout-tables chunk: a directory of (tag, offset, length) and the face's
// tables, each as the face had it (big-endian, as a shaper reads it).
struct LayoutTables {
    std::uint32_t count;
    const std::uint8_t* payload;  // offsets count from here
    std::uint32_t length;
    std::uint32_t maxpGlyphs;     // numGlyphs of its maxp table; 0 without one
};
// One table: tag (big-endian packed, as hb_tag_t: 'GSUB' is 0x47535542), bytes.
using LayoutTable = ::FontLayoutTable;
Fault CheckLayoutTables(const Chunk& chunk, LayoutTables* tables) noexcept;
LayoutTable ReadLayoutTable(const LayoutTables& tables, std::uint32_t index) noexcept;

// A PNG's framing, walked chunk by chunk without decoding anything: whether
// bytes are one PNG from its signature to the end of its IEND chunk.
struct PngFraming {
    bool signature = false;  // the 8 bytes of the PNG signature are there
    bool whole = false;      // ... and the IEND chunk ends exactly at the given length
    std::size_t stop = 0;    // otherwise where it goes wrong: 0 without a signature, else the start
                             // of the chunk that runs past the length, or the end of an early IEND
};
PngFraming FramePng(const std::uint8_t* png, std::size_t length) noexcept;

// The one walk over the chunk list that the engine and the tools share.
// Every known chunk is checked before it is handed over: a
// damaged one ends the list and is not handed over, like a cut-short one.
// OnChunk comes first for every chunk handed over, known or not. The walk
// throws only what the visitor throws (the engine's throws nothing).
class ChunkVisitor {
public:
    virtual void OnChunk(const Chunk&) {}
    virtual void OnKerning(const Chunk&, std::uint32_t /*pairCount*/) {}
    virtual void OnMetrics(const Chunk&, const Metrics&) {}
    virtual void OnGlyphs(const Chunk&, std::uint32_t /*recordCount*/) {}
    virtual void OnUnicodeKerning(const Chunk&, std::uint32_t /*pairCount*/) {}
    virtual void OnPage(const Chunk&, const Page&) {}
    virtual void OnMissingGlyph(const Chunk&, const UnicodeRecord&) {}
    virtual void OnGlyphIndices(const Chunk&, const GlyphIndexTable&) {}
    virtual void OnLayoutTables(const Chunk&, const LayoutTables&) {}
    virtual void OnUnknown(const Chunk&) {}  // a tag this version skips

protected:
    ~ChunkVisitor() = default;
};

struct ChunkWalk {
    Fault fault = Fault::None;  // None when the list ran cleanly to the block's end
    std::size_t end = 0;        // where the walk stopped: the block's end, or where the damage starts
};

// The glyph-index and layout-tables chunks are also checked against each
// other: at most one of each, and a glyph-index chunk's face glyph count
// equals the layout tables' maxp count when both are there.
// Nothing is walked without a terminator or a known size (end is then
// layout.chunksOffset).
ChunkWalk WalkChunks(const std::uint8_t* data, std::size_t size, const Layout& layout, ChunkVisitor& visitor);

}  // namespace sprite_font_format

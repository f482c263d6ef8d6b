// The checked load's look at a block: what it holds and the first thing
// wrong with it.
#include "load_check.h"

#include <cstring>

#include "packed_format.h"

namespace sprite_font_detail {

namespace format = sprite_font_format;

// Every public fault has its own constant text here; a value outside the enumerators falls out of
// the switch to "unknown fault". The byte counts in the texts match the format's 20-byte header
// and 17-byte records.
const char* LoadFaultText(SpriteFontLoadFault fault) noexcept {
    switch (fault) {
        case LoadFaultNone: return "loaded";
        case LoadFaultFileNotOpened: return "the file could not be opened (missing, not a file, or not readable)";
        case LoadFaultFileReadFailed: return "reading the file failed";
        case LoadFaultTooShort: return "fewer than the 20 bytes of magic and atlas length";
        case LoadFaultBadMagic: return "the first 16 bytes are not the packed font's magic";
        case LoadFaultNegativeAtlasLength: return "the atlas length is negative";
        case LoadFaultAtlasPastEnd: return "the atlas length reaches past the end of the data";
        case LoadFaultAtlasNotPng: return "the atlas is not a PNG (no PNG signature)";
        case LoadFaultAtlasLengthMismatch: return "the atlas's PNG does not end at the atlas length";
        case LoadFaultRecordCutShort: return "the data ends inside a glyph record";
        case LoadFaultNoTerminator: return "the glyph records have no 0 terminator";
        case LoadFaultChunkCutShort: return "a chunk header is cut short by the end of the data";
        case LoadFaultChunkPastEnd: return "a chunk's length reaches past the end of the data";
        case LoadFaultKerningCountAbsurd: return "a kerning chunk's pair count disagrees with its length";
        case LoadFaultKerningCodeZero: return "a kerning pair names code 0";
        case LoadFaultMetricsTooShort: return "a metrics chunk is shorter than 8 bytes";
        case LoadFaultGlyphCountAbsurd: return "a code-point glyph chunk's record count disagrees with its length";
        case LoadFaultUnicodeKerningCountAbsurd: return "a code-point kerning chunk's pair count disagrees with its length";
        case LoadFaultPageIndexBad: return "a page chunk names page 0, a page past 255, or has no index";
        case LoadFaultMissingGlyphSize: return "a missing-character chunk is not 17 bytes";
        case LoadFaultPageNotPng: return "a page chunk's image is not one PNG filling the chunk";
        case LoadFaultNoGlyphRecord: return "the font has no glyph record";
        case LoadFaultAtlasUndecodable: return "the platform could not decode the atlas";
        case LoadFaultPageUndecodable: return "the platform could not decode a page";
        case LoadFaultNotInitialised: return "InitSpriteFonts has not run";
        case LoadFaultBadId: return "the id is neither AutoId nor a small id (0..65535)";
        case LoadFaultOutOfMemory: return "out of memory";
    }
    return "unknown fault";
}

namespace {

// Each reader fault with a public twin maps to it one for one; the shaping faults, which have
// none, fold into GlyphCountAbsurd or ChunkPastEnd.
SpriteFontLoadFault FromReader(format::Fault fault) noexcept {
    switch (fault) {
        case format::Fault::None: return LoadFaultNone;
        case format::Fault::TooShort: return LoadFaultTooShort;
        case format::Fault::NegativeAtlasLength: return LoadFaultNegativeAtlasLength;
        case format::Fault::AtlasPastEnd: return LoadFaultAtlasPastEnd;
        case format::Fault::RecordCutShort: return LoadFaultRecordCutShort;
        case format::Fault::NoTerminator: return LoadFaultNoTerminator;
        case format::Fault::ChunkCutShort: return LoadFaultChunkCutShort;
        case format::Fault::ChunkPastEnd: return LoadFaultChunkPastEnd;
        case format::Fault::KerningCountAbsurd: return LoadFaultKerningCountAbsurd;
        case format::Fault::KerningCodeZero: return LoadFaultKerningCodeZero;
        case format::Fault::MetricsTooShort: return LoadFaultMetricsTooShort;
        case format::Fault::GlyphCountAbsurd: return LoadFaultGlyphCountAbsurd;
        case format::Fault::UnicodeKerningCountAbsurd: return LoadFaultUnicodeKerningCountAbsurd;
        case format::Fault::PageIndexBad: return LoadFaultPageIndexBad;
        case format::Fault::MissingGlyphSize: return LoadFaultMissingGlyphSize;
        // The public faults stay as they are: the shaping chunks' damage is
        // told as the nearest kind, and the report's message says which.
        case format::Fault::GlyphIndexCountAbsurd:
        case format::Fault::GlyphIndexPastCount:
        case format::Fault::GlyphIndexRepeated: return LoadFaultGlyphCountAbsurd;
        case format::Fault::LayoutDirectoryBad:
        case format::Fault::LayoutTableOverlap: return LoadFaultChunkPastEnd;
    }
    return LoadFaultChunkPastEnd;  // a fault this table does not know yet is damage all the same
}

// The sum is formed in 64 bits and saturates at UINT32_MAX, so a report's counters stop at their
// top instead of wrapping: UINT32_MAX plus 1 gives UINT32_MAX, not 0.
std::uint32_t Add(std::uint32_t total, std::uint64_t more) noexcept {
    const std::uint64_t sum = total + more;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

// Counts what the chunks hold and checks every page's PNG framing.
struct Census final : format::ChunkVisitor {
    // The report the census fills in; it must outlive the walk.
    SpriteFontLoadReport& report;
    // Start of the block, so that a page's PNG pointer can be turned into a block offset for a
    // fault.
    const std::uint8_t* block;
    // Which page indices have been counted already; ReadPage lets only 1..255 through, so every
    // index the walk hands over fits.
    bool pageSeen[format::kMaxPages] = {};
    Census(SpriteFontLoadReport& into, const std::uint8_t* data) noexcept : report(into), block(data) {}
    // Counts every chunk handed over, known tags and unknown alike, since the walk calls OnChunk
    // before each kind's own handler.
    void OnChunk(const format::Chunk&) noexcept override { report.chunks = Add(report.chunks, 1); }
    // Byte-code and code-point kerning pairs add into the one kerningPairs total.
    void OnKerning(const format::Chunk&, std::uint32_t pairs) noexcept override {
        report.kerningPairs = Add(report.kerningPairs, pairs);
    }
    void OnUnicodeKerning(const format::Chunk&, std::uint32_t pairs) noexcept override {
        report.kerningPairs = Add(report.kerningPairs, pairs);
    }
    // Set by any metrics chunk handed over; the chunk's values are not kept.
    void OnMetrics(const format::Chunk&, const format::Metrics&) noexcept override { report.metrics = true; }
    void OnGlyphs(const format::Chunk& chunk, std::uint32_t count) noexcept override {
        // Records naming no character are skipped by the load, so they do not count.
        std::uint32_t characters = 0;
        // CheckGlyphs has held count to at most kMaxUnicodeRecords, so this plain sum cannot wrap
        // before Add saturates it.
        for (std::uint32_t i = 0; i < count; ++i)
            characters += format::IsGlyphCodePoint(format::ReadUnicodeRecord(chunk, i).codePoint) ? 1 : 0;
        report.codePointRecords = Add(report.codePointRecords, characters);
    }
    void OnPage(const format::Chunk&, const format::Page& page) noexcept override {
        // Counted once per distinct index, so two chunks for page 3 raise pages by one; pages
        // already holds 1 for the atlas.
        if (!pageSeen[page.index]) report.pages = Add(report.pages, 1);
        pageSeen[page.index] = true;
        // Every copy of a page, kept or not: the load falls back on a later
        // chunk of an index when the first does not decode.
        const format::PngFraming framing = format::FramePng(page.png, page.length);
        // The offset is the page PNG's place in the block plus where its framing stopped: a PNG at
        // block offset 5000 that stops at 40 is reported at 5040. Only the first fault of a report
        // holds, so a later bad page does not replace it.
        if (!framing.whole)
            NoteLoadFault(report, LoadFaultPageNotPng, static_cast<std::size_t>(page.png - block) + framing.stop);
    }
};

constexpr char kMagic[16] = {'*', 'S', 'p', 'r', 'i', 't', 'e', '3', 'D', 'F', 'o', 'n', 't', '*', '\r', '\n'};

}  // namespace

// A None fault is ignored and an existing fault is never overwritten, so the report keeps the
// earliest noted problem with its text and offset.
void NoteLoadFault(SpriteFontLoadReport& report, SpriteFontLoadFault fault, std::size_t offset) noexcept {
    if (report.fault != LoadFaultNone || fault == LoadFaultNone) return;
    report.fault = fault;
    report.message = LoadFaultText(fault);
    report.offset = offset;
}

// Faults that do not stop LoadSpriteFont's reader (the magic, atlas and page framing, no glyph
// record) are noted and the examination goes on; only the reader's own faults return early.
bool ExamineBlock(const std::uint8_t* data, std::size_t size, SpriteFontLoadReport& report) noexcept {
    report.size = size;
    // The magic is compared only when 16 bytes are there; a shorter or null block leaves magic
    // false and gets TooShort below. ReadLayout does not look at the magic, so a block of 16 to 19
    // bytes with a wrong magic keeps BadMagic over TooShort.
    report.magic = data != nullptr && size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
    if (data != nullptr && size >= sizeof kMagic && !report.magic) NoteLoadFault(report, LoadFaultBadMagic, 0);
    // The rest is walked as far as LoadSpriteFont's reader gets, so that the
    // report tells what it would have read.
    const format::Layout layout = format::ReadLayout(data, size);
    // TooShort is reported at the block's size: the data ended where 20 bytes were needed.
    if (layout.fault == format::Fault::TooShort) {
        NoteLoadFault(report, LoadFaultTooShort, size);
        return false;
    }
    report.atlasLength = layout.atlasLength;
    // Without an atlas length the fault is NegativeAtlasLength or AtlasPastEnd, both reported at
    // 16, where the length field starts.
    if (!layout.hasAtlasLength) {
        NoteLoadFault(report, FromReader(layout.fault), 16);
        return false;
    }
    // ReadLayout has checked the length is non-negative and fits in the block, so the cast and the
    // framing walk stay inside it.
    const std::size_t atlasLength = static_cast<std::size_t>(layout.atlasLength);
    const format::PngFraming atlas = format::FramePng(data + format::kHeaderSize, atlasLength);
    // Atlas framing faults are only noted; the records and chunks are still examined after them.
    if (!atlas.signature) NoteLoadFault(report, LoadFaultAtlasNotPng, format::kHeaderSize);
    else if (!atlas.whole) NoteLoadFault(report, LoadFaultAtlasLengthMismatch, format::kHeaderSize + atlas.stop);
    // Page 0 is the atlas; Census adds each further distinct page to this.
    report.pages = 1;
    report.glyphRecords = Add(0, layout.recordCount);
    // Here the fault is RecordCutShort or NoTerminator, reported where the unfinished record or
    // the missing 0 byte starts: with records from 120 and 3 whole ones, at 120 + 3 × 17 = 171.
    if (layout.fault != format::Fault::None) {
        NoteLoadFault(report, FromReader(layout.fault), layout.recordsOffset + layout.recordCount * format::kRecordSize);
        return false;
    }
    Census census(report, data);
    const format::ChunkWalk walk = format::WalkChunks(data, size, layout, census);
    // walk.end is where the damage starts, the end of the last chunk handed over.
    if (walk.fault != format::Fault::None) {
        NoteLoadFault(report, FromReader(walk.fault), walk.end);
        // Shaping faults are the enumerators from GlyphIndexCountAbsurd on; when the note just
        // made is theirs, the format's more specific text replaces the public kind's text.
        const bool shaping = walk.fault >= format::Fault::GlyphIndexCountAbsurd;
        if (shaping && report.offset == walk.end && report.fault == FromReader(walk.fault))
            report.message = format::FaultText(walk.fault);
    }
    // Judged on the whole block: a font of code points alone has no byte records.
    if (report.glyphRecords == 0 && report.codePointRecords == 0)
        NoteLoadFault(report, LoadFaultNoGlyphRecord, layout.recordsOffset);
    // The magic, framing and missing-record checks only note faults without returning, so true
    // needs every check to have passed, not just the walk.
    return report.fault == LoadFaultNone;
}

}  // namespace sprite_font_detail

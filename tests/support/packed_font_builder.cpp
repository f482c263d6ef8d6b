/*
 * Builds the bytes of packed fonts for tests. A PackedFontBuilder collects its parts through
 * setters that each return the builder, so calls chain. Build then lays them out in a fixed order:
 * the 16-byte magic, a 4-byte little-endian atlas length, the atlas bytes, the 17-byte glyph
 * records, any raw record bytes, an optional zero terminator, and last the chunk bytes in the
 * order the chunk methods were called. Each chunk method encodes its payload little-endian and
 * frames it as a 4-byte tag plus a 4-byte length. Free helpers make cell-placed glyph records, a
 * small PNG and a damaged copy of it, and a complete boxed font.
 */
#include "packed_font_builder.h"

namespace test_support {

// Returns one function-local static vector, built on the first call. Every caller sees the same
// bytes, and it is the default atlas of every builder.
const std::vector<unsigned char>& TinyPng() {
    static const std::vector<unsigned char> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D,
        0x24, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
        0x1F, 0x08, 0x1B, 0x18, 0xC0, 0x34, 0x10, 0x00, 0x00, 0x3F, 0xD7, 0x08, 0x79, 0x5F, 0xC7, 0x6D,
        0xB1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return png;
}

// Works on a copy, so the shared bytes of TinyPng stay as they are.
std::vector<unsigned char> BrokenPng() {
    std::vector<unsigned char> png = TinyPng();
    png[45] ^= 0xFF;  // inside the IDAT data: the chunk's CRC no longer matches
    return png;
}

// Example: code 65 gives srcX 64 * (65 % 16) = 64 and srcY 64 * (65 / 16) = 256, which is column
// 1, row 4 of a 16-column grid of 64-texel cells. offsetY is always -2 and the size always 64 x
// 64.
Record CellGlyph(unsigned char code, std::int16_t offsetX, std::int16_t advance, std::int16_t lineHeight) {
    return Record{code,
                  offsetX,
                  -2,
                  advance,
                  lineHeight,
                  static_cast<std::int16_t>(64 * (code % 16)),
                  static_cast<std::int16_t>(64 * (code / 16)),
                  64,
                  64};
}

// Takes only the 16 characters of the literal and leaves out its terminating NUL, so magic_ is
// exactly 16 bytes.
std::vector<unsigned char> PackedFontBuilder::StandardMagic() {
    static const char magic[] = "*Sprite3DFont*\r\n";
    return std::vector<unsigned char>(magic, magic + 16);
}

PackedFontBuilder& PackedFontBuilder::Atlas(std::vector<unsigned char> bytes) {
    atlas_ = std::move(bytes);
    return *this;
}

// Makes Build write length_ instead of the atlas's real size, so the declared length can disagree
// with the bytes that follow. A negative value is written as its 32-bit two's-complement pattern.
PackedFontBuilder& PackedFontBuilder::AtlasLength(std::int32_t length) {
    lengthOverride_ = true;
    length_ = length;
    return *this;
}

// Only the first 16 elements are copied; the 17th is the NUL of a 16-character literal.
PackedFontBuilder& PackedFontBuilder::Magic(const char (&magic)[17]) {
    magic_.assign(magic, magic + 16);
    return *this;
}

PackedFontBuilder& PackedFontBuilder::Add(const Record& record) {
    records_.push_back(record);
    return *this;
}

PackedFontBuilder& PackedFontBuilder::Add(std::initializer_list<Record> records) {
    records_.insert(records_.end(), records);
    return *this;
}

PackedFontBuilder& PackedFontBuilder::RawRecordBytes(std::vector<unsigned char> bytes) {
    raw_ = std::move(bytes);
    return *this;
}

// Without the terminator, the chunk bytes follow the records and raw bytes directly.
PackedFontBuilder& PackedFontBuilder::NoTerminator() {
    terminator_ = false;
    return *this;
}

// Each record is written as its code byte followed by eight int16 fields, 1 + 16 = 17 bytes. Build
// is const, so calling it twice gives the same bytes.
std::vector<unsigned char> PackedFontBuilder::Build() const {
    std::vector<unsigned char> out = magic_;
    // Casting to uint16 first writes negative values as two's complement; for example -2 becomes
    // 0xFFFE, written FE FF.
    auto put16 = [&out](std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        out.push_back(static_cast<unsigned char>(u & 0xFF));
        out.push_back(static_cast<unsigned char>(u >> 8));
    };
    // With AtlasLength(-1), length becomes 0xFFFFFFFF and is written FF FF FF FF, whatever the
    // atlas holds.
    const auto length = static_cast<std::uint32_t>(lengthOverride_ ? length_ : static_cast<std::int32_t>(atlas_.size()));
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>((length >> shift) & 0xFF));
    out.insert(out.end(), atlas_.begin(), atlas_.end());
    for (const Record& r : records_) {
        out.push_back(r.code);
        for (std::int16_t v : {r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight})
            put16(v);
    }
    out.insert(out.end(), raw_.begin(), raw_.end());
    if (terminator_) out.push_back(0);
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

namespace {
// Writes the low `bytes` bytes of v, least significant first, and drops the rest: Put(out,
// 0x12345678, 2) writes 78 56.
void Put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

PackedFontBuilder& PackedFontBuilder::Chunk(const char (&tag)[5], const std::vector<unsigned char>& payload) {
    return ChunkWithLength(tag, static_cast<std::uint32_t>(payload.size()), payload);
}

// The declared length is written as given and no padding is added, so a chunk can claim more or
// fewer bytes than its payload really has.
PackedFontBuilder& PackedFontBuilder::ChunkWithLength(const char (&tag)[5], std::uint32_t length,
                                                      const std::vector<unsigned char>& payload) {
    chunks_.insert(chunks_.end(), tag, tag + 4);
    Put(chunks_, length, 4);
    chunks_.insert(chunks_.end(), payload.begin(), payload.end());
    return *this;
}

// The KERN payload is a 4-byte count, then 4 bytes per pair: the two codes, then the amount as
// uint16. For example {'A', 'B', -3} becomes 41 42 FD FF.
PackedFontBuilder& PackedFontBuilder::Kerning(std::initializer_list<KernPair> pairs) {
    std::vector<unsigned char> payload;
    Put(payload, static_cast<std::uint32_t>(pairs.size()), 4);
    for (const KernPair& p : pairs) {
        payload.push_back(p.first);
        payload.push_back(p.second);
        Put(payload, static_cast<std::uint16_t>(p.amount), 2);
    }
    return Chunk("KERN", payload);
}

// The payload is 12 bytes: lineHeight (2), baseline (2), codePage (4), fieldKind (1), a zero byte,
// and fieldRange (2). Only a non-zero emSize64 appends 4 more bytes, so an em size of 0 cannot be
// written.
PackedFontBuilder& PackedFontBuilder::Metrics(std::int16_t lineHeight, std::int16_t baseline, std::uint32_t codePage,
                                              std::uint8_t fieldKind, std::uint16_t fieldRange,
                                              std::uint32_t emSize64) {
    std::vector<unsigned char> payload;
    Put(payload, static_cast<std::uint16_t>(lineHeight), 2);
    Put(payload, static_cast<std::uint16_t>(baseline), 2);
    Put(payload, codePage, 4);
    payload.push_back(fieldKind);
    payload.push_back(0);
    Put(payload, fieldRange, 2);
    if (emSize64 != 0) Put(payload, emSize64, 4);
    return Chunk("METR", payload);
}

// Only the low 8 bits of the code point choose the cell, so U+0141 and U+0041 share the cell at
// srcX 64, srcY 256. Both offsets are fixed at -2.
CodePointRecord CellGlyphAt(char32_t codePoint, std::uint8_t page, std::int16_t advance, std::int16_t lineHeight) {
    const auto cell = static_cast<std::int16_t>(codePoint & 0xFF);
    return CodePointRecord{codePoint, page, -2, -2, advance, lineHeight,
                           static_cast<std::int16_t>(64 * (cell % 16)), static_cast<std::int16_t>(64 * (cell / 16)),
                           64, 64};
}

namespace {
// Writes 16 bytes, in the same field order as the records Build writes.
void PutMetrics(std::vector<unsigned char>& out, const CodePointRecord& r) {
    for (std::int16_t v : {r.offsetX, r.offsetY, r.advance, r.lineHeight, r.srcX, r.srcY, r.srcWidth, r.srcHeight})
        Put(out, static_cast<std::uint16_t>(v), 2);
}
}  // namespace

// The payload is a 4-byte count, then 21 bytes per record: a 4-byte code point, a 1-byte page and
// 16 bytes of metrics. Every call adds its own GLYF chunk.
PackedFontBuilder& PackedFontBuilder::Glyphs(const std::vector<CodePointRecord>& records) {
    std::vector<unsigned char> payload;
    Put(payload, static_cast<std::uint32_t>(records.size()), 4);
    for (const CodePointRecord& r : records) {
        Put(payload, r.codePoint, 4);
        payload.push_back(r.page);
        PutMetrics(payload, r);
    }
    return Chunk("GLYF", payload);
}

// The chunk length covers the 2-byte index plus the PNG bytes, which are copied unchanged.
PackedFontBuilder& PackedFontBuilder::Page(std::uint16_t index, const std::vector<unsigned char>& png) {
    std::vector<unsigned char> payload;
    Put(payload, index, 2);
    payload.insert(payload.end(), png.begin(), png.end());
    return Chunk("PAGE", payload);
}

// The payload is a 4-byte count, then 10 bytes per pair.
PackedFontBuilder& PackedFontBuilder::KerningUtf32(const std::vector<KernPairUtf32>& pairs) {
    std::vector<unsigned char> payload;
    Put(payload, static_cast<std::uint32_t>(pairs.size()), 4);
    for (const KernPairUtf32& p : pairs) {
        Put(payload, p.first, 4);
        Put(payload, p.second, 4);
        Put(payload, static_cast<std::uint16_t>(p.amount), 2);
    }
    return Chunk("KERU", payload);
}

// The payload is 17 bytes: the page, then the metrics. The code point is never written.
PackedFontBuilder& PackedFontBuilder::MissingGlyph(const CodePointRecord& glyph) {
    std::vector<unsigned char> payload{glyph.page};
    PutMetrics(payload, glyph);
    return Chunk("MISS", payload);
}

// The bytes are appended to the chunk area with no tag or length, at the position of this call
// among the chunk calls.
PackedFontBuilder& PackedFontBuilder::Trailing(const std::vector<unsigned char>& bytes) {
    chunks_.insert(chunks_.end(), bytes.begin(), bytes.end());
    return *this;
}

// keep is called for every code from 33 to 255. Each kept code gets a box srcWidth = advance wide
// and 40 high, offsetY 2, in its 64-texel cell. The space is added after all of them with an empty
// source rectangle. The KERN chunk comes before the METR chunk, and METR is 12 bytes because
// emSize64 is left at 0.
std::vector<unsigned char> BoxedFont(std::int16_t advance, bool (*keep)(int code)) {
    PackedFontBuilder builder;
    for (int c = 33; c < 256; ++c) {
        if (!keep(c)) continue;
        const auto code = static_cast<unsigned char>(c);
        builder.Add(Record{code, 0, 2, advance, 44, static_cast<std::int16_t>(c % 16 * 64),
                           static_cast<std::int16_t>(c / 16 * 64), advance, 40});
    }
    builder.Add(Record{' ', 0, 0, 16, 44, 0, 0, 0, 0});
    builder.Kerning({{'A', 'B', -3}});
    builder.Metrics(44, 36, 1252);
    return builder.Build();
}

}  // namespace test_support

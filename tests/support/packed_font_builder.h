// Assembles packed font blocks in memory for tests: magic, atlas length,
// atlas bytes, 17-byte records, terminator, with knobs to break each part.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <spritefont/sprite_font.h>

namespace test_support {

// A valid 2 x 2 RGBA PNG: red, half-transparent green / transparent blue, white.
const std::vector<unsigned char>& TinyPng();
// The tiny PNG with one IDAT byte flipped: a wrong CRC.
std::vector<unsigned char> BrokenPng();

struct Record {
    unsigned char code;
    std::int16_t offsetX, offsetY, advance, lineHeight, srcX, srcY, srcWidth, srcHeight;
};

// A glyph of 64 x 64 texels in the grid cell of its code, as the demo font lays them out.
Record CellGlyph(unsigned char code, std::int16_t offsetX = -2, std::int16_t advance = 20,
                 std::int16_t lineHeight = 44);

struct KernPair {
    unsigned char first, second;
    std::int16_t amount;
};

// A glyph record keyed by code point, on an atlas page (0 is the atlas).
struct CodePointRecord {
    char32_t codePoint;
    std::uint8_t page;
    std::int16_t offsetX, offsetY, advance, lineHeight, srcX, srcY, srcWidth, srcHeight;
};

// A 64 x 64 glyph in grid cell (codePoint mod 256) of a 1024-texel page,
// offsetX -2, offsetY -2, advance 20, line height 44 unless given.
CodePointRecord CellGlyphAt(char32_t codePoint, std::uint8_t page = 0, std::int16_t advance = 20,
                            std::int16_t lineHeight = 44);

struct KernPairUtf32 {
    char32_t first, second;
    std::int16_t amount;
};

class PackedFontBuilder {
public:
    PackedFontBuilder& Atlas(std::vector<unsigned char> bytes);
    PackedFontBuilder& AtlasLength(std::int32_t length);  // overrides the true length
    PackedFontBuilder& Magic(const char (&magic)[17]);
    PackedFontBuilder& Add(const Record& record);
    PackedFontBuilder& Add(std::initializer_list<Record> records);
    PackedFontBuilder& RawRecordBytes(std::vector<unsigned char> bytes);  // appended after the records
    PackedFontBuilder& NoTerminator();
    // Chunks after the terminator, in the order added.
    PackedFontBuilder& Chunk(const char (&tag)[5], const std::vector<unsigned char>& payload);
    PackedFontBuilder& ChunkWithLength(const char (&tag)[5], std::uint32_t length,
                                       const std::vector<unsigned char>& payload);
    PackedFontBuilder& Kerning(std::initializer_list<KernPair> pairs);
    PackedFontBuilder& Metrics(std::int16_t lineHeight, std::int16_t baseline, std::uint32_t codePage,
                               std::uint8_t fieldKind = 0, std::uint16_t fieldRange = 0,
                               std::uint32_t emSize64 = 0);  // non-zero: a 16-byte chunk with the em size
    // Chunks of fonts of code points: one GLYF chunk per call, a further page,
    // kerning pairs of code points, the missing-character glyph (its code point unused).
    PackedFontBuilder& Glyphs(const std::vector<CodePointRecord>& records);
    PackedFontBuilder& Page(std::uint16_t index, const std::vector<unsigned char>& png);
    PackedFontBuilder& KerningUtf32(const std::vector<KernPairUtf32>& pairs);
    PackedFontBuilder& MissingGlyph(const CodePointRecord& glyph);
    PackedFontBuilder& Trailing(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char> Build() const;

private:
    std::vector<unsigned char> magic_ = StandardMagic();
    static std::vector<unsigned char> StandardMagic();
    std::vector<unsigned char> atlas_ = TinyPng();
    bool lengthOverride_ = false;
    std::int32_t length_ = 0;
    std::vector<Record> records_;
    std::vector<unsigned char> raw_;
    bool terminator_ = true;
    std::vector<unsigned char> chunks_;
};

// Every code from 33 to 255 that keep takes, in a box as wide as its
// advance (so a glyph's quad and its caret stops bound the same room), on
// 64-pixel atlas cells; a space of advance 16 without a box; the pair A B
// kerned by -3; line height 44, baseline 36, code page 1252.
std::vector<unsigned char> BoxedFont(std::int16_t advance, bool (*keep)(int code));

}  // namespace test_support

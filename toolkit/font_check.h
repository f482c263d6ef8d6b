// Checking a packed font: its structure, its atlas, its glyph records and
// the chunks after them, each problem reported on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "font_block.h"

namespace inspect {

// Tests compare kinds; the text is for the person reading the report.
enum class Problem : std::int32_t {
    TooShort,              // not even the 20 bytes of magic and atlas length
    BadMagic,              // the first 16 bytes are not "*Sprite3DFont*\r\n"
    BadAtlasLength,        // negative, or reaching past the end of the block
    AtlasLengthMismatch,   // the PNG ends somewhere else than the atlas length says
    AtlasUndecodable,      // the atlas is not a PNG the platform decodes
    AtlasWithoutAlpha,     // it decodes, but has no alpha channel
    NotTerminated,         // the record list runs into the end of the block
    RecordCutShort,        // the block ends inside a record
    NoGlyphs,              // the list is empty: every text draws nothing
    RectangleOutsideAtlas, // a glyph's rectangle is negative or reaches past the atlas
    DuplicateCode,         // two records for one code (the later wins when loading)
    LineHeightNotPositive, // a line height of 0 or less
    ChunkDamaged,          // the chunk list is damaged (FontReport::chunkFault says how); the rest is unread
    KerningWithoutGlyph,   // a kerning pair names a code that has no glyph record
    MetricsLineHeightNotPositive,  // the metrics chunk's line height is 0 or less
    UnknownCodePage,       // the metrics chunk names a code page the engine does not know
    UnknownFieldKind,      // the metrics chunk's distance-field kind is none of 0, 1, 2
    NoInk,                 // every texel of the atlas is transparent: every text draws nothing
    // Fonts of code points: each names the byte where the record or chunk starts.
    CodePointInvalid,      // a record or pair names 0, a surrogate or a value past U+10FFFF (the load skips it)
    DuplicateCodePoint,    // two records for one code point (the first wins when loading)
    PageMissing,           // a glyph with a rectangle lies on a page the font does not have
    PageUndecodable,       // a page chunk's PNG does not decode (its glyphs draw nothing)
    DuplicatePage,         // two page chunks for one index (the second is ignored)
};

// A chunk as it stands in the block.
struct ChunkEntry {
    std::string tag;  // the four tag bytes, unprintable ones as '?'
    std::size_t offset = 0;
    std::uint32_t length = 0;
};

struct Issue {
    Problem kind;
    std::string text;
};

struct FontReport {
    std::vector<Issue> problems;
    std::vector<std::string> notes;  // worth knowing, but no fault
    bool atlasDecoded = false;
    std::int32_t atlasWidth = 0, atlasHeight = 0;
    std::vector<sftools::GlyphMetrics> records;  // as they stand in the block, in order
    // The chunks, read with the engine's own reader: every whole chunk before
    // any damage, and the damage itself (None when the list is sound).
    std::vector<ChunkEntry> chunks;
    std::optional<sprite_font_format::Metrics> metrics;  // the last metrics chunk's, as the engine keeps it
    std::vector<sprite_font_format::KerningPair> kerning;  // of every kerning chunk, in block order
    sprite_font_format::Fault chunkFault = sprite_font_format::Fault::None;
    // Glyphs by code point, kerning pairs of code points and the
    // missing-character glyph, in block order, repeats included.
    std::vector<sprite_font_format::UnicodeRecord> glyphs;
    std::vector<sprite_font_format::UnicodeKerningPair> unicodeKerning;
    std::optional<sprite_font_format::UnicodeRecord> missing;
    // The pages: the atlas (index 0, when it decoded) and each page chunk
    // that the engine keeps (the first for an index), in index order.
    struct PageEntry {
        std::uint32_t index = 0;
        std::size_t offset = 0;  // of the PNG in the block
        std::size_t length = 0;
        bool decoded = false;
        std::int32_t width = 0, height = 0;
    };
    std::vector<PageEntry> pages;
    // Fonts to shape: the face's glyph count (0: no glyph-index chunk), the
    // characters' glyph indices, the glyphs by index alone, and the layout
    // tables' tags and sizes.
    std::uint32_t faceGlyphs = 0;
    std::vector<sprite_font_format::GlyphLink> glyphLinks;
    std::vector<sprite_font_format::GlyphIndexRecord> indexGlyphs;
    std::vector<std::pair<std::string, std::uint32_t>> layoutTables;
    // Distinct valid code points with a record: what UTF-8 text finds.
    std::size_t codePointCount = 0;

    bool Has(Problem kind) const {
        for (const Issue& issue : problems)
            if (issue.kind == kind) return true;
        return false;
    }
};

FontReport CheckFont(std::span<const std::uint8_t> block);

// The glyph table, one record per line, characters named in codePage.
std::string GlyphTable(const FontReport& report, std::int32_t codePage);

// The glyphs by code point, one per line in block order, with their pages;
// the missing-character glyph last. Empty for a font without them.
std::string CodePointTable(const FontReport& report);

// One line per whole chunk: its tag, where it starts and its payload length.
std::string ChunkList(const FontReport& report);

// One line on the metrics chunk, or on its absence.
std::string MetricsLine(const FontReport& report);

// The kerning pairs, one per line, characters named in codePage.
std::string KerningTable(const FontReport& report, std::int32_t codePage);

// Every glyph (by code point, or the byte records through the code page
// when the font has none by code point), every kerning pair, the metrics,
// the pages and the problems, as one JSON object. A font to shape also has
// each character's glyph index, its glyphs by glyph index and its layout tables.
std::string FontJson(const FontReport& report, std::int32_t codePage);

// The code page the font names in its metrics chunk when the engine knows
// it, else fallback.
std::int32_t FontCodePage(const FontReport& report, std::int32_t fallback);

}  // namespace inspect

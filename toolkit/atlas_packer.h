// Laying glyph images out in one RGBA atlas and writing the packed font.
#pragma once

#include <cstdint>
#include <vector>

#include "font_block.h"
#include "make_status.h"
#include "png_io.h"

namespace font_maker {

// One glyph before it has a place: straight-alpha RGBA pixels and the
// metrics that do not depend on the place.
struct GlyphImage {
    std::uint8_t code = 0;  // 1..255; 0 in a paged font for a character with no byte
    std::uint32_t codePoint = 0;  // the character, for fonts by code point (BuildPagedFont); 0 for a glyph by index alone
    std::uint32_t glyphIndex = 0; // its index in the face, where it came from one
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top first
    std::int32_t offsetX = 0, offsetY = 0, advance = 0, lineHeight = 0;
    // The glyph for characters the font lacks (code and codePoint 0): at
    // most one, packed with the others and written as the font's
    // missing-character glyph rather than as a record.
    bool missing = false;
};

enum class Packing {
    Grid,   // equal cells, code c in column c mod 16 of row c div 16
    Tight,  // shelves of glyphs sorted by height
    // Code c in column c mod 16 of row c div 16 of a whole 16 x 16 grid of
    // cells the size of the images, which must all be that one size; no
    // gap, the images bring their own margins, and every glyph keeps its
    // cell as its rectangle, blank or not (the demonstration font's layout).
    Cells,
};

// The engine's platform decodes atlases up to this many pixels a side.
inline constexpr std::int32_t kMaxAtlasSide = 8192;

// Places the glyphs (any order; codes must differ), encodes the atlas as an
// 8-bit RGBA PNG and writes the block with its records in ascending code
// order. Glyphs of no pixels get the empty rectangle at (0, 0). The atlas
// is encoded with compression (a search on both cores where there are two).
// A font whose glyphs have no texel with any alpha draws nothing and is
// refused (NoInk). chunks go after the terminator (none: the block is the
// old format exactly); kerning pairs of 0 or naming a code without a glyph
// are left out. A glyph marked missing (code 0) is packed like the others
// (in the grid, in cell 0) and becomes the missing-character glyph.
MakeStatus BuildPackedFont(std::vector<GlyphImage> glyphs, Packing packing,
                           std::vector<std::uint8_t>* block,
                           const sftools::Compression& compression = sftools::Compression::Max(),
                           const sftools::FontChunks& chunks = {});

// A font ready to be written: the atlas (page 0) as PNG bytes, the byte
// records in ascending code order and the chunks (further pages among them).
struct PackedParts {
    std::vector<std::uint8_t> atlas;
    std::vector<sftools::GlyphMetrics> records;
    sftools::FontChunks chunks;
};

// The page size spritefont_make packs faces' characters onto by default.
inline constexpr std::int32_t kDefaultPageSize = 2048;

// Glyphs by character (codePoint set, distinct; code set for the ones the
// code page has) onto as many pages as they need, each at most pageSize a
// side and all of one size: one page as small as it can be when everything
// fits, else pages of pageSize x pageSize. The glyphs with a byte go on
// page 0 first, since byte records have no page. Writes byte records,
// records by code point with their pages, the pages and the chunks given
// (kerning pairs naming an absent glyph, or of 0, left out). A glyph
// marked missing (code point 0) goes on a page like the others and becomes
// the missing-character glyph. With chunks.faceGlyphs set, other glyphs
// with no code point are stored by their glyph index alone (distinct, not
// 0: glyph 0 is the face's .notdef, which only the missing glyph can be),
// and every character's glyph index goes with it, for shaping. Pages are
// encoded with compression, two at a time where there are two cores (a
// search for the smallest, page by page with each page's candidates on
// both); the bytes do not depend on it. progress hears of each page encoded.
MakeStatus BuildPagedFont(std::vector<GlyphImage> glyphs, std::int32_t pageSize, std::vector<std::uint8_t>* block,
                          const sftools::Compression& compression, const sftools::FontChunks& chunks,
                          const Progress& progress = {});

// Shelves of width x height boxes within a given width, tallest first, one
// transparent texel around each: the top-left corner of each box (in the
// order given) and the height used.
std::int64_t ShelfPack(const std::vector<std::pair<std::int32_t, std::int32_t>>& sizes, std::int64_t width,
                       std::vector<std::pair<std::int32_t, std::int32_t>>* places);

// Transparent texels take the alpha-weighted colour of their neighbours, so
// that filtering at a glyph's edge does not pull in black.
void BleedColour(std::vector<std::uint8_t>* atlas, std::int32_t width, std::int32_t height);

}  // namespace font_maker

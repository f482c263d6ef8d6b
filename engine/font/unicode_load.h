// Building a font's code-point side at load, and freeing it.
#pragma once

#include <vector>

#include "font_extras.h"
#include "packed_format.h"

namespace sprite_font_detail {

// The chunks of a block that the code-point side is made from, in block
// order; they point into the block, which lives for the load.
struct UnicodeChunks {
    std::vector<std::pair<sprite_font_format::Chunk, std::uint32_t>> glyphs;   // with their record counts
    std::vector<std::pair<sprite_font_format::Chunk, std::uint32_t>> kerning;  // with their pair counts
    std::vector<sprite_font_format::Page> pages;
    bool hasMissing = false;
    sprite_font_format::UnicodeRecord missing{};
    bool hasIndices = false;  // the walk lets through one glyph-index chunk at most
    sprite_font_format::GlyphIndexTable indices{};
    bool hasLayout = false;   // and one layout-tables chunk
    sprite_font_format::LayoutTables layout{};
};

// Makes the pages' sprites, the lookup table and the kerning table. Out of
// memory leaves the font without its code-point side (false).
bool BuildUnicode(FontRecord& record, const UnicodeChunks& chunks, SpritePlatform* platform) noexcept;

// Every page's 3D sprite other than the atlas's, for state the font's
// sprites share (tint, field).
template <typename Call>
void ForEachOtherPage(const FontExtras& extras, Call&& call) noexcept {
    if (extras.unicode == nullptr) return;
    for (std::uint32_t i = 1; i < extras.unicode->pageCount; ++i)
        if (extras.unicode->pages[i].sprite3D != 0) call(extras.unicode->pages[i].sprite3D);
}

// Frees the tables (not the platform's sprites).
void FreeUnicode(UnicodeData* data) noexcept;

}  // namespace sprite_font_detail

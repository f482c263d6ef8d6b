// What a shaper needs of a face to shape from a baked font: every glyph the
// characters can shape to, and the face's layout tables cut down to them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "font_block.h"
#include "make_status.h"

namespace font_maker {

struct FaceShaping {
    std::uint32_t faceGlyphs = 0;        // the cut-down face's glyph count (its maxp's)
    std::vector<std::uint32_t> glyphs;   // every glyph index the characters shape to, ascending, never 0
    std::vector<sftools::FontChunks::LayoutTableBytes> tables;  // ascending tags
    std::size_t tableBytesBefore = 0;    // the same tables in the whole face
    std::size_t tableBytesAfter = 0;     // ... and cut down
    bool cutDown = false;                // false: the face's own tables, whole (see ShapeClosure)
};

// The tables kept, those of cmap, GSUB, GPOS, GDEF, hmtx, hhea, head, maxp
// and OS/2 that the face has.
inline constexpr char kLayoutTableTags[][5] = {"GDEF", "GPOS", "GSUB", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp"};

// Subsets the face to the characters keeping glyph indices and every layout
// feature and script, so that the glyph set is the shaping closure of the
// characters (positional forms, ligatures, conjuncts, marks). A face whose
// cut-down tables HarfBuzz cannot write back keeps its own tables whole
// (cutDown false), with the same glyphs. Fails without HarfBuzz's subsetter
// or for a face it cannot plan a subset of. faceIndex picks the face of a
// collection (.ttc, .otc).
MakeStatus ShapeClosure(std::span<const std::uint8_t> faceFile, std::span<const std::uint32_t> characters,
                        FaceShaping* shaping, std::int32_t faceIndex = 0);

bool ShapingAvailable();

}  // namespace font_maker

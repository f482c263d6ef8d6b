// Shaped text: the glyphs a shaper (sprite_font_shaper.h) gave for the runs
// of a text that need one, in text order and in pixels at size 1, which the
// walk hands out in place of those characters' own glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sprite_font.h"
#include "sprite_font_shaper.h"

namespace sprite_font_detail {

struct TextWalk;
struct GlyphRef;

struct ShapedEntry {
    const SpriteFont* font;  // the font of the chain that shapes its run
    std::uint32_t cluster;   // byte offset of its cluster's first character
    std::uint32_t glyph;     // index in that font's face
    std::int32_t advance, offsetX, offsetY;  // atlas pixels; offsetY down
};

struct ShapedText {
    // Names what it holds: no two shapings, even of one object, share an id.
    std::uint64_t id = 0;
    // The immediate line laid out from it last (kept_text.cpp), found
    // without a search; the line clears it when it goes.
    mutable void* laid = nullptr;
    std::size_t textBytes = 0;  // of the text shaped
    bool rightToLeft = false;   // it holds right-to-left characters (NeedsBidi)
    bool refused = false;       // the shaper gave no glyphs, or unsound ones, for a run: it walks unshaped
    std::vector<ShapedEntry> glyphs;  // clusters never decrease
    struct Span {
        std::uint32_t begin, end;     // bytes a shaper took
        std::uint32_t first, last;    // its glyphs
    };
    std::vector<Span> spans;          // ascending

    // What the walk finds at a character's byte offset: 0 none (it walks as
    // usual), 1 the start of a shaped cluster (glyphs [*first, *last)), 2 a
    // character inside one (no glyph of its own).
    // next: the glyph after the cluster the caller's walk found last (a
    // shaping is shared by layouts of several threads, each its own walk).
    int At(std::uint32_t offset, std::size_t* first, std::size_t* last, std::size_t* next) const noexcept;
};

// The shaped runs of UTF-8 text in a font (with its fallbacks), or null
// when there is no shaper, nothing in the text needs one or no run could be
// shaped. markup: tags end runs and are not shaped.
std::shared_ptr<const ShapedText> ShapeText(const SpriteFont& font, const unsigned char* text, bool markup,
                                            TextDirection direction) noexcept;

// Whether a shaper is set: texts then shape (checked before the scan).
bool ShaperSet() noexcept;
// Changes when the shaper does: kept layouts made with another lay out again.
std::uint64_t ShaperEpoch() noexcept;

// A shaped glyph as the walk hands it out: the glyph of its index in its
// font (moved onto the walked font's baseline for a fallback's, and drawn
// at the walked font's size where its line height differs), its advance
// and offsets the shaper's. False when the font lacks that glyph
// (nor has a missing-character glyph).
bool ShapedGlyphRef(const TextWalk& walk, const ShapedEntry& entry, GlyphRef* ref, GlyphSlot* scratch) noexcept;

}  // namespace sprite_font_detail

// What a font carries beyond the public SpriteFont record: the chunks of its
// packed block and its tint. Kept beside the record, not in it, so that
// SpriteFont's layout stays what callers were promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "last_error.h"
#include "packed_format.h"
#include "sprite_font.h"
#include "sprite_font_glyph_source.h"

namespace sprite_font_detail {

// A glyph's texture coordinates, worked out once at load from its atlas
// rectangle and the texture's size, so drawing never divides for them.
// The rectangle they were made from is kept: a caller who changes a glyph
// record through GetSpriteFont still gets that record drawn. The public
// glyph source's types are the engine's own records.
using GlyphUv = ::GlyphTexels;
// The coordinates of a glyph that shows nothing (a tab).
inline constexpr GlyphUv kNoUv{0.0f, 0.0f, 0.0f, 0.0f, false, false, 0, 0, 0, 0};

// One atlas page of a font: its 3D sprite and texture size (0 when the
// platform could not tell it).
using PageRef = ::GlyphPage;

// A glyph keyed by code point, with its texture coordinates on its page
// (page null: the page does not exist, or did not decode on the screen of
// the load; the glyph measures, draws nothing).
using UnicodeGlyph = ::SourceGlyph;

// The code-point side of a font: glyph records found in two reads (a
// block number per 256 code points, then the glyph's number in its block),
// its pages and kerning pairs. Owned by the font's record.
struct UnicodeData {
    static constexpr std::size_t kTopEntries = 0x110000 >> 8;
    std::uint16_t top[kTopEntries];   // block number; block 0 holds no glyph
    std::uint32_t* blocks = nullptr;  // blockCount x 256 glyph numbers; 0: none
    std::uint32_t blockCount = 0;
    UnicodeGlyph* glyphs = nullptr;   // glyphs[0] is unused
    std::uint32_t glyphCount = 0;     // with glyphs[0]
    PageRef* pages = nullptr;         // pageCount pages; pages[0] is the atlas
    std::uint32_t pageCount = 0;
    std::uint32_t pageCapacity = 0;   // a glyph source's font: the pages its table holds
    // Kerning of code points: open addressing on (first << 21 | second) + 1; 0 is empty.
    std::uint64_t* kerningKeys = nullptr;
    std::int16_t* kerningAmounts = nullptr;
    std::uint32_t kerningMask = 0;    // table size - 1
    std::uint32_t kerningPairs = 0;
    // Glyphs by glyph index, code-point glyphs and index-only glyphs alike:
    // indexKeys ascending, indexGlyphs the glyph number of each.
    std::uint32_t* indexKeys = nullptr;
    std::uint32_t* indexGlyphs = nullptr;
    std::uint32_t indexCount = 0;
    std::uint32_t faceGlyphCount = 0;  // the face's glyph count; 0 without glyph indices
    // The face's layout tables, for a shaper to make a face of: one copy of
    // the chunk's bytes, which the tables point into.
    std::uint8_t* layoutBytes = nullptr;
    sprite_font_format::LayoutTable* layoutTables = nullptr;  // ascending by tag
    std::uint32_t layoutTableCount = 0;

    const UnicodeGlyph* Find(char32_t c) const noexcept {
        if (c >= 0x110000) return nullptr;
        const std::uint32_t number = blocks[std::size_t{top[c >> 8]} << 8 | (c & 0xFF)];
        return number == 0 ? nullptr : &glyphs[number];
    }
    std::int32_t Kerning(char32_t first, char32_t second) const noexcept;
    const UnicodeGlyph* FindIndex(std::uint32_t glyphIndex) const noexcept;
    // The layout table of a tag ('GSUB' as 0x47535542), or null.
    const sprite_font_format::LayoutTable* FindLayoutTable(std::uint32_t tag) const noexcept;
};

inline constexpr std::size_t kMaxFallbacks = 16;

// Glyphs made at run time (sprite_font_glyph_source.h): asked only where
// a font has no glyph of its own. Owned by the font's record and deleted
// with it.
using GlyphSource = ::SpriteFontGlyphSource;

struct FontExtras {
    bool hasMetrics;
    sprite_font_format::Metrics metrics;  // as the metrics chunk gave them
    std::int32_t largestLineHeight;       // of the glyph records
    std::uint32_t kerningPairs;
    std::int16_t* kerning;                // 256 x 256 amounts by (first << 8 | second); null when none
    std::uint32_t color;                  // 0xBBGGRR tint, white by default
    // The reference box of turned text: the largest glyph box (srcWidth and
    // srcHeight each at their largest), so a font whose glyphs share one box
    // has exactly that box. Turned glyphs sit as this box would.
    std::int32_t referenceWidth;
    std::int32_t referenceHeight;
    SpriteFontFieldEffects effects;       // outline and shadow of a field font
    // The 3D sprite's texture size when the load could ask it (else 0) and
    // every slot's texture coordinates on it.
    std::int32_t textureWidth;
    std::int32_t textureHeight;
    GlyphUv uv[256];
    PageRef atlas;                 // the atlas as a page, for byte glyphs
    UnicodeData* unicode;          // null: the font has no glyphs by code point
    bool hasMissingGlyph;          // the maker's glyph for characters no font has
    UnicodeGlyph missingGlyph;
    bool missingSet;               // SetSpriteFontMissingGlyph was called
    char32_t missing;              // what it set
    bool kerningOff;               // SetSpriteFontKerning(false)
    std::uint32_t fallbackCount;
    SpriteFont* fallbacks[kMaxFallbacks];
    GlyphSource* source;           // null: every glyph was baked at load
    // A font a source made at another size (AtSize): the loaded font it
    // stands for, whose handle quads and shapers are given. Null for a loaded font.
    const SpriteFont* standsFor;
    std::uint64_t followed;        // such a font's: the loaded font's generation it last took (Follow)
    // What layouts of this font depend on beyond the call: set anew (larger
    // than any other font's) when the font is loaded and whenever its
    // fallbacks, missing glyph or kerning change (FontGeneration).
    std::uint64_t generation;
};

// Whether the font holds Arabic presentation forms (lam, beh and alef in
// some of theirs): then its Arabic letters join without a shaper.
inline bool HasArabicForms(const FontExtras& extras) noexcept {
    const UnicodeData* u = extras.unicode;
    return u != nullptr && u->glyphCount != 0 &&
           (u->Find(0xFEDF) != nullptr || u->Find(0xFE91) != nullptr || u->Find(0xFE8E) != nullptr);
}

// Whether UTF-8 text finds the font's glyphs by code point (else through its code page).
inline bool ByCodePoint(const FontExtras& extras) noexcept {
    return extras.unicode != nullptr && extras.unicode->glyphCount != 0;
}

// The registry's unit: the public record first, so a handle (its address)
// leads to the extras without a search.
struct FontRecord {
    SpriteFont font;
    FontExtras extras;
};
static_assert(std::is_standard_layout_v<FontRecord> && offsetof(FontRecord, font) == 0);

inline const FontExtras& ExtrasOf(const SpriteFont& font) noexcept {
    return reinterpret_cast<const FontRecord*>(&font)->extras;
}
inline FontExtras& ExtrasOf(SpriteFont& font) noexcept { return reinterpret_cast<FontRecord*>(&font)->extras; }

// The handle of a loaded font, or of the one a font of another size stands for.
inline FontId HandleOf(const SpriteFont& font) noexcept {
    const SpriteFont* loaded = ExtrasOf(font).standsFor;
    return reinterpret_cast<FontId>(loaded != nullptr ? loaded : &font);
}

// The face's index of a glyph found by code point, by index or as the
// missing-character glyph (its texture coordinates are its record's);
// 0 for byte slots and tabs.
inline std::uint32_t GlyphIndexOfUv(const SpriteFont& font, const GlyphUv* uv) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    if (uv == &extras.missingGlyph.uv) return extras.missingGlyph.glyphIndex;
    if (extras.source != nullptr) {
        // Byte slots and tabs are no records of the source.
        const auto at = reinterpret_cast<std::uintptr_t>(uv);
        const auto slots = reinterpret_cast<std::uintptr_t>(extras.uv);
        if ((at >= slots && at < slots + sizeof extras.uv) || uv == &kNoUv) return 0;
        return extras.source->GlyphIndexOf(uv);
    }
    if (extras.unicode == nullptr || extras.unicode->glyphs == nullptr) return 0;
    // Addresses compared as numbers: the glyph records are one array.
    const auto at = reinterpret_cast<std::uintptr_t>(uv);
    const auto first = reinterpret_cast<std::uintptr_t>(extras.unicode->glyphs);
    const auto last = reinterpret_cast<std::uintptr_t>(extras.unicode->glyphs + extras.unicode->glyphCount);
    if (at < first || at >= last) return 0;
    return extras.unicode->glyphs[(at - first) / sizeof(UnicodeGlyph)].glyphIndex;
}

// Whether the font's glyphs are in their own colours (emoji): the metrics
// chunk's kind says so, with no range (with one, the chunk is damage).
inline bool ColourGlyphsOf(const FontExtras& extras) noexcept {
    return extras.hasMetrics && extras.metrics.fieldKind == sprite_font_format::FieldColour &&
           extras.metrics.fieldRange == 0;
}

// The field kind the font is drawn with: the chunk's, unless the chunk
// names an unknown kind or a range of 0, which would draw nothing sensible.
inline std::int32_t FieldKindOf(const FontExtras& extras) noexcept {
    if (!extras.hasMetrics || extras.metrics.fieldRange == 0) return 0;
    const std::int32_t kind = extras.metrics.fieldKind;
    return kind == sprite_font_format::FieldSdf || kind == sprite_font_format::FieldMsdf ? kind : 0;
}

inline std::int32_t KerningOf(const FontExtras& extras, unsigned char first, unsigned char second) noexcept {
    return extras.kerning == nullptr ? 0 : extras.kerning[first << 8 | second];
}

// The line advance at size 1.0: the maker's line height when it gave one,
// else the tallest glyph record's.
inline std::int32_t LineHeightOf(const FontExtras& extras) noexcept {
    if (extras.hasMetrics && extras.metrics.lineHeight > 0) return extras.metrics.lineHeight;
    return extras.largestLineHeight;
}

// The underline's and strikethrough's centres below the baseline and their
// thickness, pixels at size 1.0 (SpriteFontMetrics says where they come from).
struct Decoration {
    float underlinePosition, underlineThickness, strikePosition, strikeThickness;
};
Decoration DecorationOf(const FontExtras& extras) noexcept;  // registry.cpp

// Pixels per em at size 1.0, in 1/64 pixel: the metrics chunk's; 0 when
// the font does not say.
inline std::uint32_t EmSizeOf(const FontExtras& extras) noexcept {
    return extras.hasMetrics ? extras.metrics.emSize : 0;
}

// The code page the font's codes are in: its metrics chunk's when the engine
// knows that code page, else Windows-1252 (the demonstration's).
inline std::int32_t CodePageOf(const FontExtras& extras) noexcept {
    if (extras.hasMetrics) {
        const auto codePage = static_cast<std::int32_t>(extras.metrics.codePage);
        if (codePage > 0 && ConvertCodePageToUnicode(codePage, 'A') == 'A') return codePage;
    }
    return CodePageWindows1252;
}

// A font's layouts are made again when what they were made from changed:
// the font's own generation and its fallbacks'. Every change takes a value
// larger than any before, so the largest over the font and its fallbacks
// changes whenever any of them (or the list) does. Loading a font changes
// no other font's.
void RenewFontGeneration(FontExtras& extras) noexcept;

// The font a call at another size lays out with (SpriteFontGlyphSource::
// AtSize): it takes what its loaded font's calls set since (fallbacks,
// missing glyph, kerning, tint, effects, styles, its sprite).
const SpriteFont* Follow(const SpriteFont& sized) noexcept;
// Frees every cache entry made from a font whose generation changed since:
// an unload renews the font's first, so that all of its go at once.
void DropStaleEntries() noexcept;
inline std::uint64_t FontGeneration(const SpriteFont& font) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    std::uint64_t g = extras.generation;
    for (std::uint32_t i = 0; i < extras.fallbackCount; ++i)
        if (extras.fallbacks[i] != nullptr && ExtrasOf(*extras.fallbacks[i]).generation > g)
            g = ExtrasOf(*extras.fallbacks[i]).generation;
    return g;
}

}  // namespace sprite_font_detail

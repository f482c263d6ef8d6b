// sprite_font_shaper.h - the seam for shapers (for implementers).
//
// Without a shaper every character is one glyph, found by its code point,
// with the font's kerning pairs between glyphs (Arabic letters take the
// font's presentation forms where it has them). A shaper turns runs of
// characters into glyphs of the face a font was baked from: positional
// forms, ligatures, conjuncts, marks placed on their base. The optional
// SpriteFont::shaping library is one (sprite_font_shaping.h).
//
// The engine hands a shaper only UTF-8 text that holds characters needing
// one (letters and marks of scripts that join, stack or reorder: Arabic,
// Devanagari and the other Indic scripts, Hebrew points, Thai marks), and
// only runs of a font whose layout tables the shaper takes; a font shaped
// with features of its own (kShapingFeaturesTag) has all its runs shaped,
// and one whose tables change Latin, Greek or Cyrillic (kerning,
// ligatures: ShapesScript) its runs of that script. Runs are cut
// where the bidirectional level, the script or the font changes (the font
// of a fallback chain that has all of a grapheme cluster's characters), and
// at markup tags. Other text draws exactly as without a shaper.
//
// Immediate calls keep what they shaped in a cache of kShapingCacheBytes
// (each cache's bound can be set at start-up: SpriteFontConfig)
// (by font, direction and bytes; the texts used longest ago go first, a
// text found since it was last passed over getting a second chance),
// so a text drawn every frame is shaped once; kept texts shape when they
// are laid out. A text whose shaping would take more than a quarter of the
// cache is shaped on every call instead. Immediate calls of a shaped line
// also keep its laid-out glyphs, one layout per style that changes them
// (size, kerning, tabs, markup, code page, direction), in a second cache of
// kShapingCacheBytes, evicted alike: a label drawn every frame then costs
// about what a kept text costs. Lines with right-to-left characters are kept
// there too, shaped or not (by their bytes), so their bidirectional order is
// not worked out again on every call. A font's cached shapings
// and layouts, and the kept texts laid out in it, stay valid until that
// font (or one of its fallbacks) changes: loading another font changes
// none of them.
//
// A text not found in the cache is shaped word by word where its font
// allows it (SpriteFontShaper::ShapesByWord: no lookup involves the space),
// as browsers do: each run is cut after its spaces, and each piece, a word
// with the spaces after it, is shaped on its own and kept in a cache of
// words of kShapingWordCacheBytes (by font and its generation, script,
// direction and bytes; evicted as the cache of texts is), so a new text of
// words already seen costs no shaping. Its glyphs are those of the run
// shaped whole. A piece longer than a quarter of that cache is shaped on
// every call. ReleaseSpriteFontScratch (sprite_font_text.h) empties all
// three caches.
//
// Threads: SetSpriteFontShaper on the drawing thread, as every change. The
// engine calls a shaper from whichever thread lays out (kept texts are laid
// out on any thread), one call at a time: it holds a lock around the shaper
// and the caches above, so a shaper needs no lock of its own for what only
// the engine calls; a shaper's unload hook runs on the drawing thread while
// no layout runs. GetSpriteFontLayoutTable and GetSpriteFontGeneration may be
// called from within the shaper's calls; GetSpriteFontShapingStats on the
// drawing thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_fonts.h"

// One glyph as a shaper places it, in the face's units.
struct ShapedGlyph {
    std::uint32_t glyph;    // index in the font's face
    std::uint32_t cluster;  // byte offset in the text of the first character it shows
    std::int32_t advance;   // along the writing
    std::int32_t offsetX;   // from where the pen stands
    std::int32_t offsetY;   // up
};

// One run to shape: text[begin, end) of the whole text (the rest is context).
struct ShapingRun {
    FontId font;
    const char* text;
    std::size_t length;       // bytes of the whole text
    std::uint32_t begin, end;
    std::uint32_t script;     // ISO 15924 tag packed big-endian ('Arab' is 0x41726162)
    bool rightToLeft;
};

class SpriteFontShaper {
public:
    // Whether runs of this font can be shaped (it has the tables needed).
    virtual bool Shapes(FontId font) noexcept = 0;
    // Writes the run's glyphs to out (at most capacity) in text order
    // (clusters never decrease; a right-to-left run's glyphs reversed from
    // the order they show in) and returns how many there are, also when
    // that is more than capacity (nothing past capacity is written; capacity
    // 0 or a null out only counts). 0 for a run it cannot shape, which then
    // draws as without a shaper. The engine calls it once per run, with room
    // for twice the run's characters and 16 more; only a count past that
    // makes it call again, with room for all of them.
    virtual std::size_t Shape(const ShapingRun& run, ShapedGlyph* out, std::size_t capacity) noexcept = 0;
    // Whether runs of this font may be shaped piece by piece between spaces
    // (U+0020): no lookup of its GSUB or GPOS involves the space glyph, so
    // nothing joins, substitutes or kerns across a space. The engine then
    // hands it each piece alone (its own bytes, no context) and caches it.
    // Asked once per font and generation; false shapes whole runs.
    virtual bool ShapesByWord(FontId) noexcept { return false; }
    // Whether the font's tables change runs of a script that needs no
    // shaper (Latin, Greek or Cyrillic, ISO 15924 as in ShapingRun) with the
    // features shaping turns on by default: kerning, ligatures, contextual
    // forms, marks. The engine then hands it that script's runs; else they
    // draw with the font's own kerning pairs, as without a shaper. Asked
    // once per font, generation and script; false keeps them off it.
    virtual bool ShapesScript(FontId, std::uint32_t /*script*/) noexcept { return false; }
    // How many faces it keeps made, at most SpriteFontConfig::shaperFaces
    // (GetSpriteFontConfig); GetSpriteFontMemoryStats reports it.
    virtual std::size_t KeptFaces() noexcept { return 0; }

protected:
    ~SpriteFontShaper() = default;
};

// The shaper every later layout uses; null (the start) for none. Kept
// texts lay out again with the new one.
void SetSpriteFontShaper(SpriteFontShaper* shaper) noexcept;
SpriteFontShaper* GetSpriteFontShaper() noexcept;

// The bytes of one of the layout tables a font was baked with ('GSUB' is
// 0x47535542), valid while the font stays loaded; null (size 0) when the
// font has no such table or no font has the id.
const void* GetSpriteFontLayoutTable(FontId font, std::uint32_t tag, std::size_t* size) noexcept;

// Two tables no face has, which a font's layout tables may hold beside the
// face's: the OpenType features the font is shaped with and the coordinates
// of its variable face's axes, each as text (not terminated) in HarfBuzz's
// syntax, items separated by commas: "liga=0,smcp", "wght=700,wdth=90".
// Face fonts made with features or axes (sprite_font_face.h) and fonts baked
// with them (spritefont_make --features, --variations) carry them; a shaper
// reads them with GetSpriteFontLayoutTable and skips items it cannot parse.
inline constexpr std::uint32_t kShapingFeaturesTag = 0x53666674;    // 'Sfft'
inline constexpr std::uint32_t kShapingVariationsTag = 0x53667672;  // 'Sfvr'

// A number that changes whenever what layouts of the font depend on
// changes: the font at that id (loaded, unloaded, loaded again), its
// fallbacks, missing glyph or kerning, or a fallback's. 0 for no font. A
// shaper may keep what it made from a font's tables while it stays the same.
std::uint64_t GetSpriteFontGeneration(FontId font) noexcept;

// The default bound of the immediate calls' cache of shaped texts, in bytes
// (the texts, their glyphs and what holds them), and of their shaped lines'
// laid-out glyphs (SpriteFontConfig).
inline constexpr std::size_t kShapingCacheBytes = std::size_t{4} << 20;
// The default bound of the immediate calls' cache of shaped words (their bytes,
// their glyphs and what holds them).
inline constexpr std::size_t kShapingWordCacheBytes = std::size_t{1} << 20;

// Immediate calls' shaped texts: found in the cache, shaped anew, the runs
// (and pieces) handed to the shaper, and what the cache holds now; the
// words found in the cache of words, shaped anew, and what it holds.
struct SpriteFontShapingStats {
    std::uint64_t hits, misses, runs;
    std::uint64_t cachedTexts, cachedBytes;
    std::uint64_t wordHits, wordMisses;
    std::uint64_t cachedWords, cachedWordBytes;
};
SpriteFontShapingStats GetSpriteFontShapingStats() noexcept;

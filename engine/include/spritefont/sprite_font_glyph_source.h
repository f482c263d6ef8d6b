// sprite_font_glyph_source.h - glyphs made while the game runs: what a
// source of glyphs (a face rasterised on demand, a game's icon atlas)
// gives the engine, and what the engine promises it. For implementers; a
// game that only draws never needs this header.
//
// A source's font is a font of code points like any other: it has an id,
// styles, a tint, fallbacks, and may be another font's fallback. The
// engine asks the source only for what the font's own records lack, so a
// baked font never reaches one. SpriteFont::face is such a source; so is
// the platform's icon set (LoadSpriteIconSet).
//
// The contract
//   Find    the glyph of a code point, with its metrics, or null. Measuring
//           needs no texels: a record's page may be a placeholder (no
//           sprite, texels not inside) until Place puts it on a page.
//           Records stay where they are until the font is unloaded:
//           layouts and kept texts hold their addresses.
//   Place   drawing (and the quads queries) asks where the texels of a
//           record whose texels are not inside its page are, giving the
//           record's uv as the key. Shown: they are on a page (uv and page
//           set). Needed: they are not, and mayChange was false; the engine
//           closes its room on the platform and asks again with mayChange,
//           when the source may rasterise, evict and upload
//           (SpritePlatform::UpdateSprite3DTexture). Never: it draws nothing.
//   Frame   a frame was shown (SpriteFontFrameDone): what was drawn before
//           may be evicted from now on.
//   The rest are optional: glyphs by a shaper's glyph index, pair kerning,
//   glyphs by name for the markup's icon tag ([icon=name],
//   sprite_font_game.h), and the font at another size (AtSize: a face
//   drawn at 40 px is rasterised at 40 px).
//
// Pages: the source makes each page's sprite and 3D sprite on the installed
// platform, tells it the font's tint (GetSpriteFontMetrics) and field kind,
// and hands it to the engine with AddSpriteFontPage, which keeps it (at an
// address that never changes), tells it of later changes to the tint and
// field effects and deletes it with the font. The first page is the font's
// own sprite (SpriteFont::sprite, sprite3D).
//
// Ownership: LoadSpriteFontSource takes the source; the engine deletes it
// when the font is unloaded or the engine shuts down (and at once when the
// load fails).
//
// Threads: Find, FindIndex, GlyphIndexOf, FindNamed, Kerning and AtSize are
// asked by every layout, and kept texts are laid out on any thread
// (sprite_font.h): a source answers them on several threads at once, beside
// the drawing thread's Place and Frame, so it guards its state itself (a
// face takes a lock per face file). Records, once given, are read without
// a lock: their metrics never change, and their uv and page are read only
// by the drawing thread. MakeSpriteFontSize may be called from AtSize on
// any thread; AddSpriteFontPage and FreeSpriteFontSize on the drawing
// thread (from Place, a load, an unload). LoadSpriteFontSource is a change:
// it waits for the layouts under way, so it must not be called while
// holding a lock a layout may wait for (a face's).
//
// What the engine guarantees: it never asks Place for a record Find or
// FindIndex did not give, nor after the font was unloaded; a glyph the
// source cannot place (Never) draws nothing and moves the pen as measured.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sprite_font_fonts.h"

// One page of glyphs: its sprite and 3D sprite on the platform, and its
// texture size in texels.
struct GlyphPage {
    SpriteHandle sprite;
    SpriteHandle sprite3D;
    std::int32_t textureWidth;
    std::int32_t textureHeight;
};

// Where a glyph's texels are: texture coordinates on its page, worked out
// once (GlyphTexelsOf), and the texel rectangle they came from.
struct GlyphTexels {
    float left, top, right, bottom;
    bool inside;  // all four within 0..1: a rectangle reaching outside the texture shows nothing
    // Its texels are the glyph's own colours (an emoji, an icon): drawn
    // white, so no tint dyes it; the transparency still applies.
    bool colour;
    std::int32_t srcX, srcY, srcWidth, srcHeight;
};

// A glyph record by code point: its metrics (slot, in pixels at size 1),
// its texels and page (null: it measures and draws nothing).
struct SourceGlyph {
    GlyphSlot slot;
    GlyphTexels uv;
    const GlyphPage* page;
    char32_t codePoint;        // 0 for a glyph found by glyph index or name
    std::uint32_t glyphIndex;  // its index in the face it comes from; 0 where none
    std::int32_t pageIndex;
    bool kernsFirst;           // some kerning pair starts with it
};

// The texels of a rectangle on a texture of the given size, as the platform
// is given them (SetSprite3DSourceRect); not inside where the rectangle
// reaches past the texture or the size is not positive.
inline GlyphTexels GlyphTexelsOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::int32_t textureWidth, std::int32_t textureHeight) noexcept {
    const float w = static_cast<float>(textureWidth);
    const float h = static_cast<float>(textureHeight);
    // The sums are taken in 64 bits so that extreme rectangles cannot overflow.
    const float left = static_cast<float>(x) / w;
    const float right = static_cast<float>(std::int64_t{x} + width) / w;
    const float top = static_cast<float>(y) / h;
    const float bottom = static_cast<float>(std::int64_t{y} + height) / h;
    const bool inside = (left >= 0.0f) & (left <= 1.0f) & (right >= 0.0f) & (right <= 1.0f) & (top >= 0.0f) &
                        (top <= 1.0f) & (bottom >= 0.0f) & (bottom <= 1.0f);  // NaN fails
    return GlyphTexels{left, top, right, bottom, inside, false, x, y, width, height};
}

// The source of a font's glyphs made at run time. Every call is noexcept:
// a source that runs out of memory finds nothing.
class SpriteFontGlyphSource {
public:
    virtual ~SpriteFontGlyphSource() = default;
    virtual const SourceGlyph* Find(char32_t c) noexcept = 0;
    // The glyph of a shaper's glyph index, as Find; null when none.
    virtual const SourceGlyph* FindIndex(std::uint32_t) noexcept { return nullptr; }
    // The glyph index of a record Find or FindIndex gave (by its uv).
    virtual std::uint32_t GlyphIndexOf(const GlyphTexels*) noexcept { return 0; }
    // The glyph of a name (length bytes, no 0 at the end), for [icon=name]; null when none.
    virtual const SourceGlyph* FindNamed(const char*, std::size_t) noexcept { return nullptr; }
    enum class Placement : std::uint8_t { Shown, Needed, Never };
    virtual Placement Place(const GlyphTexels* key, bool mayChange, GlyphTexels* uv, const GlyphPage** page) noexcept = 0;
    // Pair kerning at size 1, in pixels; asked only where GlyphSourceFont's
    // metrics have kerning pairs.
    virtual std::int32_t Kerning(char32_t, char32_t) noexcept { return 0; }
    virtual void Frame() noexcept {}
    // The font at another size, or null; *size in: the call's size, out:
    // the scale left over. The font is one MakeSpriteFontSize made for this
    // source's font, and stays while that font does.
    virtual const SpriteFont* AtSize(float*) noexcept { return nullptr; }
};

// A layout table of a face (tag big-endian packed: 'GSUB' is 0x47535542),
// for a shaper (GetSpriteFontLayoutTable, sprite_font_shaper.h).
struct FontLayoutTable {
    std::uint32_t tag;
    const std::uint8_t* data;
    std::uint32_t length;
};

// What a source's font is.
struct GlyphSourceFont {
    // lineHeight (more than 0), baseline, fieldKind and fieldRange, emSize
    // (0: none; a fallback's glyphs are then scaled by line heights) and
    // kerningPairs (not 0: Kerning is asked) count, and the underline's and
    // strikethrough's (a thickness of 0: made from the line height); the
    // rest is ignored.
    SpriteFontMetrics metrics;
    std::int32_t referenceWidth;  // the width of the box turned text sits glyphs in; 0: the line height
    std::uint32_t maxPages;       // pages AddSpriteFontPage takes, 1 or more
    // Ascending by tag, borrowed: the bytes must live as long as the source.
    const FontLayoutTable* tables;
    std::uint32_t tableCount;
};

// Registers a font whose every glyph comes from source, at id (a table
// slot, or AutoId), and returns its handle; 0 when the engine is not
// initialised, the id is no slot, the description is unsound or memory ran
// short. The engine owns source from this call on, also when it fails.
FontId LoadSpriteFontSource(FontId id, SpriteFontGlyphSource* source, const GlyphSourceFont& font) noexcept;

// Adds a page to a source's font: the engine keeps it and returns where
// (the address Place hands back); null for an unknown or baked font, or one
// whose maxPages are taken (the caller then deletes the sprites it made).
const GlyphPage* AddSpriteFontPage(FontId font, const GlyphPage& page) noexcept;

// The one error channel for a source's own library (a face loader, an icon
// set): its calls say why they failed where SpriteFontLastError reads it,
// as the engine's calls do, and a call that succeeded empties it (null or
// ""). The text is copied, cut to 255 bytes at a character's start. Any
// thread: the slot is the calling thread's.
void SetSpriteFontLastError(const char* reason) noexcept;

// The source of a font, or null (a baked font, an unknown id).
SpriteFontGlyphSource* GetSpriteFontSource(FontId font) noexcept;

// A font of source at another size, standing for the source's font base:
// it has no id and takes no slot, draws on base's pages (source's Place
// hands back base's GlyphPage addresses), lays out with what base's calls
// set (fallbacks, missing glyph, kerning, tint, styles), and quads and
// shapers are given base's handle. Null when base is no source's font, the
// description is unsound or memory ran short. The engine owns source from
// this call on, also when it fails; FreeSpriteFontSize deletes the font and
// source (base's source does, before base goes).
const SpriteFont* MakeSpriteFontSize(FontId base, SpriteFontGlyphSource* source, const GlyphSourceFont& font) noexcept;
void FreeSpriteFontSize(const SpriteFont* font) noexcept;

// sprite_font_shaping.h - shaping through HarfBuzz (SpriteFont::shaping).
//
// Fonts baked for shaping (spritefont_make --shaping) carry the glyphs their
// characters shape to and the face's layout tables. With shaping enabled,
// runs of Arabic, Hebrew points, Devanagari and the other Indic scripts and
// Thai marks in such fonts take the glyphs HarfBuzz gives from those tables:
// joined forms, ligatures, conjuncts and reordered vowels, marks placed on
// their bases. Latin, Greek and Cyrillic go to HarfBuzz only in fonts whose
// tables change them (kerning, ligatures, contextual forms, marks: decided
// once per font and script), so a face such as Noto Sans kerns "AVATAR"
// and joins "ffi" while a font with nothing for them stays on the fast path;
// a face font's shaped pen positions are kept to the pixel along a run
// rather than rounded glyph by glyph. Fonts without tables draw as before.
//
//   #include <spritefont/sprite_font_shaping.h>
//   EnableSpriteFontShaping();
//
// Runs are shaped with no language set (the script alone picks the
// features), so the glyphs do not change with the program's locale, and
// with the font's own features and axis coordinates where it has them (a
// face font's FontVariation, sprite_font_face.h; a font baked with
// spritefont_make --features or --variations).
//
// Threads: these calls on the drawing thread (sprite_font.h). The shaper
// itself is called by layouts on any thread, one at a time (the engine
// holds a lock around it, sprite_font_shaper.h); the HarfBuzz faces and
// fonts it makes are shared read-only by the runs it shapes.
#pragma once

#include <spritefont/sprite_font_shaper.h>

// Sets the HarfBuzz shaper as the engine's (SetSpriteFontShaper); true once
// it is set. Texts kept with another shaper, or none, lay out again.
bool EnableSpriteFontShaping() noexcept;
// Back to no shaper (when the HarfBuzz one is set), and frees what it held
// for each font.
void DisableSpriteFontShaping() noexcept;
// Whether the HarfBuzz shaper is the one set.
bool IsSpriteFontShapingEnabled() noexcept;
// The HarfBuzz shaper itself, to set or wrap by hand.
SpriteFontShaper& GetHarfBuzzSpriteFontShaper() noexcept;

// Older names, as the engine's (sprite_font_deprecated.h).
[[deprecated("use IsSpriteFontShapingEnabled")]]
inline bool SpriteFontShapingEnabled() noexcept { return IsSpriteFontShapingEnabled(); }
[[deprecated("use GetHarfBuzzSpriteFontShaper")]]
inline SpriteFontShaper& HarfBuzzSpriteFontShaper() noexcept { return GetHarfBuzzSpriteFontShaper(); }

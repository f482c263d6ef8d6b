// sprite_font_lines.h - one line of text: measure it, draw it, in single
// bytes; and the texture rectangle of a 3D sprite.
//
// Every byte of a text is a glyph slot index; a line feed is just slot 10,
// so a text is always one line here (sprite_font_blocks.h sets several).
//
// Threads: the drawing thread (sprite_font.h).
#pragma once

#include <cstdint>

#include "sprite_font_code_pages.h"
#include "sprite_font_fonts.h"

// Horizontal and vertical extent of text, in whole pixels, under the font's
// rotation and arc. size -1.0 (or NaN) means the font's StyleSize. The first
// character's lineHeight seeds the extent across the writing; each glyph's
// advance adds along it. Characters without a glyph are skipped. Results may
// be negative. A null text or an id naming no font gives 0.
std::int32_t SpriteFontTextWidth(FontId id, const char* text, float size) noexcept;
std::int32_t SpriteFontTextHeight(FontId id, const char* text, float size) noexcept;

// Draws one line of text with its start point at (x, y), anchored by the
// font's StyleAlignX/Y against its measured extent. transparency and size
// -1.0 (or NaN) mean the font's StyleTransparency and StyleSize. With rotation
// and arc both +0.0 the text runs straight and StyleMaxLength cuts it (a cut
// glyph keeps its scale: its texture rectangle is round(cutWidth / size)
// texels wide); otherwise every glyph turns with the baseline, which bends by
// the arc for every lineHeight pixels travelled (a glyph of lineHeight 0 does
// not bend it). No platform, or a font without a 3D sprite, draws nothing.
// Returns 0 always.
// Upright glyphs (straight lines, unturned blocks) of a font with a metrics
// chunk are placed by rounding their box's four edges, so glyphs that share a
// bottom (or a top) at size 1 share it at every size; fonts without one round
// the box's position and its size apart, as they always have (at size 1 the
// two rules agree wherever the pen stands on a whole pixel).
// A platform that takes quads gets the glyphs written into its room as
// quads (SpritePlatform::ReserveSprite3DQuads). One that does not gets, per glyph,
// the texture rectangle, the zoom and a display, plus a rotation per glyph
// when the text is turned; a straight call sets the rotation to 0 once.
std::int32_t DrawSpriteFontText(FontId id, std::int32_t x, std::int32_t y, const char* text,
                                float transparency, float size) noexcept;

// UTF-8 lines (MeasureSpriteText, DrawSpriteText with TextEncodingUtf8,
// sprite_font_text.h) are measured and drawn code point by code point, with
// no heap: a font with glyphs by code point finds each character there; one
// without reads it through the call's code page (CodePageFontDefault: the
// font's own, else Windows-1252) to its byte slots. A character the font
// lacks is taken from its fallback fonts (SetSpriteFontFallbacks), else
// becomes what SetSpriteFontMissingGlyph says; malformed UTF-8 (overlong
// forms, surrogates, values past U+10FFFF, cut sequences) is skipped.

// Points the 3D sprite at a rectangle of its texture, in texels: corner u, v
// become x / W, (x + width) / W, y / H, (y + height) / H of the texture's
// W x H. Nothing else changes; sizes of zero or less are stored as given.
// An unknown handle, or no platform, changes nothing. Returns 0 always.
std::int32_t SetSprite3DSourceRect(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height) noexcept;

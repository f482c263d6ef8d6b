// sprite_font_face.h - fonts made at run time from TrueType and OpenType
// faces (and collections), through FreeType: the optional library
// SpriteFont::face.
//
// A face font is a registry font like any other: it has a FontId, every
// drawing and measuring call takes it, UnloadSpriteFont frees it and all it
// holds. Its metrics (line height, baseline, advances, the face's simple
// kerning) come from the face at the pixel size asked for; measuring reads
// them only. A glyph is rasterised the first time it is drawn and packed
// into the font's pages (square textures, glyphs one texel apart, the rest
// transparent white; clear black for multi-channel fields); only its
// rectangle is uploaded, through
// SpritePlatform::UpdateSprite3DTexture (a platform without it draws no face
// glyphs; they still measure). Pages are added while they fit the budget;
// past it, the glyphs least recently drawn make room, first those not drawn
// in the last two frames (SpriteFontFrameDone counts frames), then, when a
// frame needs more glyphs than the budget holds, any but the one being
// placed: the platform draws what it was given before the texels change, so
// such a frame draws right, in several runs. A glyph larger than a page
// never draws (it measures), nor does one without ink (a space).
//
// Quads (SpriteFontTextQuads and the other quad calls, kept texts' too)
// give a glyph's rectangle on its page: a glyph not yet on a page is
// rasterised and uploaded by the call, as drawing would, so call them
// outside drawing. Past the budget a later glyph of the same call may take
// an earlier one's room, as in a frame that needs more than the budget.
//
// Face fonts take UTF-8 calls only (the ...Utf8 forms, TextCall with
// TextEncodingUtf8, kept texts): they are fonts of code points with no byte
// slots, so the byte forms (DrawSpriteFontText, SpriteFontTextWidth,
// SpriteFontTextQuads, TextEncodingBytes, ...) find no glyph in them; such
// calls measure 0 and draw nothing, safely.
//
// Refused loads return 0 and change nothing already loaded;
// GetSpriteFontFaceError says why.
#pragma once

#include <cstddef>
#include <cstdint>

#include <spritefont/sprite_font.h>

// What a face's glyphs become: coverage (alpha, hinted at the size), or a
// distance field of the unhinted outline, single-channel (alpha) or
// multi-channel (red, green, blue; alpha the single-channel field), range 4
// texels, exactly as spritefont_make bakes them. A field glyph whose outline
// is too detailed to compute at run time (a damaged face) draws nothing.
enum FaceKind : std::uint8_t { FaceCoverage, FaceSdf, FaceMsdf };

struct FaceOptions {
    // Pixels per em, more than 0 and at most kMaxFacePixelSize; fractions
    // are kept (26.6 fixed point). 0, negative, NaN or larger: refused.
    float pixelSize = 32.0f;
    FaceKind kind = FaceCoverage;
    // Which face of a collection (.ttc); one past the last, or negative: refused.
    std::int32_t faceIndex = 0;
    // Side of the square pages in texels, kMinFacePageSize..kMaxFacePageSize;
    // outside: refused. A platform that cannot make a page that size draws
    // no face glyphs.
    std::int32_t pageSize = 1024;
    // Page memory (4 bytes a texel) before glyphs are evicted. A budget
    // below one page makes one smaller page of the side that fits (glyphs
    // larger than it never draw); 0, or less than a page of
    // kMinFacePageSize: refused.
    std::size_t budgetBytes = 8u << 20;
};

inline constexpr float kMaxFacePixelSize = 1024.0f;
inline constexpr std::int32_t kMinFacePageSize = 64;
inline constexpr std::int32_t kMaxFacePageSize = 4096;

// Loads a face from a file or from memory (copied: the bytes may go when
// the call returns) at id (as LoadSpriteFont: AutoId or a small id) and
// returns its handle, or 0 when refused: options out of range, a file that
// cannot be read, data FreeType does not open as a face, a face without
// outlines or without a Unicode character map, the engine not initialised.
// With a platform installed the first page is made now.
FontId LoadSpriteFontFace(FontId id, const char* path, const FaceOptions& options) noexcept;
FontId LoadSpriteFontFaceMemory(FontId id, const void* data, std::size_t size, const FaceOptions& options) noexcept;

// What a face font did so far. rasterised and evicted count glyphs;
// bytesUploaded the texels sent with UpdateSprite3DTexture, 4 bytes each:
// a new glyph on fresh room sends exactly its rectangle, one placed over
// an evicted glyph's room sends that whole room (so no old texel is left
// beside it); a frame of glyphs already on pages sends nothing. resident:
// glyphs on pages now; pages: pages made. All 0 for a font that is no
// face font.
struct FaceStats {
    std::uint64_t rasterised, evicted, bytesUploaded;
    std::uint32_t resident, pages;
};
FaceStats GetSpriteFontFaceStats(FontId id) noexcept;

// Rasterises and uploads the glyphs of a UTF-8 text now, so that drawing it
// later uploads nothing. Call it outside drawing. Returns how many of the
// text's characters have glyphs on pages afterwards (those without ink, as
// spaces, count too); 0 for a font that is no face font or a null text.
std::int32_t PrewarmSpriteFont(FontId id, const char* utf8) noexcept;

// Why the last face load on this thread was refused, or why a glyph last
// failed to draw; "" when nothing went wrong. Valid until the next call.
const char* GetSpriteFontFaceError() noexcept;

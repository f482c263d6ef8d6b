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
// in the last two frames (SpriteFontFrameDone counts frames). A frame that
// needs more glyphs than the budget holds grows the font by a page at a
// time, up to FaceOptions::budgetGrowth times the budget (at most
// kMaxFaceBudgetGrowth), rather than rasterise the same glyphs again within
// the frame (FaceStats counts both); past that cap any glyph but the one
// being placed makes room: the platform draws what it was given before the
// texels change, so such a frame draws right, in several runs, only slowly.
// A glyph larger than a page never draws (it measures), nor does one
// without ink (a space).
//
// Quads (GetSpriteTextQuads and GetSpriteTextBounds, kept texts' too)
// give a glyph's rectangle on its page: a glyph not yet on a page is
// rasterised and uploaded by the call, as drawing would, so call them
// outside drawing. Past the budget a later glyph of the same call may take
// an earlier one's room, as in a frame that needs more than the budget.
//
// Face fonts take UTF-8 calls only (TextCall with TextEncodingUtf8, kept
// texts): they are fonts of code points with no byte
// slots, so the byte forms (DrawSpriteFontText, SpriteFontTextWidth,
// TextEncodingBytes, ...) find no glyph in them; such
// calls measure 0 and draw nothing, safely.
//
// One face, every size: a call that draws or measures a face font at a
// style size other than 1 (its pixel size) lays its text out and rasterises
// its glyphs at that size, not as the font's bitmaps scaled, so 16 px and
// 40 px text of one font are both sharp; colour glyphs (emoji strikes and
// colour layers) likewise. Sizes come in steps: whole pixels up to 24, then
// an eighth of an octave apart (about 9 %: 26, 29, 31, 34, 37, 40, 44, 48,
// ... pixels), each rounded to whole pixels, at most kMaxFacePixelSize; what
// is left between the call's size and its step is scaled (a factor within
// about 4.5 % of 1; exactly 1 when the call's size is a step). A font makes
// a size the first time a call asks for it and keeps it while the font stays
// (kept texts hold its glyphs), at most kMaxFaceSizes besides its own; past
// that, calls of a new size take the nearest size made (or the font's own),
// scaled. Every size shares the font's face: the file's bytes, read once,
// and one FreeType face (each size is an FT_Size of it), and it draws on the
// font's pages within the font's budget, so a size costs no page until its
// glyphs do and FaceStats counts the glyphs of all of them. Measured on
// Debian 12 (glibc, FreeType 2.12): a face font holds its file's bytes plus
// FreeType's face, the layout tables a shaper reads and its record, about
// 1.8 MB for Noto Sans CJK (a 19 MB file, 65,535 glyphs) and 0.1 MB for
// DejaVu Sans (at most kMaxFaceBytes); each further size holds about 112 KB
// (Noto Sans CJK) or 48 KB (DejaVu Sans) before its glyphs (at most
// kMaxFaceSizeBytes; both held by a test), then its glyph records as the
// font's own. Calls of a size, the font's SetSpriteFont... settings
// (tint, fallbacks, missing glyph, kerning, styles) and its quads' font
// (GlyphQuad::font is the font's handle) are the font's own. Distance-field
// faces (FaceSdf, FaceMsdf) draw every size from their one size, as fields
// are made to; a face font's fallbacks draw at the size of the font they
// stand in for (their own fonts, scaled), as any fallback.
//
// A face font may be shaped with OpenType features and drawn at a variable
// face's coordinates (FaceOptions::features and variations, or
// DeriveSpriteFont of a loaded face font).
//
// Refused loads return 0 and change nothing already loaded;
// SpriteFontLastError (and GetSpriteFontFaceError) says why.
//
// Threads: loads, DeriveSpriteFont, PrewarmSpriteFont and the statistics on
// the drawing thread (sprite_font.h). Kept texts of face fonts are laid out
// on any thread: a face finds glyphs and their metrics for them, makes sizes
// and rasterises for the drawing thread under one lock per face file (the
// fonts derived from a face and its sizes share it), so layouts of
// different faces run at once and those of one face take turns.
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
    // OpenType features the font is shaped with and the coordinates of a
    // variable face's axes it is drawn at, as FontVariation's (below);
    // null or "" for none. Read during the call only.
    const char* features = nullptr;
    const char* variations = nullptr;
    // How far the font's pages may grow past budgetBytes when one frame
    // needs more glyphs than the budget holds: page memory stays at most
    // budgetGrowth x budgetBytes. 1 keeps the budget hard (such a frame
    // rasterises glyphs again, and FaceStats counts them); 0 or more than
    // kMaxFaceBudgetGrowth: refused.
    std::uint32_t budgetGrowth = 4;
    // Synthetic styles, for a family without a bold or italic face, made
    // from each glyph's outline at every size the font draws (scaled with
    // it). bold: pixels added to the strokes' width and height (FreeType's
    // emboldening); each advance grows by as much, so measuring agrees.
    // oblique: a shear about the baseline, x moved by oblique times the
    // height above it (0.2 is a usual italic slant; negative leans back);
    // advances stay. outline: coverage faces only, each glyph becomes the
    // ring FreeType's stroker draws that many pixels either side of its
    // contours, hollow inside, advances unchanged: draw the same text with
    // the outline font first and the plain font over it at the same place
    // (distance-field faces ring their text with SetSpriteFontFieldEffects).
    // bold and outline 0 to pixelSize / 4, oblique -1 to 1; outside, NaN,
    // an outline on a field face, or any of them on a face of bitmap
    // strikes: refused. A face with colour layers drawn with a style draws
    // its glyphs' plain outlines, styled. Shaped runs (SpriteFont::shaping)
    // take the shaper's advances, which bold does not widen.
    float bold = 0.0f;
    float oblique = 0.0f;
    float outline = 0.0f;
};

inline constexpr float kMaxFacePixelSize = 1024.0f;
// Sizes a face font makes besides its own; what a face font holds beyond its
// file's bytes, and each size before its glyphs (above).
inline constexpr std::uint32_t kMaxFaceSizes = 8;
inline constexpr std::size_t kMaxFaceBytes = 2u << 20;
inline constexpr std::size_t kMaxFaceSizeBytes = 128 * 1024;
inline constexpr std::uint32_t kMaxFaceBudgetGrowth = 4;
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

// OpenType features and variable-font axes, each a list in HarfBuzz's
// syntax (hb_feature_from_string, hb_variation_from_string) separated by
// commas, spaces around items ignored; null or "" for none.
//   features:   "liga=0,tnum,smcp", "-kern", "aalt[3:5]=2"
//   variations: "wght=700,wdth=90" (an axis given twice takes the later value)
// A list of more than kMaxFontVariationItems items or kMaxFontVariationBytes
// bytes, an empty or malformed item, an axis the face does not have, or a
// coordinate that is no finite number is refused, with the reason. A
// coordinate outside its axis's range is clamped to it (as FreeType and
// HarfBuzz both do).
//
// Features act through the shaper (SpriteFont::shaping, once enabled): a
// font with features has every run shaped with them, Latin included, so
// "liga=0" keeps "fi" apart and "smcp" gives small caps; without a shaper
// set they change nothing. Coordinates act on everything: glyphs are
// rasterised at them (FreeType's design coordinates), advances, line
// height and the shaper's positions come from them.
struct FontVariation {
    const char* features = nullptr;    // "liga=0,tnum,smcp"
    const char* variations = nullptr;  // "wght=700,wdth=90"
};
inline constexpr std::size_t kMaxFontVariationItems = 64;
inline constexpr std::size_t kMaxFontVariationBytes = 1024;

// Makes a font at id (as LoadSpriteFontFace) from the face font base with
// the base's own features and coordinates followed by variation's (a tag
// given in both takes variation's value), at the base's pixel size, kind and
// budget. It shares the base's file (its bytes, read once, and FreeType's
// library) and layout tables: a derived font costs its own glyphs and pages,
// not another copy of the file. Its pages are its own because a page's tint
// and field effects belong to one font (SetSpriteFontColor of one must not
// dye the other), and glyphs at other coordinates are other texels. The
// file stays while any font made from it does: unloading the base leaves
// the derived font as it was. Returns 0 and changes nothing when refused:
// no font at base, a base that is no face font (a baked font's glyphs and
// features are fixed when it is made: spritefont_make --features,
// --variations), a list refused as above; GetSpriteFontFaceError says why.
FontId DeriveSpriteFont(FontId id, FontId base, const FontVariation& variation) noexcept;

// What a face font did so far. rasterised and evicted count glyphs;
// bytesUploaded the texels sent with UpdateSprite3DTexture, 4 bytes each:
// a new glyph on fresh room sends exactly its rectangle, one placed over
// an evicted glyph's room sends that whole room (so no old texel is left
// beside it); a frame of glyphs already on pages sends nothing. resident:
// glyphs on pages now; pages: pages made. All 0 for a font that is no
// face font.
//
// Thrashing, counted: a glyph rasterised again within a frame of its last
// draw (it was drawn in the frame under way or the one before, and lost its
// room since: the pages could not hold what a frame draws) counts in
// rasterisedAgainThisFrame (the frame under way; frames end at
// SpriteFontFrameDone), rasterisedAgainLastFrame (the last frame done) and
// rasterisedAgainTotal; all stay 0 while the pages hold every frame's
// glyphs. A glyph drawn again after frames without it, its room given to
// other frames' glyphs meanwhile, is no such glyph: that is what a budget
// is for. pageGrowths: pages made past the budget because frames needed
// them (a glyph was about to be rasterised again so, or to take the room
// of a glyph drawn in the frame under way); budgetBytes: the page memory
// the font may hold now, FaceOptions::budgetBytes plus the grown pages. A font grows
// only after its first frame is done (one that never sees
// SpriteFontFrameDone is in one endless frame and keeps its budget), and
// never shrinks. sizes: the sizes made besides the font's own (at most
// kMaxFaceSizes); the other counts are of all its sizes together.
struct FaceStats {
    std::uint64_t rasterised, evicted, bytesUploaded;
    std::uint32_t resident, pages;
    std::uint64_t rasterisedAgainThisFrame, rasterisedAgainLastFrame, rasterisedAgainTotal;
    std::uint32_t pageGrowths;
    std::uint64_t budgetBytes;
    std::uint32_t sizes;
};
FaceStats GetSpriteFontFaceStats(FontId id) noexcept;

// Rasterises and uploads the glyphs of a UTF-8 text now, so that drawing it
// later uploads nothing. Call it outside drawing. Returns how many of the
// text's characters have glyphs on pages afterwards (those without ink, as
// spaces, count too); 0 for a font that is no face font or a null text.
std::int32_t PrewarmSpriteFont(FontId id, const char* utf8) noexcept;

// Why the last face load or derivation on this thread was refused, or why a glyph last
// failed to draw; "" when nothing went wrong. Valid until the next call. The
// face library tells the engine's one error channel, so this is always the
// text SpriteFontLastError gives (sprite_font.h, "Errors").
const char* GetSpriteFontFaceError() noexcept;

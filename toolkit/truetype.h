// TrueType and OpenType faces through FreeType, rendered glyph by glyph with
// a fill, an outline and a shadow.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "atlas_packer.h"
#include "distance_field.h"
#include "face_style.h"
#include "font_block.h"
#include "make_status.h"

namespace font_maker {

// Renders every character of the code page that the face has (control
// characters aside). offsetX and offsetY place the image against the pen
// and the top of the line (the ascender), advance is the face's hinted
// advance and lineHeight its line height at that size. notes gets a line
// for the characters the face lacks. The bytes must outlive nothing: the
// face is closed before the call returns.
// chunks, when given, gets the font-wide data: the metrics (the face's line
// height and ascender at that size, which is where the records put the
// baseline, and the code page) and, with kerning, the face's kerning pairs
// between the rendered codes (see FaceKerning).
// characters, when given, are rendered besides the code page's (each glyph
// then has its codePoint; those the code page lacks have code 0), and the
// kerning then comes by code point too (unicodeKerning; between the code
// page's characters only when there are more than kMaxKernedCharacters).
// progress hears of the glyphs rasterised. glyphIndices are rendered too, by
// glyph index alone (codePoint 0); every glyph has its glyphIndex.
// style.faceIndex picks the face of a collection (an index past its last
// fails, naming how many it has); with style.missingGlyph the face's
// .notdef (glyph index 0) comes last, marked missing, when it can be drawn.
MakeStatus RenderFace(std::span<const std::uint8_t> faceFile, const Style& style, std::int32_t codePage,
                      std::vector<GlyphImage>* glyphs, std::vector<std::string>* notes,
                      sftools::FontChunks* chunks = nullptr, bool kerning = true,
                      std::span<const std::uint32_t> characters = {}, const Progress& progress = {},
                      std::span<const std::uint32_t> glyphIndices = {});

inline constexpr std::size_t kMaxKernedCharacters = 600;

// A whole packed font from a face, as spritefont_make makes it: RenderFace
// (with its kerning pairs unless kerning is false), then, when field.kind is
// not None, each glyph's distance field in place of its coverage, its pages
// encoded with compression. notes gets RenderFace's notes, also when the font then fails.
// With characters (besides the code page's) or a pageSize, the font is by
// code point: BuildPagedFont onto pages of at most pageSize (0: the
// default) a side. progress hears of glyphs rasterised, fields computed and
// pages encoded. With shaping, the font also holds every glyph the
// characters (and the code page's) shape to, by glyph index, and the face's
// layout tables cut down to them (ShapeClosure), so a shaper can shape from
// the font alone; it is then by code point whatever else is asked.
// shapingSizes, when given, gets the layout tables' bytes in the face and in the font.
MakeStatus MakeFaceBlock(std::span<const std::uint8_t> faceFile, const Style& style, std::int32_t codePage,
                         bool kerning, const FieldOptions& field, Packing packing, std::vector<std::uint8_t>* block,
                         std::vector<std::string>* notes, std::span<const std::uint32_t> characters = {},
                         std::int32_t pageSize = 0, const Progress& progress = {},
                         const sftools::Compression& compression = sftools::Compression::Default(),
                         bool shaping = false, std::pair<std::size_t, std::size_t>* shapingSizes = nullptr);

}  // namespace font_maker

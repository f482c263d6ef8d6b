// A face drawn with OpenType features and at a variable face's axis
// coordinates (spritefont_make --features, --variations): both lists in
// HarfBuzz's syntax, items separated by commas.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "make_status.h"

namespace font_maker {

// Whether the lists are sound: every item parses (HarfBuzz's own parsers),
// at most 64 items each, coordinates finite. Fails without HarfBuzz when a
// list is not empty.
MakeStatus CheckVariationLists(const std::string& features, const std::string& variations);

// Sets the face's design coordinates (an axis it lacks fails; a value past
// its axis's range is clamped); nothing for an empty list.
MakeStatus SetFaceCoordinates(FT_Face face, const std::string& variations);

// The glyph each character takes with the features where they give it
// another single glyph (small capitals, old-style figures, ...): the
// character shaped alone. Empty without features or HarfBuzz.
std::map<std::uint32_t, std::uint32_t> FeatureGlyphs(std::span<const std::uint8_t> faceFile, std::int32_t faceIndex,
                                                     const std::string& features, const std::string& variations,
                                                     std::span<const std::uint32_t> characters);

}  // namespace font_maker

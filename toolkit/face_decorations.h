// A face's underline (its 'post' table, through FreeType) and strikeout
// (its 'OS/2' table) at the face's current size: what the maker bakes into
// a font's metrics chunk and a face font gives the engine, so both draw
// the bars where the type designer put them.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>

namespace font_maker {

// 1/64 pixel: each bar's centre down from the baseline (negative above
// it) and its thickness; a thickness of 0 where the face does not say
// (the engine then derives the bar from the line height).
struct FaceDecorations {
    std::int16_t underlinePosition = 0, underlineThickness = 0;
    std::int16_t strikePosition = 0, strikeThickness = 0;
};

inline FaceDecorations DecorationsOf(FT_Face face) noexcept {
    FaceDecorations d;
    if (face == nullptr || !FT_IS_SCALABLE(face) || face->size == nullptr) return d;
    const FT_Fixed scale = face->size->metrics.y_scale;
    const auto scaled = [scale](FT_Long units) {
        return static_cast<std::int16_t>(std::clamp<FT_Long>(FT_MulFix(units, scale), -32767, 32767));
    };
    if (face->underline_thickness > 0) {
        d.underlineThickness = std::max<std::int16_t>(scaled(face->underline_thickness), 1);
        d.underlinePosition = static_cast<std::int16_t>(-scaled(face->underline_position));
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        // The table gives the stroke's top above the baseline.
        d.strikeThickness = std::max<std::int16_t>(scaled(os2->yStrikeoutSize), 1);
        d.strikePosition = static_cast<std::int16_t>(d.strikeThickness / 2 - scaled(os2->yStrikeoutPosition));
    }
    return d;
}

}  // namespace font_maker

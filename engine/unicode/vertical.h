// Vertical text (TextDirectionTtb): how each character stands in a column,
// Unicode's Vertical_Orientation (15.0, from the generated
// vertical_table.inc), and the presentation forms for vertical text a font
// may hold for the characters whose shape changes (U+FE10-U+FE19,
// U+FE30-U+FE48), as UnicodeData.txt's <vertical> decompositions give them.
#pragma once

#include <cstdint>

namespace sprite_font_detail {

// The generator reads these names, so the order here is the table's numbering.
enum class VerticalOrientation : std::uint8_t {
    R,   // turned 90° clockwise, as a line turned with the column (Latin, Arabic)
    U,   // upright (ideographs, kana, Hangul, most symbols)
    Tu,  // its vertical form, else upright (、。)
    Tr,  // its vertical form, else turned (「」ー)
};
inline constexpr int kVerticalOrientationCount = 4;
inline constexpr const char* kVerticalOrientationNames[kVerticalOrientationCount] = {"R", "U", "Tu", "Tr"};

VerticalOrientation VerticalOrientationOf(char32_t cp) noexcept;

// The presentation form for vertical text of cp, or 0 when it has none.
char32_t VerticalFormOf(char32_t cp) noexcept;

}  // namespace sprite_font_detail

// The vertical orientation table and the forms for columns, against
// Unicode's data.
#include <gtest/gtest.h>

#include "committed_table.h"
#include "vertical.h"

namespace {

// Spot checks come before the full comparison: a Latin letter is R (rotated), a CJK ideograph is U
// (upright), the ideographic full stop is Tu, and the prolonged sound mark is Tr.
TEST(VerticalOrientation, CommittedTableIsWhatTheDataGives) {
    using sprite_font_detail::VerticalOrientation;
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(U'A'), VerticalOrientation::R);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x65E5), VerticalOrientation::U);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x3002), VerticalOrientation::Tu);
    EXPECT_EQ(sprite_font_detail::VerticalOrientationOf(0x30FC), VerticalOrientation::Tr);
    EXPECT_EQ(sprite_font_detail::VerticalFormOf(0x3001), char32_t{0xFE11});
    // A character with no vertical form gives 0.
    EXPECT_EQ(sprite_font_detail::VerticalFormOf(0x65E5), char32_t{0});
    // The byte index is ignored: the table holds a single byte per code point, the orientation's
    // value.
    unicode_test::ExpectCommittedTable("vertical", [](char32_t cp, std::size_t) {
        return static_cast<std::uint8_t>(sprite_font_detail::VerticalOrientationOf(cp));
    });
}

}  // namespace

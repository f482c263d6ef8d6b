// The field builder on outlines whose fields are known exactly: a square,
// texel by texel, and overlapping contours without an inner edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "distance_field.h"

namespace {

using namespace font_maker;

// The field of a 10 x 10 square, texel by texel.

FieldOutline Square(double x0, double y0, double side) {
    const FieldPoint a{x0, y0}, b{x0, y0 + side}, c{x0 + side, y0 + side}, d{x0 + side, y0};
    return FieldOutline{{{{a, b}, {b, c}, {c, d}, {d, a}}}};  // clockwise, as TrueType runs
}

int Median(const std::uint8_t* p) { return std::max(std::min(p[0], p[1]), std::min(std::max(p[0], p[1]), p[2])); }

TEST(FieldMaker, SquareHasExactDistances) {
    // Image 16 x 16 with its top-left at (0, 16); the square spans 3..13 both ways.
    for (FieldKind kind : {FieldKind::Sdf, FieldKind::Msdf}) {
        const auto rgba = RenderField(Square(3, 3, 10), {kind, 4}, 0.0, 16.0, 16, 16);
        const auto at = [&](int x, int y) { return &rgba[static_cast<std::size_t>(y * 16 + x) * 4]; };
        // 0.5 + d / 4 with d the distance from the texel centre, positive inside.
        EXPECT_EQ(at(3, 8)[3], 159);   // half a texel inside the left edge
        EXPECT_EQ(at(2, 8)[3], 96);    // half a texel outside
        EXPECT_EQ(at(8, 8)[3], 255);   // deep inside: clamped
        EXPECT_EQ(at(0, 0)[3], kind == FieldKind::Sdf ? 0 : 1);  // far outside (MSDF: never quite transparent)
        // Diagonally off a corner the true distance is round: 0.5 * sqrt(2).
        EXPECT_EQ(at(2, 2)[3], std::lround((0.5 - std::sqrt(0.5) / 4) * 255));
        if (kind == FieldKind::Sdf) {
            EXPECT_EQ(at(2, 2)[0], 255);
            continue;
        }
        // The channels keep the corner square: their median there is the
        // distance to the nearer edge's line, half a texel.
        EXPECT_EQ(Median(at(2, 2)), 96);
        EXPECT_EQ(Median(at(3, 8)), 159);
        EXPECT_EQ(Median(at(2, 8)), 96);
    }
}

TEST(FieldMaker, OverlappingContoursHaveNoInnerEdge) {
    // Two squares overlapping by half: inside the overlap no edge is near.
    FieldOutline both = Square(2, 2, 8);
    both.contours.push_back(Square(6, 2, 8).contours[0]);
    for (FieldKind kind : {FieldKind::Sdf, FieldKind::Msdf}) {
        const auto rgba = RenderField(both, {kind, 4}, 0.0, 12.0, 16, 12);
        // Texel (9, 6) lies on the first square's right edge, deep in the second.
        const std::uint8_t* p = &rgba[static_cast<std::size_t>(6 * 16 + 9) * 4];
        EXPECT_EQ(p[3], 255);
        if (kind == FieldKind::Msdf) {
            EXPECT_EQ(Median(p), 255);
        }
    }
}

}  // namespace

// The fixed cell grid of the packer (the demonstration font's layout): every
// glyph, blank or not, keeps its own cell, and the images must share one size.
// How pages are compressed: every way gives the same pixels, max the fewest
// bytes, and the bytes never depend on threads.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlas_packer.h"
#include "font_block.h"
#include "png_io.h"

namespace {

using font_maker::GlyphImage;

GlyphImage Cell(std::uint8_t code, int side, std::uint8_t alpha) {
    GlyphImage g;
    g.code = code;
    g.width = g.height = side;
    g.rgba.assign(static_cast<std::size_t>(side * side * 4), 0);
    // One opaque red texel at (1, 2) when the glyph has ink.
    if (alpha != 0) {
        std::uint8_t* p = &g.rgba[static_cast<std::size_t>((2 * side + 1) * 4)];
        p[0] = 200, p[3] = alpha;
    }
    g.offsetX = -1, g.offsetY = 2, g.advance = 5, g.lineHeight = 7;
    return g;
}

TEST(AtlasPacker, CellsPutEveryGlyphInTheCellOfItsCode) {
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(font_maker::BuildPackedFont({Cell(255, 4, 255), Cell(65, 4, 255), Cell(32, 4, 0)},
                                            font_maker::Packing::Cells, &block, sftools::Compression::Quick())
                    .ok());
    const auto font = sftools::UnpackFont(block);
    ASSERT_TRUE(font.has_value());
    ASSERT_EQ(font->glyphs.size(), 3u);
    const auto atlas = sftools::DecodePng(font->png);
    ASSERT_TRUE(atlas.has_value());
    EXPECT_EQ(atlas->width, 64);  // the whole 16 x 16 grid, no gap
    EXPECT_EQ(atlas->height, 64);
    for (const sftools::GlyphMetrics& m : font->glyphs) {
        SCOPED_TRACE(m.code);
        // The blank keeps its cell too.
        EXPECT_EQ(m.srcX, 4 * (m.code % 16));
        EXPECT_EQ(m.srcY, 4 * (m.code / 16));
        EXPECT_EQ(m.srcWidth, 4);
        EXPECT_EQ(m.srcHeight, 4);
        EXPECT_EQ(m.offsetX, -1);
        EXPECT_EQ(m.advance, 5);
        const std::size_t ink = (static_cast<std::size_t>(m.srcY + 2) * 64 + static_cast<std::size_t>(m.srcX + 1)) * 4;
        EXPECT_EQ(atlas->rgba[ink + 3], m.code == 32 ? 0 : 255);
    }
}

TEST(AtlasPacker, CellsRefuseImagesOfDifferentOrNoSize) {
    for (const auto& glyphs : {std::vector<GlyphImage>{Cell(65, 4, 255), Cell(66, 5, 255)},
                               std::vector<GlyphImage>{Cell(65, 0, 0), Cell(66, 4, 255)}}) {
        std::vector<std::uint8_t> block;
        const auto status = font_maker::BuildPackedFont(glyphs, font_maker::Packing::Cells, &block, sftools::Compression::Quick());
        EXPECT_FALSE(status.ok());
        EXPECT_TRUE(block.empty());
    }
}

// A glyph of soft white ink with some structure, different for every seed,
// as a face's glyphs are.
GlyphImage Inked(std::uint32_t codePoint, int side) {
    GlyphImage g;
    g.codePoint = codePoint;
    g.width = g.height = side;
    g.rgba.assign(static_cast<std::size_t>(side * side * 4), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &g.rgba[static_cast<std::size_t>((y * side + x) * 4)];
            const unsigned v = (static_cast<unsigned>(x * 7 + y * 13) ^ codePoint * 2654435761u) >> 3;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>((x + y + codePoint) % 5 == 0 ? 0 : v);
        }
    g.advance = side, g.lineHeight = side + 2;
    return g;
}

TEST(Compression, EveryWayDecodesToTheSamePixelsAndMaxIsTheSmallest) {
    const GlyphImage image = Inked(7, 96);
    const auto max = sftools::EncodePng(image.rgba, 96, 96, 4, sftools::Compression::Max());
    ASSERT_FALSE(max.empty());
    // Max is the thorough search fonts were always written with, on any number of threads.
    EXPECT_EQ(max, sftools::EncodePng(image.rgba, 96, 96, 4, true));
    EXPECT_EQ(max, sftools::EncodePng(image.rgba, 96, 96, 4, sftools::Compression::Max(), 2));
    const sftools::Compression ways[] = {sftools::Compression::Fast(), sftools::Compression::Default(),
                                         sftools::Compression::Quick(), {0, false}, {9, false}, {4, true}};
    for (const sftools::Compression& way : ways) {
        SCOPED_TRACE(std::to_string(way.level) + (way.smallest ? " searched" : ""));
        const auto png = sftools::EncodePng(image.rgba, 96, 96, 4, way, 2);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(png, sftools::EncodePng(image.rgba, 96, 96, 4, way, 1));
        EXPECT_LE(max.size(), png.size());
        const auto decoded = sftools::DecodePng(png);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(std::equal(decoded->rgba.begin(), decoded->rgba.end(), image.rgba.begin(), image.rgba.end()));
    }
    // A level zlib has not is refused, not clamped.
    EXPECT_TRUE(sftools::EncodePng(image.rgba, 96, 96, 4, sftools::Compression{10, false}).empty());
    EXPECT_TRUE(sftools::EncodePng(image.rgba, 96, 96, 4, sftools::Compression{-1, true}).empty());
}

// Pages encoded two at a time land in their own places: each page is the
// bytes its pixels give on one thread, and a second build is the same font.
TEST(Compression, PagedFontsAreTheSameBytesHoweverThePagesWereShared) {
    std::vector<GlyphImage> glyphs;
    for (std::uint32_t c = 0x4E00; c < 0x4E00 + 40; ++c) glyphs.push_back(Inked(c, 30));
    for (const sftools::Compression& way : {sftools::Compression::Default(), sftools::Compression{3, true}}) {
        std::vector<std::uint8_t> first, second;
        ASSERT_TRUE(font_maker::BuildPagedFont(glyphs, 128, &first, way, {}).ok());
        ASSERT_TRUE(font_maker::BuildPagedFont(glyphs, 128, &second, way, {}).ok());
        EXPECT_EQ(first, second);
        const auto font = sftools::UnpackFont(first);
        ASSERT_TRUE(font.has_value());
        ASSERT_GE(font->chunks.pages.size(), 2u);  // three pages at least
        std::vector<std::span<const std::uint8_t>> pages{font->png};
        for (const auto& page : font->chunks.pages) pages.emplace_back(page.png);
        for (const auto& png : pages) {
            const auto decoded = sftools::DecodePng(png);
            ASSERT_TRUE(decoded.has_value());
            const auto again = sftools::EncodePng(decoded->rgba, decoded->width, decoded->height, 4, way, 1);
            EXPECT_TRUE(std::equal(png.begin(), png.end(), again.begin(), again.end()));
        }
    }
}

}  // namespace

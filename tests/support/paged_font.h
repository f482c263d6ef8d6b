// paged_font.h - a font of three pages built in memory, for the tests of
// drawing several pages at once: 'A' on page 0, 'B' on page 1, 'C' on
// page 2, each the 32 x 32 texels at its page's top left, advancing 32; a
// space of the same advance. Each page has a colour of its own whose alpha
// ramps across and down, so a texel read from the wrong page or place shows.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "packed_font_builder.h"
#include "png_codec.h"

namespace test_support {

namespace paged_font_detail {

constexpr std::int32_t kSide = 64;

inline std::vector<unsigned char> PagePng(int page) {
    std::vector<std::uint32_t> pixels(kSide * kSide);
    const std::uint32_t rgb[3] = {0xFF3020u, 0x20E040u, 0x4050FFu};
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x)
            pixels[static_cast<std::size_t>(y * kSide + x)] =
                static_cast<std::uint32_t>((x * 3 + y * 2 + 40) & 0xFF) << 24 | rgb[page];
    std::vector<std::uint8_t> png;
    if (!EncodePng(pixels.data(), kSide, kSide, true, png)) png.clear();
    return {png.begin(), png.end()};
}

inline void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace paged_font_detail

// fieldKind 1 or 2: the pages are taken for distance fields of range 8.
inline std::vector<unsigned char> ThreePageFont(std::uint8_t fieldKind = 0) {
    using namespace paged_font_detail;
    PackedFontBuilder builder;
    if (fieldKind != 0) builder.Metrics(32, 32, 0, fieldKind, 8);
    builder.Atlas(PagePng(0)).Add(Record{'A', 0, 0, 32, 32, 0, 0, 32, 32});
    std::vector<unsigned char> glyphs;
    Put(glyphs, 4, 4);
    for (const auto& [code, page] : {std::pair{U'A', 0}, {U'B', 1}, {U'C', 2}, {U' ', 0}}) {
        Put(glyphs, code, 4);
        Put(glyphs, static_cast<std::uint32_t>(page), 1);
        const std::int16_t size = code == U' ' ? 0 : 32;
        for (std::int16_t v : {std::int16_t{0}, std::int16_t{0}, std::int16_t{32}, std::int16_t{32}, std::int16_t{0},
                               std::int16_t{0}, size, size})
            Put(glyphs, static_cast<std::uint16_t>(v), 2);
    }
    builder.Chunk("GLYF", glyphs);
    for (int page = 1; page <= 2; ++page) {
        std::vector<unsigned char> payload;
        Put(payload, static_cast<std::uint32_t>(page), 2);
        const std::vector<unsigned char> png = PagePng(page);
        payload.insert(payload.end(), png.begin(), png.end());
        builder.Chunk("PAGE", payload);
    }
    return builder.Build();
}

}  // namespace test_support

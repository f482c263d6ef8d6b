// colour_bitmap.h - glyph bitmaps FreeType gives in colour or from bitmap
// strikes, made into the straight RGBA texels of a page: the strike a
// size is drawn from, and a bitmap scaled onto a glyph's box.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace font_maker {


// The strike of a face of bitmap strikes that a size (26.6 pixels) is
// drawn from: the smallest at least as large (scaled down it stays sharp),
// else the largest. False when the face has none to use.
inline bool ChooseStrike(FT_Face face, FT_Long wanted, FT_Int* index, double* scale);

// A glyph's box in pixels at the drawn size: left and top of its top-left
// corner (y up), width and height. Empty for a bitmap with no pixels.
struct ScaledBox {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};
inline ScaledBox ScaledBoxOf(const FT_GlyphSlot slot, double scale);

// Writes the slot's bitmap (premultiplied BGRA, gray or mono: the latter
// two as white) scaled by scale onto box, each texel the area average of
// the pixels it covers, as straight RGBA at rgba, rows rowTexels apart.
// Texels nothing covers are left as they are. False for other bitmaps.
inline bool ScaleBitmapInto(const FT_GlyphSlot slot, double scale, const ScaledBox& box, std::uint8_t* rgba,
                            std::size_t rowTexels);


// Definitions.


inline bool ChooseStrike(FT_Face face, FT_Long wanted, FT_Int* index, double* scale) {
    FT_Int chosen = -1;
    for (FT_Int i = 0; face->available_sizes != nullptr && i < face->num_fixed_sizes; ++i) {
        const FT_Pos ppem = face->available_sizes[i].y_ppem;
        if (ppem <= 0) continue;
        const FT_Pos best = chosen < 0 ? 0 : face->available_sizes[chosen].y_ppem;
        if (chosen < 0 || (ppem >= wanted && (best < wanted || ppem < best)) || (best < wanted && ppem > best))
            chosen = i;
    }
    if (chosen < 0 || wanted <= 0) return false;
    *index = chosen;
    *scale = static_cast<double>(wanted) / static_cast<double>(face->available_sizes[chosen].y_ppem);
    return true;
}

inline ScaledBox ScaledBoxOf(const FT_GlyphSlot slot, double scale) {
    ScaledBox box;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return box;
    // A damaged face may place its bitmap anywhere: the box is kept within
    // reach of 32 bits (such a glyph is refused for its size anyway).
    const auto bounded = [](double v) { return std::clamp(v, -1e8, 1e8); };
    const double left = bounded(slot->bitmap_left * scale), top = bounded(slot->bitmap_top * scale);
    const double right = bounded((slot->bitmap_left + static_cast<double>(bitmap.width)) * scale);
    const double bottom = bounded((slot->bitmap_top - static_cast<double>(bitmap.rows)) * scale);
    // Whole pixels round the scaled box; a sliver of a pixel's width still counts.
    box.left = static_cast<std::int32_t>(std::floor(left + 1e-9));
    box.top = static_cast<std::int32_t>(std::ceil(top - 1e-9));
    box.width = std::max(1, static_cast<std::int32_t>(std::ceil(right - 1e-9)) - box.left);
    box.height = std::max(1, box.top - static_cast<std::int32_t>(std::floor(bottom + 1e-9)));
    return box;
}

namespace colour_detail {

// Premultiplied blue, green, red and alpha to straight RGBA; a texel without
// alpha stays as it was (the page's clear texel).
inline void PutStraight(std::uint8_t* to, const double bgra[4]) {
    const double a = bgra[3];
    if (a <= 0.0) return;
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    to[0] = byte(bgra[2] * 255.0 / a);
    to[1] = byte(bgra[1] * 255.0 / a);
    to[2] = byte(bgra[0] * 255.0 / a);
    to[3] = byte(a);
}

}  // namespace colour_detail

inline bool ScaleBitmapInto(const FT_GlyphSlot slot, double scale, const ScaledBox& box, std::uint8_t* rgba,
                            std::size_t rowTexels) {
    const FT_Bitmap& bitmap = slot->bitmap;
    const auto bw = static_cast<std::int32_t>(bitmap.width), bh = static_cast<std::int32_t>(bitmap.rows);
    const int mode = bitmap.pixel_mode;
    if (mode != FT_PIXEL_MODE_BGRA && mode != FT_PIXEL_MODE_GRAY && mode != FT_PIXEL_MODE_MONO) return false;
    if (bw == 0 || bh == 0 || !(scale > 0.0)) return true;
    const double bl = slot->bitmap_left, bt = slot->bitmap_top;
    const auto pixel = [&](std::int32_t x, std::int32_t y, double out[4]) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        if (mode == FT_PIXEL_MODE_BGRA) {
            for (int k = 0; k < 4; ++k) out[k] = row[4 * x + k];
            return;
        }
        const double a = mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255.0;
        out[0] = out[1] = out[2] = out[3] = a;  // white, premultiplied
    };
    for (std::int32_t y = 0; y < box.height; ++y) {
        // The texel's extent in the bitmap's pixels: rows from its top, columns from its left.
        const double y0 = bt - (box.top - y) / scale, y1 = bt - (box.top - y - 1) / scale;
        for (std::int32_t x = 0; x < box.width; ++x) {
            const double x0 = (box.left + x) / scale - bl, x1 = (box.left + x + 1) / scale - bl;
            double sum[4] = {0, 0, 0, 0};
            const std::int32_t fromY = std::max(0, static_cast<std::int32_t>(std::floor(y0)));
            const std::int32_t toY = std::min(bh, static_cast<std::int32_t>(std::ceil(y1)));
            const std::int32_t fromX = std::max(0, static_cast<std::int32_t>(std::floor(x0)));
            const std::int32_t toX = std::min(bw, static_cast<std::int32_t>(std::ceil(x1)));
            for (std::int32_t sy = fromY; sy < toY; ++sy) {
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
                if (wy <= 0.0) continue;
                for (std::int32_t sx = fromX; sx < toX; ++sx) {
                    const double wx = std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx));
                    if (wx <= 0.0) continue;
                    double p[4];
                    pixel(sx, sy, p);
                    for (int k = 0; k < 4; ++k) sum[k] += p[k] * wx * wy;
                }
            }
            const double area = (x1 - x0) * (y1 - y0);
            for (double& v : sum) v /= area;
            colour_detail::PutStraight(rgba + (static_cast<std::size_t>(y) * rowTexels + static_cast<std::size_t>(x)) * 4, sum);
        }
    }
    return true;
}

}  // namespace font_maker

// Caret stops as placers hand them out, and game text's small helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "markup.h"
#include "numbers.h"
#include "route.h"
#include "sprite3d_geometry.h"
#include "sprite_font.h"
#include "walk.h"

namespace sprite_font_detail {

// A caret stop as a layout hands it out: before the character at
// textIndex, or after a line's last character (lineEnd).
struct StopPoint {
    std::uint32_t textIndex;
    float x0, y0, x1, y1;  // bottom of the line, top of the line
    bool lineEnd;
    std::uint8_t level = 0;  // a glyph's bidirectional level (odd: right to left); a line end: its paragraph's
    std::uint8_t span = 0;   // a ligature's: the bytes of text it stands for (CaretOrder splits it)
    bool before = false;     // its character stands before it along the writing (a click there prefers it)
};

// The stop at a pen point on a baseline running along (c, s): the line's top
// lies top pixels before the point across the writing, its bottom bottom
// pixels after it (y down: across is (-s, c)).
inline StopPoint StopAt(std::uint32_t index, float penX, float penY, float c, float s, float top, float bottom,
                        bool lineEnd = false, std::uint8_t level = 0, std::uint8_t span = 0) noexcept {
    return StopPoint{index, penX - s * bottom, penY + c * bottom, penX - s * -top, penY + c * -top, lineEnd, level,
                     span, lineEnd};
}

// Turned lines and blocks place each glyph as the reference box turned
// about its own centre would sit (route.h): their stops move with them.
inline void ShiftByReference(const TurnedFrame& f, float c, float s, StopPoint* stop) noexcept {
    const float hw = ToFloat(f.refWidth) * 0.5f, hh = ToFloat(f.refHeight) * 0.5f;
    const float dx = hw - (c * hw - s * hh), dy = hh - (s * hw + c * hh);
    stop->x0 += dx, stop->x1 += dx;
    stop->y0 += dy, stop->y1 += dy;
}

namespace game {

inline float Finite(float value, float otherwise) noexcept { return std::isfinite(value) ? value : otherwise; }

// Channel by channel product of two 0xBBGGRR colours.
inline std::uint32_t Multiply(std::uint32_t a, std::uint32_t b) noexcept {
    if (a == 0xFFFFFF) return b;  // white leaves a colour as it is
    if (b == 0xFFFFFF) return a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t x = (a >> shift & 0xFF) * (b >> shift & 0xFF);
        out |= ((x + 127) / 255) << shift;
    }
    return out;
}

// A number from a glyph's index and a moment, in -1..1, the same every time.
inline float Jitter(std::uint32_t index, std::int64_t tick, std::uint32_t salt) noexcept {
    std::uint64_t h = (std::uint64_t{index} << 32 | salt) ^ static_cast<std::uint64_t>(tick) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<float>(static_cast<double>(h >> 11) / 4503599627370496.0 - 1.0);
}

constexpr double kTwoPi = 6.283185307179586;

}  // namespace game

}  // namespace sprite_font_detail

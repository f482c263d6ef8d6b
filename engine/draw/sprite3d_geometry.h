// sprite3d_geometry.h - where a 3D sprite's corners land on the screen.
//
// The one definition of the quad's geometry: the platform writes its
// vertices with it and the engine's glyph-quad queries report the same
// corners with it, so the two cannot drift apart. A quad is zoomed to
// width x height, has its top-left corner (before the turn) on the display
// point, and turns about its own centre; with y down a positive angle is
// clockwise. Corners come in the seam's order: top-left, top-right,
// bottom-left, bottom-right of the quad before the turn.
#pragma once

#include <cmath>
#include <cstdint>

namespace sprite3d_geometry {

struct Turn {
    float cosine = 1.0f;
    float sine = 0.0f;
    bool upright = true;  // no turn at all: corners are taken exactly
};

// Cosine and sine of a turn in degrees, exact at multiples of 90 so that
// quarter turns keep texels on pixels; not-finite angles count as 0.
inline Turn TurnOf(float degrees) noexcept {
    // fmod leaves anything within a turn as it is, and costs as much as the
    // cosine: arced text asks for a new turn every glyph.
    double reduced = static_cast<double>(degrees);
    if (!(std::fabs(reduced) < 360.0)) reduced = std::isfinite(reduced) ? std::fmod(reduced, 360.0) : 0.0;
    if (reduced < 0.0) reduced += 360.0;
    if (reduced == 0.0) return Turn{1.0f, 0.0f, true};
    if (reduced == 90.0) return Turn{0.0f, 1.0f, false};
    if (reduced == 180.0) return Turn{-1.0f, 0.0f, false};
    if (reduced == 270.0) return Turn{0.0f, -1.0f, false};
    const double radians = reduced * 0.017453292519943295;
    return Turn{static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)), false};
}

// Whether a quad of this zoom shows anything: empty, or mirrored in one
// direction only (its winding turned), draws nothing.
inline bool IsVisible(std::int32_t width, std::int32_t height) noexcept {
    return std::int64_t{width} * height > 0;
}

// The four corners of a quad displayed at (x, y), zoomed to width x height.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void Corners(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const Turn& turn,
                    float cornerX[4], float cornerY[4]) noexcept {
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (turn.upright) {
        cornerX[0] = left, cornerY[0] = top;
        cornerX[1] = left + w, cornerY[1] = top;
        cornerX[2] = left, cornerY[2] = top + h;
        cornerX[3] = left + w, cornerY[3] = top + h;
        return;
    }
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    const float cx = left + hw;
    const float cy = top + hh;
    // Each corner is the centre plus (dx c - dy s, dx s + dy c) with dx = -+hw
    // and dy = -+hh; negating a product or a sum is exact, so the four
    // products serve every corner with the same result bit for bit.
    const float hc = hw * turn.cosine;
    const float hs = hw * turn.sine;
    const float kc = hh * turn.cosine;
    const float ks = hh * turn.sine;
    cornerX[0] = cx + (ks - hc), cornerY[0] = cy - (hs + kc);
    cornerX[1] = cx + (hc + ks), cornerY[1] = cy + (hs - kc);
    cornerX[2] = cx - (hc + ks), cornerY[2] = cy + (kc - hs);
    cornerX[3] = cx + (hc - ks), cornerY[3] = cy + (hs + kc);
}

}  // namespace sprite3d_geometry

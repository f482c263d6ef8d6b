/*
 * Compares the field settings a run is drawn with, and provides fallbacks for backends without the
 * field program. FieldToCoverage bakes a field atlas into plain white coverage through a 256-entry
 * table. The two Note functions each print their own warning once per process, whichever thread
 * calls first.
 */
#include "field_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

bool FieldState::operator==(const FieldState& o) const noexcept {
    const SpriteFontFieldEffects& a = effects;
    const SpriteFontFieldEffects& b = o.effects;
    return kind == o.kind && range == o.range && a.outlineWidth == b.outlineWidth &&
           a.outlineColor == b.outlineColor && a.shadowOffsetX == b.shadowOffsetX &&
           a.shadowOffsetY == b.shadowOffsetY && a.shadowSoftness == b.shadowSoftness &&
           a.shadowColor == b.shadowColor && a.shadowOpacity == b.shadowOpacity;
}

void FieldToCoverage(std::span<std::uint32_t> texels, std::int32_t kind, float range) noexcept {
    if (kind != 1 && kind != 2) return;
    // The coverage depends on the shape's byte alone: 256 entries. The
    // field rises 1 / range a texel, so the ramp spans one texel, as the
    // field program's edge does at size 1.
    const double texelsPerUnit = std::isfinite(range) ? std::max(static_cast<double>(range), 1.0) : 1.0;
    std::uint32_t white[256];
    for (int v = 0; v < 256; ++v) {
        const double t = std::clamp((v / 255.0 - 0.5) * texelsPerUnit + 0.5, 0.0, 1.0);
        // Smoothstep t²(3−2t). At t=0.5, 127.5 rounds to alpha 128.
        const auto alpha = static_cast<std::uint32_t>(std::lround(t * t * (3.0 - 2.0 * t) * 255.0));
        white[v] = alpha << 24 | 0xFFFFFFu;
    }
    for (std::uint32_t& texel : texels) {
        std::uint32_t shape = texel >> 24;
        if (kind == 2) {
            const std::uint32_t r = texel >> 16 & 0xFF, g = texel >> 8 & 0xFF, b = texel & 0xFF;
            // Median of three. For r=200, g=50, b=120 this is max(50, min(200,120)) = 120.
            shape = std::max(std::min(r, g), std::min(std::max(r, g), b));
        }
        texel = white[shape];
    }
}

namespace {

bool SayOnce(std::atomic<bool>& said, const char* backend, const char* how) noexcept {
    // exchange returns the old flag, so only the first caller prints, even across threads.
    if (said.exchange(true)) return false;
    std::fprintf(stderr,
                 "spritefont: the %s renderer cannot run the distance-field shader; field fonts are drawn as %s\n",
                 backend != nullptr ? backend : "SDL", how);
    return true;
}

}  // namespace

bool NoteFieldFontsDrawnPlain(const char* backend) noexcept {
    // Each function keeps its own flag, so each of the two lines can appear once.
    static std::atomic<bool> said{false};
    return SayOnce(said, backend, "plain alpha (soft at the edges)");
}

bool NoteFieldFontsDrawnAsCoverage(const char* backend) noexcept {
    static std::atomic<bool> said{false};
    return SayOnce(said, backend, "plain coverage made from their fields, without outline or shadow");
}

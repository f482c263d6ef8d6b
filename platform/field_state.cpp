#include "field_state.h"

#include <atomic>
#include <cstdio>

bool FieldState::operator==(const FieldState& o) const noexcept {
    const SpriteFontFieldEffects& a = effects;
    const SpriteFontFieldEffects& b = o.effects;
    return kind == o.kind && range == o.range && a.outlineWidth == b.outlineWidth &&
           a.outlineColor == b.outlineColor && a.shadowOffsetX == b.shadowOffsetX &&
           a.shadowOffsetY == b.shadowOffsetY && a.shadowSoftness == b.shadowSoftness &&
           a.shadowColor == b.shadowColor && a.shadowOpacity == b.shadowOpacity;
}

bool NoteFieldFontsDrawnPlain(const char* backend) noexcept {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return false;
    std::fprintf(stderr,
                 "spritefont: the %s renderer cannot run the distance-field shader; field fonts are drawn as plain "
                 "alpha (soft at the edges)\n",
                 backend != nullptr ? backend : "SDL");
    return true;
}

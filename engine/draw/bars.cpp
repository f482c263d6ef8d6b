// Underline and strikethrough of game text (BarMaker, emit.h), and the
// glyph they take their texel from: drawn only where a style asks for them,
// so built for size.
#include <algorithm>

#include "emit.h"

namespace sprite_font_detail {

bool BarGlyph(const SpriteFont& font, bool make, GlyphUv* texels, const PageRef** page, const GlyphUv** key) noexcept {
    const FontExtras& extras = ExtrasOf(font);
    GlyphRef ref{};
    for (const char32_t c : {U'_', U'-', U'\u2588'}) {
        if (!OwnGlyph(font, extras, c, CodePageOf(extras), &ref) || ref.page == nullptr) continue;
        *page = ref.page;
        *texels = *ref.uv;
        *key = nullptr;
        // A source's glyph is a placeholder until the source places it.
        if (extras.source != nullptr && !ref.uv->inside) {
            *key = ref.uv;
            if (extras.source->Place(ref.uv, make, texels, page) != GlyphSource::Placement::Shown) continue;
        }
        if (texels->inside && texels->srcWidth > 0 && texels->srcHeight > 0 && *page != nullptr) return true;
    }
    return false;
}

void MakeBarGlyph(const SpriteFont& font) noexcept {
    GlyphUv texels;
    const PageRef* page = nullptr;
    const GlyphUv* key = nullptr;
    if (ExtrasOf(font).source != nullptr) BarGlyph(font, true, &texels, &page, &key);
}

BarMaker::BarMaker(const SpriteFont* font, float size, bool wanted) noexcept : size_(size) {
    GlyphUv texels;
    const PageRef* page = nullptr;
    if (!wanted || font == nullptr || !BarGlyph(*font, false, &texels, &page, &key_)) return;
    const FontExtras& extras = ExtrasOf(*font);
    if (key_ != nullptr) source_ = extras.source;
    decoration_ = DecorationOf(extras);
    baseline_ = ToFloat(extras.hasMetrics ? extras.metrics.baseline : LineHeightOf(extras));
    ref_.font = font;
    ref_.slot = &slot_;
    ref_.uv = &uv_;
    ref_.codePoint = U'_';  // never a space, which draws nothing
    slot_.present = 1;
    SetTexel(texels, *page);
}

void BarMaker::SetTexel(const GlyphUv& texels, const PageRef& page) noexcept {
    // The middle texel of the glyph's box, sampled at its centre by every fragment.
    const std::int32_t x = texels.srcX + texels.srcWidth / 2, y = texels.srcY + texels.srcHeight / 2;
    const float u = (ToFloat(x) + 0.5f) / ToFloat(page.textureWidth);
    const float v = (ToFloat(y) + 0.5f) / ToFloat(page.textureHeight);
    uv_ = GlyphUv{u, v, u, v, u < 1.0f && v < 1.0f, texels.colour, x, y, 1, 1};  // NaN fails
    slot_.srcX = x, slot_.srcY = y, slot_.srcWidth = 1, slot_.srcHeight = 1;
    ref_.page = &page;
}

void BarMaker::Emit(AnyEmitter& out, bool under, bool strike, const GlyphRef& glyph, float penX, float tabJump,
                    const PlacedGlyph& g, const GlyphEffect* e) noexcept {
    // A cluster's marks stand on their base's bar.
    if (ref_.page == nullptr || glyph.joined != 0) return;
    if (source_ != nullptr) {
        // A face's glyph may have moved on its pages since.
        GlyphUv texels;
        const PageRef* page = nullptr;
        if (source_->Place(key_, false, &texels, &page) != GlyphSource::Placement::Shown || page == nullptr) return;
        SetTexel(texels, *page);
    }
    const GlyphSlot& slot = *glyph.slot;
    const float s = GlyphSize(glyph, size_);
    const float advance = tabJump != 0.0f ? tabJump : ToFloat(slot.advance) * s;
    // The pen and the line's top in the glyph's own frame, from its box; an
    // upright line starts on a whole pixel, so its pen is taken exactly.
    float pen = ToFloat(g.x) - ToFloat(slot.offsetX) * s;
    float top = ToFloat(g.y) - ToFloat(slot.offsetY) * s;
    if (g.degrees == 0.0f) {
        pen = ToFloat(RoundToInt32(pen - penX)) + penX;
        top = ToFloat(RoundToInt32(top));
    }
    float dx = 0.0f, dy = 0.0f, scale = 1.0f, degrees = g.degrees;
    if (e != nullptr) {
        dx = game::Finite(e->offsetX, 0.0f);
        dy = game::Finite(e->offsetY, 0.0f);
        scale = std::max(game::Finite(e->scale, 1.0f), 0.0f);
        degrees = degrees + game::Finite(e->degrees, 0.0f);
    }
    const sprite3d_geometry::Turn turn = sprite3d_geometry::TurnOf(degrees);
    const float cx = ToFloat(g.x) + ToFloat(g.width) * 0.5f, cy = ToFloat(g.y) + ToFloat(g.height) * 0.5f;
    for (int bar = 0; bar < 2; ++bar) {
        if (!(bar == 0 ? under : strike)) continue;
        const float position = bar == 0 ? decoration_.underlinePosition : decoration_.strikePosition;
        const float thickness = bar == 0 ? decoration_.underlineThickness : decoration_.strikeThickness;
        const float middle = top + (baseline_ + position) * size_;
        const float half = std::max(thickness * size_, 1.0f) * 0.5f;  // at least a pixel on the screen
        float left = pen, right = pen + advance, upper = middle - half, lower = middle + half;
        if (!turn.upright || scale != 1.0f) {
            // About the glyph's centre, as the glyph turns and scales.
            const float rx = ((left + right) * 0.5f - cx) * scale, ry = (middle - cy) * scale;
            const float bx = cx + (rx * turn.cosine - ry * turn.sine), by = cy + (rx * turn.sine + ry * turn.cosine);
            const float hw = (right - left) * 0.5f * scale, hh = half * scale;
            left = bx - hw, right = bx + hw, upper = by - hh, lower = by + hh;
        }
        PlacedGlyph placed{&ref_, true, false, degrees, RoundToInt32(left + dx), RoundToInt32(upper + dy), 0, 0, 1};
        placed.width = Span(placed.x, RoundToInt32(right + dx));
        placed.height = Span(placed.y, RoundToInt32(lower + dy));
        out.Glyph(placed);
    }
}


}  // namespace sprite_font_detail

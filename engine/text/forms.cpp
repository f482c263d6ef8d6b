// The first calls of measuring and drawing a line of bytes, each a one-line
// form over the one call shape (sprite_font_text.h); the path's length; the
// hit test over given stops; the per-glyph way's texture rectangle. The
// older names of the other forms are inline in sprite_font_deprecated.h.
#include <cstddef>
#include <cstdint>

#include "sprite_font.h"
#include "verbs.h"

namespace {

// A line of bytes without a style: the font's stored styles, size and transparency as given.
TextCall Plain(FontId id, const char* text, float size, float transparency = -1.0f, std::int32_t x = 0,
               std::int32_t y = 0) noexcept {
    TextCall call;
    call.font = id;
    call.text = text;
    call.encoding = TextEncodingBytes;
    call.size = size;
    call.transparency = transparency;
    call.x = x;
    call.y = y;
    return call;
}

// The older forms' plain byte line, measured without resolving a whole
// call where the font kerns nothing: short lines are what games measure most.
bool MeasurePlain(FontId id, const char* text, float size, sprite_font_detail::LineMeasure* out) noexcept {
    using namespace sprite_font_detail;
    const SpriteFont* font = GetSpriteFont(id);
    if (font == nullptr || text == nullptr) return false;
    const FontExtras& extras = ExtrasOf(*font);
    if (!extras.kerningOff && HasKerning(*font)) return false;
    ClearFailure();
    *out = MeasureBytes(*font, reinterpret_cast<const unsigned char*>(text), UsesFontDefault(size) ? font->StyleSize : size,
                        font->StyleRotation, font->StyleArc);
    return true;
}

}  // namespace

// One line.
std::int32_t SpriteFontTextWidth(FontId id, const char* text, float size) noexcept {
    if (sprite_font_detail::LineMeasure m; MeasurePlain(id, text, size, &m)) return m.width;
    return MeasureSpriteText(Plain(id, text, size)).width;
}
std::int32_t SpriteFontTextHeight(FontId id, const char* text, float size) noexcept {
    if (sprite_font_detail::LineMeasure m; MeasurePlain(id, text, size, &m)) return m.height;
    return MeasureSpriteText(Plain(id, text, size)).height;
}
std::int32_t DrawSpriteFontText(FontId id, std::int32_t x, std::int32_t y, const char* text, float transparency,
                                float size) noexcept {
    return DrawSpriteText(Plain(id, text, size, transparency, x, y));
}

// Paths.
float GetTextPathLength(const TextPath& path) noexcept {
    sprite_font_detail::path::PathWalk walk(path);
    return static_cast<float>(walk.PathLength());
}

// Game text: the hit test over stops already had.
std::uint32_t HitTestCaretStops(const CaretStop* stops, std::size_t count, float px, float py) noexcept {
    using namespace sprite_font_detail;
    if (stops == nullptr || count == 0) return 0;
    struct Given {
        const CaretStop* stops;
        std::size_t count;
        static void Go(const void* self, AnyEmitter& out, std::int32_t, std::int32_t) noexcept {
            const auto& given = *static_cast<const Given*>(self);
            for (std::size_t i = 0; i < given.count; ++i) {
                const CaretStop& c = given.stops[i];
                out.Stop(StopPoint{c.textIndex, c.x0, c.y0, c.x1, c.y1, false});
            }
        }
    };
    const Given given{stops, count};
    return RunHit(Run{&Given::Go, &given, 0, 0}, false, px, py);
}

// The per-glyph way's one call of its own.
std::int32_t SetSprite3DSourceRect(SpriteHandle sprite3D, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) noexcept {
    using namespace sprite_font_detail;
    SpritePlatform* platform = GetSpritePlatform();
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
    if (platform == nullptr || !platform->Sprite3DTextureSize(sprite3D, &textureWidth, &textureHeight)) return 0;
    if (textureWidth <= 0 || textureHeight <= 0) return 0;  // no texture to measure texels against
    float uv[8];
    SourceRectUv(x, y, width, height, textureWidth, textureHeight, uv);
    platform->SetSprite3DTexCoords(sprite3D, uv);
    return 0;
}

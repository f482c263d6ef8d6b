// Game text between the layouts and the emitters: markup colours, the
// reveal, per-glyph effects (GameEmitter wraps a drawing emitter), and the
// caret stops that layouts hand to emitters that ask for them (StopSink).
// Plain drawing never meets any of it: layouts ask for stops only of an
// emitter that takes them, at compile time.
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
};

template <typename Emitter>
concept WantsStops = requires(Emitter& e, const StopPoint& stop) { e.Stop(stop); };

// The stop at a pen point on a baseline running along (c, s): the line's top
// lies top pixels before the point across the writing, its bottom bottom
// pixels after it (y down: across is (-s, c)).
inline StopPoint StopAt(std::uint32_t index, float penX, float penY, float c, float s, float top, float bottom,
                        bool lineEnd = false) noexcept {
    return StopPoint{index, penX - s * bottom, penY + c * bottom, penX - s * -top, penY + c * -top, lineEnd};
}

// Turned lines and blocks place each glyph as the reference box turned
// about its own centre would sit (route.h): their stops move with them.
inline void ShiftByReference(const TurnedFrame& f, float c, float s, StopPoint* stop) noexcept {
    const float hw = ToFloat(f.refWidth) * 0.5f, hh = ToFloat(f.refHeight) * 0.5f;
    const float dx = hw - (c * hw - s * hh), dy = hh - (s * hw + c * hh);
    stop->x0 += dx, stop->x1 += dx;
    stop->y0 += dy, stop->y1 += dy;
}

// Collects stops through a plain function, for the queries (never a hot path).
struct StopSink {
    void (*onStop)(void* context, const StopPoint& stop);
    void* context;
    void SetTurn(float) noexcept {}
    void Glyph(const PlacedGlyph&) noexcept {}
    void Stop(const StopPoint& stop) noexcept { onStop(context, stop); }
};

// What a styled call does to each glyph besides placing it.
struct GameStyle {
    const unsigned char* text;  // for the markup reader
    bool markup;
    std::int64_t reveal;        // glyphs that draw
    GlyphEffectFunction effect;
    void* user;
    float time;                 // finite
    std::uint32_t tint;         // 0xBBGGRR
    std::int32_t alpha;         // 0..255
    float size;                 // for the effect tags' amplitudes
    TagMemo* memo;              // the tags the call's walks noted
};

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

// Wraps a drawing emitter: reads the markup up to each glyph, drops glyphs
// past the reveal, applies the effect tags and the callback, and hands the
// glyph on with its colour.
template <typename Inner>
class GameEmitter {
public:
    GameEmitter(Inner& inner, const GameStyle& style) noexcept
        : inner_(inner), style_(style), reader_(style.text, style.markup, style.memo),
          // A glyph draws while the characters up to it, itself included,
          // are no more than the reveal; none does for a reveal of 0 or less
          // (not even an ellipsis before every character).
          shown_(style.reveal > 0 ? style.reveal : -1) {}

    void SetTurn(float degrees) noexcept {
        base_ = degrees;
        inner_.SetTurn(degrees);
    }

    SPRITE_FONT_HOT void Glyph(const PlacedGlyph& placed) noexcept {
        const GlyphRef& ref = *placed.ref;
        reader_.To(ref.textIndex, ref.bytes);
        if (reader_.Characters() > shown_) return;  // past the reveal
        // The common glyph: the markup as it was, no effect, its colour set.
        if (reader_.State().Version() == version_ && fast_) {
            inner_.Glyph(placed);
            return;
        }
        Other(placed);
    }

private:
    // A glyph after the markup changed, or one an effect touches.
    [[gnu::noinline]] void Other(PlacedGlyph g) noexcept {
        if (reader_.State().Version() != version_) Recolour(reader_.State());
        if (!plain_) {
            Effected(g, reader_.Before(), style_.markup && reader_.State().AnyEffect());
            return;
        }
        inner_.SetColour(rgb_, alphaByte_);
        fast_ = true;
        inner_.Glyph(g);
    }

    // A glyph the effect tags or the callback may move, scale, turn, tint or fade.
    // Taken by value: a reference would make every glyph's placement live in
    // memory, the common ones too.
    [[gnu::noinline]] void Effected(PlacedGlyph g, std::int64_t before, bool tagEffects) noexcept {
        const GlyphRef& ref = *g.ref;
        const MarkupState& markup = reader_.State();
        // A callback may turn a glyph: then every glyph carries its turn, as
        // the emitters keep the last one otherwise.
        if (!g.turned) g.turned = true, g.degrees = base_;
        GlyphEffect e{};
        e.textIndex = ref.textIndex;
        e.codePoint = ref.codePoint;
        e.order = static_cast<std::uint32_t>(before);
        sprite3d_geometry::Corners(g.x, g.y, g.width, g.height, sprite3d_geometry::TurnOf(g.degrees), e.x, e.y);
        e.time = style_.time;
        e.scale = 1.0f;
        e.color = rgb_;
        e.alpha = alpha_;
        if (tagEffects) TagEffects(markup, g.degrees, &e);
        if (style_.effect != nullptr) style_.effect(e, style_.user);
        Apply(e, g.degrees, &g);
        inner_.SetColour(e.color & 0xFFFFFF, AlphaByte(e.alpha));
        fast_ = false;  // the next plain glyph sets its own again
        inner_.Glyph(g);
    }

    static std::uint8_t AlphaByte(float alpha) noexcept {
        const float clamped = alpha > 255.0f ? 255.0f : (alpha > 0.0f ? alpha : 0.0f);  // NaN: 0
        return static_cast<std::uint8_t>(RoundToInt32(clamped));
    }
    // The colour of the glyphs under the markup as it now stands.
    void Recolour(const MarkupState& markup) noexcept {
        version_ = markup.Version();
        rgb_ = style_.tint;
        alpha_ = static_cast<float>(style_.alpha);
        if (style_.markup) {
            rgb_ = game::Multiply(rgb_, markup.Rgba() & 0xFFFFFF);
            alpha_ = alpha_ * static_cast<float>(markup.Rgba() >> 24) / 255.0f;
            alpha_ = alpha_ * static_cast<float>(markup.Alpha()) / 255.0f;
        }
        alphaByte_ = AlphaByte(alpha_);
        fast_ = false;
        plain_ = style_.effect == nullptr && !(style_.markup && markup.AnyEffect());
    }

    void TagEffects(const MarkupState& markup, float degrees, GlyphEffect* e) const noexcept {
        const double t = style_.time;
        const float size = std::isfinite(style_.size) ? style_.size : 1.0f;
        if (markup.Wave()) {
            // Across the baseline: the glyph's up is (sin, -cos) of its turn.
            const double phase = game::kTwoPi * (t - 0.125 * e->order);
            const float lift = static_cast<float>(3.0 * size * std::sin(phase));
            const sprite3d_geometry::Turn turn = sprite3d_geometry::TurnOf(degrees);
            e->offsetX = e->offsetX + lift * turn.sine;
            e->offsetY = e->offsetY - lift * turn.cosine;
        }
        if (markup.Shake()) {
            // Kept within 2^53 so that the tick converts for any finite time.
            const auto tick = static_cast<std::int64_t>(std::fmod(std::floor(t * 15.0), 9007199254740992.0));
            e->offsetX = e->offsetX + 1.5f * size * game::Jitter(e->textIndex, tick, 1);
            e->offsetY = e->offsetY + 1.5f * size * game::Jitter(e->textIndex, tick, 2);
        }
        if (markup.Pulse()) {
            e->scale = e->scale * static_cast<float>(1.0 + 0.15 * std::sin(game::kTwoPi * t / 0.8));
        }
    }

    // Moves, scales and turns the placed glyph as the effect says.
    static void Apply(const GlyphEffect& e, float degrees, PlacedGlyph* g) noexcept {
        const float dx = game::Finite(e.offsetX, 0.0f);
        const float dy = game::Finite(e.offsetY, 0.0f);
        float scale = game::Finite(e.scale, 1.0f);
        if (scale < 0.0f) scale = 0.0f;
        const float turn = game::Finite(e.degrees, 0.0f);
        const float w = ToFloat(g->width);
        const float h = ToFloat(g->height);
        const float cx = ToFloat(g->x) + w * 0.5f + dx;
        const float cy = ToFloat(g->y) + h * 0.5f + dy;
        g->width = RoundToInt32(w * scale);
        g->height = RoundToInt32(h * scale);
        g->x = RoundToInt32(cx - ToFloat(g->width) * 0.5f);
        g->y = RoundToInt32(cy - ToFloat(g->height) * 0.5f);
        g->turned = true;
        g->degrees = degrees + turn;
    }

    Inner& inner_;
    const GameStyle& style_;
    TextReader reader_;
    std::int64_t shown_;
    bool plain_ = true;            // no effect touches the glyphs under the markup as it stands
    std::uint32_t version_ = ~0u;  // the markup's version the colour below was made for
    std::uint32_t rgb_ = 0xFFFFFF;
    float alpha_ = 255.0f;
    std::uint8_t alphaByte_ = 255;
    bool fast_ = false;            // plain, and the inner emitter has that colour
    float base_ = 0.0f;
};

}  // namespace sprite_font_detail

// Where laid-out glyphs land: the placer turns LaidGlyphs into placed
// glyphs (route.h) and caret stops for one emitter, for lines (straight,
// cut, turned, arced), blocks (upright and turned) and paths. It takes the
// glyphs as Lay hands them out or as a kept text replays them: one
// placement for the immediate calls and for kept texts.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "emit.h"
#include "game_emit.h"
#include "layout.h"
#include "path_geometry.h"
#include "route.h"

namespace sprite_font_detail {

template <typename Emitter>
bool TakesStops(const Emitter& e) noexcept {
    if constexpr (std::is_base_of_v<AnyEmitter, Emitter>) return e.stops;
    return false;
}

// Wraps a drawing emitter: drops glyphs past the reveal, colours glyphs by
// the markup where they stand, applies the effect tags and the callback.
template <typename Inner>
class GameEmitter {
public:
    GameEmitter(Inner& inner, const GameStyle& style, std::int32_t alpha) noexcept
        : inner_(inner), style_(style), alpha_(static_cast<float>(alpha)), styleAlpha_(alpha),
          // A glyph draws while the characters up to it, itself included,
          // are no more than the reveal; none does for a reveal of 0 or less
          // (not even an ellipsis before every character).
          shown_(style.reveal > 0 ? style.reveal : -1),
          // Markup may turn bars on anywhere; only then is the font's texel looked for.
          bars_(style.font, style.drawSize, style.bars != 0 || style.markup) {}

    void SetTurn(float degrees) noexcept {
        base_ = degrees;
        inner_.SetTurn(degrees);
    }

    SPRITE_FONT_HOT void Glyph(const PlacedGlyph& placed) noexcept {
        const auto& laid = *reinterpret_cast<const LaidGlyph*>(placed.ref);
        if (static_cast<std::int64_t>(laid.through) > shown_) return;  // past the reveal
        // The common glyph: the markup as it was, no effect, its colour set.
        if (fast_ && laid.rgba == rgba_ && laid.markAlpha == markAlpha_ && laid.effects == effects_) {
            inner_.Glyph(placed);
            return;
        }
        Other(placed, laid);
    }

private:
    // A glyph after the markup changed, or one an effect touches.
    [[gnu::noinline]] void Other(PlacedGlyph g, const LaidGlyph& laid) noexcept {
        if (!known_ || laid.rgba != rgba_ || laid.markAlpha != markAlpha_ || laid.effects != effects_) Recolour(laid);
        if (!plain_) {
            Effected(g, laid);
            return;
        }
        inner_.SetColour(rgb_, alphaByte_);
        fast_ = true;
        inner_.Glyph(g);
    }

    // A glyph the effect tags or the callback may move, scale, turn, tint or fade.
    [[gnu::noinline]] void Effected(PlacedGlyph g, const LaidGlyph& laid) noexcept {
        const GlyphRef& ref = laid.ref;
        // A callback may turn a glyph: then every glyph carries its turn, as
        // the emitters keep the last one otherwise.
        if (!g.turned) g.turned = true, g.degrees = base_;
        GlyphEffect e{};
        e.textIndex = ref.textIndex;
        e.codePoint = ref.codePoint;
        e.order = laid.before;
        sprite3d_geometry::Corners(g.x, g.y, g.width, g.height, sprite3d_geometry::TurnOf(g.degrees), e.x, e.y);
        e.time = style_.time;
        e.scale = 1.0f;
        e.color = rgb_;
        e.transparency = alpha_;
        if (style_.markup && laid.effects != 0) TagEffects(laid.effects, g.degrees, &e);
        if (style_.effect != nullptr) style_.effect(e, style_.user);
        const PlacedGlyph laidOut = g;
        Apply(e, g.degrees, &g);
        inner_.SetColour(e.color & 0xFFFFFF, AlphaByte(e.transparency));
        fast_ = false;  // the next plain glyph sets its own again
        inner_.Glyph(g);
        const std::uint8_t bars = static_cast<std::uint8_t>(style_.bars | (style_.markup ? laid.effects : 0));
        if ((bars & (kUnderline | kStrike)) != 0)
            bars_.Emit(inner_, (bars & kUnderline) != 0, (bars & kStrike) != 0, ref, laid.penX, laid.tabJump, laidOut,
                       &e);
    }

    static std::uint8_t AlphaByte(float alpha) noexcept {
        const float clamped = alpha > 255.0f ? 255.0f : (alpha > 0.0f ? alpha : 0.0f);  // NaN: 0
        return static_cast<std::uint8_t>(RoundToInt32(clamped));
    }
    // The colour of the glyphs under the markup where this one stands.
    void Recolour(const LaidGlyph& laid) noexcept {
        known_ = true;
        rgba_ = laid.rgba;
        markAlpha_ = laid.markAlpha;
        effects_ = laid.effects;
        rgb_ = style_.tint;
        alpha_ = static_cast<float>(styleAlpha_);
        if (style_.markup) {
            rgb_ = game::Multiply(rgb_, laid.rgba & 0xFFFFFF);
            alpha_ = alpha_ * static_cast<float>(laid.rgba >> 24) / 255.0f;
            alpha_ = alpha_ * static_cast<float>(laid.markAlpha) / 255.0f;
        }
        alphaByte_ = AlphaByte(alpha_);
        fast_ = false;
        plain_ = style_.effect == nullptr && !(style_.markup && laid.effects != 0) && style_.bars == 0;
    }

    void TagEffects(std::uint8_t effects, float degrees, GlyphEffect* e) const noexcept {
        const double t = style_.time;
        const float size = std::isfinite(style_.size) ? style_.size : 1.0f;
        if ((effects & kWave) != 0) {
            // Across the baseline: the glyph's up is (sin, -cos) of its turn.
            const double phase = game::kTwoPi * (t - 0.125 * e->order);
            const float lift = static_cast<float>(3.0 * size * std::sin(phase));
            const sprite3d_geometry::Turn turn = sprite3d_geometry::TurnOf(degrees);
            e->offsetX = e->offsetX + lift * turn.sine;
            e->offsetY = e->offsetY - lift * turn.cosine;
        }
        if ((effects & kShake) != 0) {
            // Kept within 2^53 so that the tick converts for any finite time.
            const auto tick = static_cast<std::int64_t>(std::fmod(std::floor(t * 15.0), 9007199254740992.0));
            e->offsetX = e->offsetX + 1.5f * size * game::Jitter(e->textIndex, tick, 1);
            e->offsetY = e->offsetY + 1.5f * size * game::Jitter(e->textIndex, tick, 2);
        }
        if ((effects & kPulse) != 0) {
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
    float alpha_;
    std::int32_t styleAlpha_;
    std::int64_t shown_;
    bool known_ = false;   // the look below was taken from a glyph
    bool plain_ = true;    // no effect touches the glyphs under the markup as it stands
    std::uint32_t rgba_ = 0xFFFFFFFFu;
    std::uint8_t markAlpha_ = 255;
    std::uint8_t effects_ = 0;
    std::uint32_t rgb_ = 0xFFFFFF;
    std::uint8_t alphaByte_ = 255;
    bool fast_ = false;    // plain, and the inner emitter has that colour
    float base_ = 0.0f;
    BarMaker bars_;
};

// Game text's wrapper for the emitters behind AnyEmitter.
class GameAny final : public AnyEmitter {
public:
    GameAny(AnyEmitter& inner, const GameStyle& style, std::int32_t alpha) noexcept;  // place.cpp
    void SetTurn(float degrees) noexcept override { game_.SetTurn(degrees); }
    void Glyph(const PlacedGlyph& g) noexcept override { game_.Glyph(g); }

private:
    GameEmitter<AnyEmitter> game_;
};

// Places laid glyphs for one emitter. x, y: a line's start after anchoring,
// a block's given start point; paths ignore them.
template <typename Emitter>
class Placer final : public LaidSink {
public:
    Placer(const Resolved& r, std::int32_t x, std::int32_t y, Emitter& out) noexcept
        : r_(r), out_(out), x_(x), y_(y), stops_(TakesStops(out)) {}

    void Start(const LaidStart& start) noexcept override {
        start_ = start;
        const SpriteFont& font = *r_.font;
        const float size = r_.size;
        switch (r_.kind) {
            case TextLayoutLine: {
                angle_ = DegToRad(r_.rotation);
                arcRad_ = DegToRad(r_.arc);
                if (IsPlusZero(angle_) && IsPlusZero(arcRad_)) {
                    mode_ = Mode::Straight;
                    out_.SetTurn(0.0f);  // once per call, even for no glyph
                    upright_ = UprightFrameOf(font, x_, y_, size);
                } else {
                    mode_ = Mode::Turned;
                    turned_ = TurnedFrameOf(font, size);
                    c_ = Cos(angle_);
                    s_ = Sin(angle_);
                }
                break;
            }
            case TextLayoutBlock: {
                const float angle = DegToRad(r_.rotation);  // the arc does not apply to blocks
                const bool anchorX = !IsPlusZero(r_.alignX);
                const bool anchorY = !IsPlusZero(r_.alignY);
                if (IsPlusZero(angle)) {
                    mode_ = Mode::BlockUpright;
                    out_.SetTurn(0.0f);  // once per call, even for no glyph
                    if (anchorX) x_ = RoundToInt32(ToFloat(x_) - ToFloat(start.extent.width) * r_.alignX);
                    if (anchorY) y_ = RoundToInt32(ToFloat(y_) - ToFloat(start.extent.height) * r_.alignY);
                } else {
                    // Every glyph keeps its place in the block, which turns
                    // about (x, y) with the anchoring's shift inside it.
                    mode_ = Mode::BlockTurned;
                    out_.SetTurn(RadToDeg(angle));
                    c_ = Cos(angle);
                    s_ = Sin(angle);
                    degrees_ = RadToDeg(angle);
                    anchorLeft_ = anchorX ? -(ToFloat(start.extent.width) * r_.alignX) : 0.0f;
                    anchorTop_ = anchorY ? -(ToFloat(start.extent.height) * r_.alignY) : 0.0f;
                    if (r_.vertical) {
                        // Columns: the anchors move the turned extent, whose
                        // top left is (x, y) unmoved.
                        anchorLeft_ = -(ToFloat(start.extent.width) * r_.alignY);
                        anchorTop_ = -(ToFloat(start.extent.height) * (1.0f - r_.alignX));
                    }
                    turned_ = TurnedFrameOf(font, size);
                }
                break;
            }
            case TextLayoutPath: StartPath(start); break;
        }
    }

    void Line(const LaidLine& line) noexcept override {
        if (mode_ == Mode::BlockUpright) {
            const std::int32_t lineY =
                line.index == 0 ? y_ : RoundToInt32(ToFloat(y_) + static_cast<float>(line.index) * start_.lineAdvance);
            upright_ = UprightFrameOf(*r_.font, block::AddSaturated(x_, line.shift), lineY, r_.size);
        } else if (mode_ == Mode::BlockTurned) {
            left_ = ToFloat(line.shift) + anchorLeft_;
            top_ = (line.index == 0 ? 0.0f : static_cast<float>(line.index) * start_.lineAdvance) + anchorTop_;
        }
    }

    void Glyph(const LaidGlyph& g) noexcept override {
        switch (mode_) {
            case Mode::Straight: Straight(g); break;
            case Mode::Turned: Turned(g); break;
            case Mode::BlockUpright:
                if (Stopping()) {
                    if (!g.ellipsis && g.ref.joined == 0)
                        Stop(StopAt(g.ref.textIndex, upright_.x + g.penX, upright_.y, 1.0f, 0.0f, 0.0f,
                                    start_.lineHeight, false, Rtl(g), Span(g)));
                } else {
                    out_.Glyph(PlaceUpright(upright_, g.ref, g.penX));
                }
                break;
            case Mode::BlockTurned: {
                const float bx = left_ + g.penX;
                const float px = c_ * bx - s_ * top_;
                const float py = s_ * bx + c_ * top_;
                if (Stopping()) {
                    if (!g.ellipsis && g.ref.joined == 0) {
                        StopPoint stop = StopAt(g.ref.textIndex, ToFloat(x_) + px, ToFloat(y_) + py, c_, s_, 0.0f,
                                                start_.lineHeight, false, Rtl(g), Span(g));
                        TurnedStop(&stop);
                    }
                } else if (r_.vertical) {
                    // Glyphs upright and turned alternate: each carries its own turn.
                    out_.Glyph(InColumn(g.ref, ToFloat(x_) + px, ToFloat(y_) + py, degrees_));
                } else {
                    out_.Glyph(PlaceTurned(turned_, g.ref, ToFloat(x_) + px, ToFloat(y_) + py, c_, s_));
                }
                break;
            }
            case Mode::Path: PathGlyph(g); break;
            case Mode::Nothing: break;
        }
    }

    void LineEnd(const LaidLineEnd& end) noexcept override {
        if (!Stopping()) return;
        switch (mode_) {
            case Mode::Straight:
                Stop(StopAt(start_.textLength, upright_.x + (cut_ ? cutPen_ : end.penX), upright_.y, 1.0f, 0.0f, 0.0f,
                            start_.lineHeight, true, Rtl(end)));
                break;
            case Mode::Turned: {
                StopPoint stop = StopAt(start_.textLength, ToFloat(x_) + penX_, ToFloat(y_) + penY_, c_, s_, 0.0f,
                                        start_.lineHeight, true, Rtl(end));
                TurnedStop(&stop);
                break;
            }
            case Mode::BlockUpright:
                Stop(StopAt(end.textIndex, upright_.x + end.penX, upright_.y, 1.0f, 0.0f, 0.0f, start_.lineHeight,
                            true, Rtl(end)));
                break;
            case Mode::BlockTurned: {
                const float bx = left_ + end.penX;
                StopPoint stop = StopAt(end.textIndex, ToFloat(x_) + (c_ * bx - s_ * top_),
                                        ToFloat(y_) + (s_ * bx + c_ * top_), c_, s_, 0.0f, start_.lineHeight, true,
                                        Rtl(end));
                TurnedStop(&stop);
                break;
            }
            case Mode::Path: PathStop(start_.textLength, pen_, true, Rtl(end)); break;
            case Mode::Nothing: break;
        }
    }

private:
    enum class Mode : std::uint8_t { Straight, Turned, BlockUpright, BlockTurned, Path, Nothing };

    static std::uint8_t Rtl(const LaidLineEnd& end) noexcept { return end.level; }
    // A glyph's level, and the bytes a ligature stands for: a shaper's
    // cluster or the walk's own lam-alef, split by CaretOrder along its graphemes.
    static std::uint8_t Rtl(const LaidGlyph& g) noexcept { return g.level; }
    static std::uint8_t Span(const LaidGlyph& g) noexcept { return g.ref.shaped != 0 ? g.ref.bytes : 0; }

    void Stop(const StopPoint& stop) noexcept {
        if constexpr (std::is_base_of_v<AnyEmitter, Emitter>) out_.Stop(stop);
    }
    // Only the emitters behind AnyEmitter take stops: the drawing placers lose the branches.
    bool Stopping() const noexcept {
        if constexpr (std::is_base_of_v<AnyEmitter, Emitter>) return stops_;
        return false;
    }

    void Straight(const LaidGlyph& g) noexcept {
        if (cut_) return;
        const float maxLength = r_.maxLength;
        PlacedGlyph placed;
        if (IsPlusZero(maxLength) || g.ref.joined != 0) {
            // A cluster's marks show with its base, which was not cut away.
            placed = PlaceUpright(upright_, g.ref, g.penX);
        } else if (!PlaceUprightCut(upright_, g.ref, g.penX, maxLength, &placed)) {
            // The text ends at the limit; its last stop stands where the walk stopped.
            cut_ = true;
            cutPen_ = g.penX;
            return;
        }
        if (Stopping()) {
            if (g.ref.joined == 0)
                Stop(StopAt(g.ref.textIndex, upright_.x + g.penX, upright_.y, 1.0f, 0.0f, 0.0f, start_.lineHeight,
                            false, Rtl(g), Span(g)));
            return;
        }
        out_.Glyph(placed);
    }

    void Turned(const LaidGlyph& g) noexcept {
        const float size = r_.size;
        const GlyphSlot& glyph = *g.ref.slot;
        if (g.kern != 0) {
            const float along = ToFloat(g.kern) * GlyphSize(g.ref, size);
            penX_ = penX_ + along * c_;
            penY_ = penY_ + along * s_;
        }
        if (g.ref.joined == 0) base_ = Frame{penX_, penY_, c_, s_, angle_, g.penX};
        if (Stopping()) {
            if (g.ref.joined == 0) {
                StopPoint stop = StopAt(g.ref.textIndex, ToFloat(x_) + penX_, ToFloat(y_) + penY_, c_, s_, 0.0f,
                                        start_.lineHeight, false, Rtl(g), Span(g));
                TurnedStop(&stop);
            }
        } else if (g.ref.joined != 0 && !IsPlusZero(arcRad_)) {
            // A cluster moves as one: its marks keep their place on the base's baseline.
            const float along = g.penX - base_.laid;
            PlacedGlyph placed = PlaceTurned(turned_, g.ref, ToFloat(x_) + (base_.x + along * base_.c),
                                             ToFloat(y_) + (base_.y + along * base_.s), base_.c, base_.s);
            placed.turned = true;
            placed.degrees = RadToDeg(base_.angle);
            out_.Glyph(placed);
        } else {
            out_.Glyph(InColumn(g.ref, ToFloat(x_) + penX_, ToFloat(y_) + penY_, RadToDeg(angle_)));
        }
        // The drawn arc turns by arcRad per lineHeight travelled (measurement
        // turns per degree of arc and advance instead); a glyph without a
        // line height does not turn it. A rescaled fallback's advance and
        // line height grow alike, so its turn needs no scale; its travel does.
        const float advance = ToFloat(glyph.advance);
        if (glyph.lineHeight != 0) {
            const float turned = angle_ + ((arcRad_ * advance) * size) / ToFloat(glyph.lineHeight);
            if (std::bit_cast<std::uint32_t>(turned) != std::bit_cast<std::uint32_t>(angle_)) {
                angle_ = turned;
                c_ = Cos(angle_);
                s_ = Sin(angle_);
            }
        }
        const float along = g.tabJump != 0.0f ? g.tabJump : advance * GlyphSize(g.ref, size);
        penX_ = penX_ + along * c_;
        penY_ = penY_ + along * s_;
    }

    // A turned glyph carrying its turn; in a column, turned rigidly with it
    // or standing upright.
    PlacedGlyph InColumn(const GlyphRef& ref, float x, float y, float degrees) const noexcept {
        if (r_.vertical) return PlaceInColumn(turned_, ref, x, y, c_, s_, degrees, start_.lineHeight);
        PlacedGlyph placed = PlaceTurned(turned_, ref, x, y, c_, s_);
        placed.turned = true;
        placed.degrees = degrees;
        return placed;
    }
    // A turned line's stop, moved as its glyphs are; a column's stays across it.
    void TurnedStop(StopPoint* stop) noexcept {
        if (!r_.vertical) ShiftByReference(turned_, c_, s_, stop);
        Stop(*stop);
    }

    // Pixels of slack at the ends of an open path, for sums that land a
    // hair past them.
    static constexpr double kSlack = 1e-6;

    void StartPath(const LaidStart& start) noexcept {
        mode_ = Mode::Nothing;
        walk_.emplace(*r_.path);
        length_ = walk_->PathLength();
        if (!(length_ > 0.0) || !std::isfinite(r_.pathOffset) || !std::isfinite(r_.size)) return;
        if (start.runGlyphs == 0 || !std::isfinite(start.runLength)) return;
        mode_ = Mode::Path;
        closed_ = walk_->Closed();
        const double run = start.runLength;
        pen_ = r_.pathOffset;
        gap_ = 0.0;
        switch (r_.pathAlign) {
            case TextAlignCenter: pen_ += closed_ ? -0.5 * run : 0.5 * (length_ - run); break;
            case TextAlignRight: pen_ += closed_ ? -run : length_ - run; break;
            case TextAlignJustify:
                if (start.runGlyphs > 1 || closed_) {
                    gap_ = (length_ - run) / static_cast<double>(closed_ ? start.runGlyphs : start.runGlyphs - 1);
                } else {
                    pen_ += 0.5 * (length_ - run);  // one glyph: the middle of the path
                }
                break;
            default: break;
        }
        const FontExtras& extras = ExtrasOf(*r_.font);
        baseline_ = static_cast<double>(extras.hasMetrics ? extras.metrics.baseline : LineHeightOf(extras)) * r_.size;
        first_ = true;
    }

    // A caret stop at arc length at, unless an open path does not reach it.
    void PathStop(std::uint32_t index, double at, bool end, std::uint8_t level, std::uint8_t span = 0) noexcept {
        if (closed_) {
            at -= std::floor(at / length_) * length_;
            if (!(at < length_)) at = 0.0;
        } else if (at < -kSlack || at > length_ + kSlack) {
            return;
        } else {
            at = at < 0.0 ? 0.0 : (at > length_ ? length_ : at);
        }
        const path::Sample sample = walk_->At(at);
        Stop(StopAt(index, static_cast<float>(sample.point.x), static_cast<float>(sample.point.y),
                    static_cast<float>(sample.direction.x), static_cast<float>(sample.direction.y),
                    static_cast<float>(baseline_), start_.lineHeight - static_cast<float>(baseline_), end, level, span));
    }

    void PathGlyph(const LaidGlyph& g) noexcept {
        if (!first_) pen_ += static_cast<double>(g.kern) * GlyphSize(g.ref, r_.size) + gap_;
        first_ = false;
        const double advance = g.tabJump != 0.0f
                                   ? static_cast<double>(g.tabJump)
                                   : static_cast<double>(g.ref.slot->advance) * GlyphSize(g.ref, r_.size);
        const double begin = pen_;
        pen_ += advance;
        if (Stopping()) {
            if (g.ref.joined == 0 && (closed_ || !(begin < -kSlack || begin + advance > length_ + kSlack)))
                PathStop(g.ref.textIndex, begin, false, Rtl(g), Span(g));
            return;
        }
        if (g.ref.joined != 0) {
            // A cluster moves as one: its marks stand where they stand beside the base, along the base's direction.
            if (!pathBase_.shown) return;
            const double along = (static_cast<double>(g.penX) + 0.5 * advance) - pathBase_.laidMiddle;
            out_.Glyph(PlaceOnPath(g.ref, r_.size, pathBase_.x + along * pathBase_.dx, pathBase_.y + along * pathBase_.dy,
                                   pathBase_.dx, pathBase_.dy, advance, baseline_, pathBase_.degrees));
            return;
        }
        pathBase_.shown = false;
        double middle = begin + 0.5 * advance;
        if (closed_) {
            middle -= std::floor(middle / length_) * length_;
            if (!(middle < length_)) middle = 0.0;  // a rounding that reached the full turn
        } else if (begin < -kSlack || begin + advance > length_ + kSlack) {
            return;  // off the end of the path
        } else {
            middle = middle < 0.0 ? 0.0 : (middle > length_ ? length_ : middle);
        }
        const path::Sample sample = walk_->At(middle);
        const path::Vec along = sample.direction;
        const auto degrees = static_cast<float>(std::atan2(along.y, along.x) * (180.0 / path::kPi));
        pathBase_ = PathBase{true, sample.point.x, sample.point.y, along.x, along.y, degrees,
                             static_cast<double>(g.penX) + 0.5 * advance};
        out_.Glyph(PlaceOnPath(g.ref, r_.size, sample.point.x, sample.point.y, along.x, along.y, advance, baseline_,
                               degrees));
    }

    const Resolved& r_;
    Emitter& out_;
    std::int32_t x_, y_;
    bool stops_;
    Mode mode_ = Mode::Nothing;
    LaidStart start_{};
    UprightFrame upright_{};
    TurnedFrame turned_{};
    float angle_ = 0.0f, arcRad_ = 0.0f, c_ = 1.0f, s_ = 0.0f;
    float penX_ = 0.0f, penY_ = 0.0f;
    bool cut_ = false;
    float cutPen_ = 0.0f;
    float anchorLeft_ = 0.0f, anchorTop_ = 0.0f, left_ = 0.0f, top_ = 0.0f;
    float degrees_ = 0.0f;  // a turned block's turn
    // The frame of the last cluster's base, for its marks.
    struct Frame {
        float x, y, c, s, angle, laid;
    };
    Frame base_{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    struct PathBase {
        bool shown;
        double x, y, dx, dy;
        float degrees;
        double laidMiddle;
    };
    PathBase pathBase_{false, 0.0, 0.0, 1.0, 0.0, 0.0f, 0.0};
    std::optional<path::PathWalk> walk_;
    double length_ = 0.0, pen_ = 0.0, gap_ = 0.0, baseline_ = 0.0;
    bool closed_ = false, first_ = true;
};

// The straight line without a length limit, the common text: only its
// upright placement, so that the walk or replay that feeds it inlines it.
template <typename Emitter>
class StraightSink {
public:
    StraightSink(const Resolved& r, std::int32_t x, std::int32_t y, Emitter& out) noexcept
        : out_(out), frame_(UprightFrameOf(*r.font, x, y, r.size)) {}
    // Whether the call is such a line.
    static bool Takes(const Resolved& r) noexcept {
        return r.kind == TextLayoutLine && !r.bidi && IsPlusZero(DegToRad(r.rotation)) && IsPlusZero(DegToRad(r.arc)) &&
               IsPlusZero(r.maxLength);
    }
    void Start(const LaidStart&) noexcept { out_.SetTurn(0.0f); }  // once per call, even for no glyph
    void Line(const LaidLine&) noexcept {}
    SPRITE_FONT_HOT void Glyph(const LaidGlyph& g) noexcept { out_.Glyph(PlaceUpright(frame_, g.ref, g.penX)); }
    // A glyph by its reference and pen alone, for emitters that need nothing else of a laid glyph.
    SPRITE_FONT_HOT void Plain(const GlyphRef& ref, float penX) noexcept { out_.Glyph(PlaceUpright(frame_, ref, penX)); }
    void LineEnd(const LaidLineEnd&) noexcept {}

private:
    Emitter& out_;
    UprightFrame frame_;
};

// Made once, in place.cpp.
extern template class Placer<AnyEmitter>;
extern template class GameEmitter<AnyEmitter>;

}  // namespace sprite_font_detail

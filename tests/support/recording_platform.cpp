/*
 * Implements a recording fake of the sprite platform, plus helpers that build the Call values
 * tests expect. Every platform entry point appends a Call to log. CreateSprite and CreateSprite3D
 * hand out rising handles from the shared counter next_, and the flags failSprite, rejectNonPng,
 * failSprite3D, updatesAccepted and takesQuads force failures. Only handles in sprites3D_ accept
 * texture updates, size queries and quad reservations. ColorSprite3D keeps one tint per sprite,
 * and later reservations use it as the vertex colour. Batched drawing is a ReserveSprite3DQuads
 * followed by a CommitSprite3DQuads on the same sprite, which logs one Quad call per quad.
 * PlayToQuads replays a log of single-sprite calls into the same Quad form.
 */
#include "recording_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sprite3d_geometry.h"

namespace test_support {

// data is compared only for CreateSprite. Update calls record their rgba pointer there too, but
// equality ignores it.
bool Call::operator==(const Call& other) const {
    // Floats compare by bits, so -0.0 and 0.0 differ and NaN equals itself.
    return op == other.op && handle == other.handle && i == other.i &&
           std::memcmp(f.data(), other.f.data(), sizeof f) == 0 && std::memcmp(uv.data(), other.uv.data(), sizeof uv) == 0 &&
           size == other.size &&
           (op != Op::CreateSprite || data == other.data);
}

// Example: x 64, y 256, w 64, h 64 on a 1024 x 1024 texture gives left 0.0625, right 0.125, top
// 0.25 and bottom 0.3125. The eight floats are (u, v) pairs for top-left, top-right, bottom-left
// and bottom-right.
Call TexRect(SpriteHandle sprite, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
             std::int32_t textureWidth, std::int32_t textureHeight) {
    const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    const float l = static_cast<float>(x) / tw, r = static_cast<float>(x + w) / tw;
    const float t = static_cast<float>(y) / th, b = static_cast<float>(y + h) / th;
    Call c{Op::TexCoords, sprite};
    c.f = {l, t, r, t, l, b, r, b};
    return c;
}

Call Zoom(SpriteHandle sprite, std::int32_t w, std::int32_t h) { return Call{Op::Zoom, sprite, {w, h, 0}}; }

// i[0] stays 0, and RotateSprite3D writes its mode there, so this value matches only a mode-0
// rotation.
Call Rotate(SpriteHandle sprite, float degrees) {
    Call c{Op::Rotate, sprite};
    c.f[0] = degrees;
    return c;
}

// transparency is kept as given. Only PlayToQuads clamps it, when it turns the Display into a
// Quad.
Call Display(SpriteHandle sprite, std::int32_t x, std::int32_t y, std::int32_t transparency) {
    return Call{Op::Display, sprite, {x, y, transparency}};
}

// The rgb bits are stored in an int32, so colours above 0x7FFFFFFF show as negative numbers.
Call Color(SpriteHandle sprite, std::uint32_t rgb) {
    return Call{Op::Color, sprite, {static_cast<std::int32_t>(rgb), 0, 0}};
}

Call Field(SpriteHandle sprite, std::int32_t kind, float range) {
    Call c{Op::Field, sprite, {kind, 0, 0}};
    c.f[0] = range;
    return c;
}

// The two colours and the shadow opacity go in i; the width, the two offsets and the softness go
// in f[0..3].
Call FieldEffects(SpriteHandle sprite, const SpriteFontFieldEffects& e) {
    Call c{Op::FieldEffects, sprite,
           {static_cast<std::int32_t>(e.outlineColor), static_cast<std::int32_t>(e.shadowColor), e.shadowOpacity}};
    c.f[0] = e.outlineWidth;
    c.f[1] = e.shadowOffsetX;
    c.f[2] = e.shadowOffsetY;
    c.f[3] = e.shadowSoftness;
    return c;
}

// names is indexed by the numeric Op value, so its order has to follow the Op enumeration. Floats
// are printed in %a hex form, so a failure message shows the exact bits that equality compares. uv
// is printed only for Quad calls.
void PrintTo(const Call& call, std::ostream* os) {
    static const char* const names[] = {"CreateSprite", "CreateSprite3D", "TexCoords", "Zoom",
                                        "Rotate",       "Display",        "Color",     "Field", "FieldEffects", "Quad",
                                        "DeleteSprite", "DeleteSprite3D", "Update"};
    char buf[64];
    *os << names[static_cast<int>(call.op)] << "(" << call.handle;
    for (std::int32_t v : call.i) *os << ", " << v;
    for (float v : call.f) {
        std::snprintf(buf, sizeof buf, ", %a", static_cast<double>(v));
        *os << buf;
    }
    if (call.op == Op::Quad) {
        for (float v : call.uv) {
            std::snprintf(buf, sizeof buf, ", uv %a", static_cast<double>(v));
            *os << buf;
        }
    }
    *os << ", size " << call.size << ")";
}

// Drops only the two kinds of create call; deletes, updates and the rest stay, in log order.
std::vector<Call> RecordingPlatform::DrawCalls() const {
    std::vector<Call> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const Call& c) { return c.op != Op::CreateSprite && c.op != Op::CreateSprite3D; });
    return out;
}

// The call is logged before the result is decided, so failed attempts show in the log too. A
// failure returns 0 and does not advance next_. Null data or fewer than 8 bytes counts as not PNG.
SpriteHandle RecordingPlatform::CreateSprite(std::int32_t request, const void* data, std::size_t size,
                                             std::int32_t flags) {
    Call c{Op::CreateSprite, request, {flags, 0, 0}};
    c.size = size;
    c.data = data;
    log.push_back(c);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool notPng = data == nullptr || size < 8 || std::memcmp(data, signature, 8) != 0;
    return failSprite || (rejectNonPng && notPng) ? 0 : next_++;
}

// A request built on sprite 0 (a failed CreateSprite) fails. 2D and 3D sprites share next_, so
// their handles never coincide within one platform. Only successful 3D handles enter sprites3D_.
SpriteHandle RecordingPlatform::CreateSprite3D(std::int32_t request, SpriteHandle sprite) {
    log.push_back(Call{Op::CreateSprite3D, request, {sprite, 0, 0}});
    if (failSprite3D || sprite == 0) return 0;
    sprites3D_.push_back(next_);
    return next_++;
}

// Removes every copy of the handle; an unknown handle is logged and has no other effect.
void RecordingPlatform::DeleteSprite3D(SpriteHandle sprite3D) {
    log.push_back(Call{Op::DeleteSprite3D, sprite3D});
    sprites3D_.erase(std::remove(sprites3D_.begin(), sprites3D_.end(), sprite3D), sprites3D_.end());
}

void RecordingPlatform::DeleteSprite(SpriteHandle sprite) { log.push_back(Call{Op::DeleteSprite, sprite}); }

// x, y and width are logged in i, height in size and the pointer in data, all before any check, so
// rejected updates are logged too. The bounds tests compare x with textureWidth - width rather
// than adding x + width.
bool RecordingPlatform::UpdateSprite3DTexture(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                                              std::int32_t width, std::int32_t height, const void* rgba,
                                              std::int32_t rowTexels) {
    Call c{Op::Update, sprite3D, {x, y, width}};
    c.size = static_cast<std::size_t>(height);
    c.data = rgba;
    log.push_back(c);
    if (!updatesAccepted || std::find(sprites3D_.begin(), sprites3D_.end(), sprite3D) == sprites3D_.end())
        return false;
    if (rgba == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || rowTexels < width ||
        x > textureWidth - width || y > textureHeight - height)
        return false;
    std::vector<std::uint8_t>& page = texels[sprite3D];
    // The first accepted update of a sprite fills its whole page with white at alpha 0, so texels
    // never written read as transparent white.
    if (page.empty()) {
        page.resize(static_cast<std::size_t>(textureWidth) * static_cast<std::size_t>(textureHeight) * 4);
        for (std::size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = 255, page[i + 3] = 0;
    }
    const auto* from = static_cast<const std::uint8_t*>(rgba);
    // The source stride is rowTexels and the page stride is textureWidth, at 4 bytes per texel.
    // With x 2, y 3 and textureWidth 16, row 0 lands at byte (3 * 16 + 2) * 4 = 200.
    for (std::int32_t row = 0; row < height; ++row)
        std::memcpy(&page[(static_cast<std::size_t>(y + row) * static_cast<std::size_t>(textureWidth) +
                           static_cast<std::size_t>(x)) * 4],
                    from + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowTexels) * 4,
                    static_cast<std::size_t>(width) * 4);
    return true;
}

// Every live 3D sprite reports the same textureWidth and textureHeight.
bool RecordingPlatform::Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) {
    if (std::find(sprites3D_.begin(), sprites3D_.end(), sprite3D) == sprites3D_.end()) return false;
    *width = textureWidth;
    *height = textureHeight;
    return true;
}

void RecordingPlatform::SetSprite3DTexCoords(SpriteHandle sprite3D, const float uv[8]) {
    Call c{Op::TexCoords, sprite3D};
    std::copy(uv, uv + 8, c.f.begin());
    log.push_back(c);
}

void RecordingPlatform::ZoomSprite3D(SpriteHandle sprite3D, std::int32_t width, std::int32_t height) {
    log.push_back(Zoom(sprite3D, width, height));
}

// The mode overwrites the 0 that Rotate leaves in i[0].
void RecordingPlatform::RotateSprite3D(SpriteHandle sprite3D, float degrees, std::int32_t mode) {
    Call c = Rotate(sprite3D, degrees);
    c.i[0] = mode;
    log.push_back(c);
}

void RecordingPlatform::DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                                        std::int32_t transparency) {
    log.push_back(Display(sprite3D, x, y, transparency));
}


}  // namespace test_support

namespace test_support {

void RecordingPlatform::FieldSprite3D(SpriteHandle sprite3D, std::int32_t kind, float range) {
    log.push_back(Field(sprite3D, kind, range));
}

void RecordingPlatform::FieldEffectsSprite3D(SpriteHandle sprite3D, const SpriteFontFieldEffects& effects) {
    log.push_back(FieldEffects(sprite3D, effects));
}

// The Color call is logged either way. The tint then replaces the sprite's existing entry, or a
// new entry is appended.
void RecordingPlatform::ColorSprite3D(SpriteHandle sprite3D, std::uint32_t rgb) {
    log.push_back(Color(sprite3D, rgb));
    for (auto& [sprite, tint] : tints_)
        if (sprite == sprite3D) {
            tint = rgb;
            return;
        }
    tints_.emplace_back(sprite3D, rgb);
}

// Returns an empty room when takesQuads is off or the sprite is not live. A request for zero quads
// is treated as one. The buffer is sized for the larger of the two vertex forms. Each vertex takes
// the tint's low byte as its first channel. Alpha is the transparency clamped to 0..255, so 300
// becomes 255 and -5 becomes 0. A new reservation replaces any earlier room and sprite.
Sprite3DQuadRoom RecordingPlatform::ReserveSprite3DQuads(SpriteHandle sprite3D, std::size_t quads,
                                                         std::int32_t transparency) {
    if (!takesQuads || std::find(sprites3D_.begin(), sprites3D_.end(), sprite3D) == sprites3D_.end()) return {};
    if (quads == 0) quads = 1;
    room_.assign(quads * std::max<std::size_t>(quadVertices, Sprite3DQuadVertices), Sprite3DVertex{});
    roomForm_ = quadVertices;
    roomSprite_ = sprite3D;
    std::uint32_t tint = 0xFFFFFF;
    for (const auto& [sprite, rgb] : tints_)
        if (sprite == sprite3D) tint = rgb;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(transparency, 0, 255));
    return Sprite3DQuadRoom{room_.data(), quads,
                            {static_cast<std::uint8_t>(tint), static_cast<std::uint8_t>(tint >> 8),
                             static_cast<std::uint8_t>(tint >> 16), alpha},
                            quadVertices};
}

namespace {
// Compares every byte, so two floats with different bit patterns, such as 0.0 and -0.0, count as
// different.
bool SameVertex(const Sprite3DVertex& a, const Sprite3DVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// A commit for any sprite other than the reserved one logs nothing. The count is capped at the
// number of quads the room holds.
void RecordingPlatform::CommitSprite3DQuads(SpriteHandle sprite3D, std::size_t quads) {
    if (sprite3D != roomSprite_) return;
    const bool four = roomForm_ == Sprite3DIndexedQuadVertices;
    const std::size_t per = four ? Sprite3DIndexedQuadVertices : Sprite3DQuadVertices;
    quads = std::min(quads, room_.size() / per);
    for (std::size_t q = 0; q < quads; ++q) {
        const Sprite3DVertex* v = room_.data() + q * per;
        // Six: two triangles, top-left, top-right, bottom-left; top-right,
        // bottom-right, bottom-left. Four: top-left, top-right, bottom-left,
        // bottom-right.
        const Sprite3DVertex& bottomRight = four ? v[3] : v[4];
        // A quad is well shaped when, in the six-vertex form, the shared corners repeat, and in
        // both forms its texture coordinates make an upright rectangle. Positions are not checked.
        // Badly formed quads are still logged; they are only counted in malformedQuads.
        const bool shaped = (four || (SameVertex(v[3], v[1]) && SameVertex(v[5], v[2]))) && v[0].v == v[1].v &&
                            v[0].u == v[2].u && bottomRight.u == v[1].u && bottomRight.v == v[2].v;
        bool oneColour = true;
        // Compares 4 bytes starting at r, which covers r, g, b and a together.
        for (std::size_t i = 1; i < per; ++i) oneColour &= std::memcmp(&v[i].r, &v[0].r, 4) == 0;
        if (!shaped || !oneColour) ++malformedQuads;
        Call c{Op::Quad, sprite3D};
        // Packs the vertex colour the way Color stores rgb, so a committed quad can be compared
        // with a Quad built by PlayToQuads.
        c.i = {static_cast<std::int32_t>(v[0].r | v[0].g << 8 | v[0].b << 16), v[0].a, 0};
        c.f = {v[0].x, v[1].x, v[2].x, bottomRight.x, v[0].y, v[1].y, v[2].y, bottomRight.y};
        c.uv = {v[0].u, v[0].v, v[1].u, v[2].v};
        log.push_back(c);
    }
    // Clearing the room and its sprite makes a second commit without a new reservation log
    // nothing.
    room_.clear();
    roomSprite_ = 0;
}

// uv and degrees are compared bitwise, width and height exactly. The tint is not part of this
// state.
bool SpriteState::operator==(const SpriteState& other) const {
    return std::memcmp(uv.data(), other.uv.data(), sizeof uv) == 0 && width == other.width &&
           height == other.height && std::memcmp(&degrees, &other.degrees, sizeof degrees) == 0;
}

// One state is shared across all handles, so the log is read as the calls of a single sprite. The
// zoom starts at the texture size. Existing Quad calls pass through in order.
std::vector<Call> PlayToQuads(const std::vector<Call>& log, std::int32_t textureWidth, std::int32_t textureHeight,
                              SpriteState* end) {
    SpriteState state;
    state.width = textureWidth;
    state.height = textureHeight;
    std::uint32_t tint = 0xFFFFFF;
    std::vector<Call> quads;
    for (const Call& call : log) {
        switch (call.op) {
            case Op::TexCoords: std::copy(call.f.begin(), call.f.end(), state.uv.begin()); break;
            case Op::Zoom: state.width = call.i[0], state.height = call.i[1]; break;
            case Op::Rotate:
                // Only mode-0 rotations change the angle; every other mode is ignored.
                if (call.i[0] == 0) state.degrees = call.f[0];
                break;
            case Op::Color: tint = static_cast<std::uint32_t>(call.i[0]); break;
            case Op::Quad: quads.push_back(call); break;
            case Op::Display: {
                // A Display is dropped without trace when the zoomed size is not visible or any of
                // the eight uv values lies outside 0..1.
                if (!sprite3d_geometry::IsVisible(state.width, state.height)) break;
                bool inside = true;
                for (float u : state.uv) inside &= u >= 0.0f && u <= 1.0f;
                if (!inside) break;
                float x[4];
                float y[4];
                sprite3d_geometry::Corners(call.i[0], call.i[1], state.width, state.height,
                                           sprite3d_geometry::TurnOf(state.degrees), x, y);
                Call c{Op::Quad, call.handle};
                // Clamps transparency the same way ReserveSprite3DQuads does.
                c.i = {static_cast<std::int32_t>(tint), std::clamp(call.i[2], 0, 255), 0};
                c.f = {x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3]};
                // Takes left, top and right from the first two pairs, and bottom from the
                // bottom-left v (uv[5]). This is the same left, top, right, bottom layout that
                // CommitSprite3DQuads logs.
                c.uv = {state.uv[0], state.uv[1], state.uv[2], state.uv[5]};
                quads.push_back(c);
                break;
            }
            default: break;
        }
    }
    // Gives the caller the state as the last call left it, when a pointer is passed.
    if (end != nullptr) *end = state;
    return quads;
}

}  // namespace test_support

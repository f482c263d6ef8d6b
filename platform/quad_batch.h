// quad_batch.h - the frame's drawing, in order, waiting for the backend:
// 3D-sprite quads as four vertices each (corners top-left, top-right,
// bottom-left, bottom-right; every backend draws them through the shared
// index pattern, FillQuadIndices) in one array, in runs of consecutive
// quads that share a texture and a filter, with the clears and 2D rectangles and points between them. Quads of
// textures the backend keeps as layers of one (GpuTexture::Group) follow a
// run of the same filter and field state as joined commands: one draw call,
// one command per layer's stretch. On a backend that samples several
// textures in one call (TexturesPerCall), plain runs of other textures of
// the same filter join too, each command naming the unit its texture is
// sampled from, so a text mixing fonts stays one call.
//
// Nothing reaches the driver until the frame is shown or read: the
// backend then takes the whole list at once (one vertex upload a frame).
// The arrays only grow, doubling, so a steady frame allocates nothing once
// the largest frame has been seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "field_state.h"
#include <spritefont/sprite_font.h>

class GpuTexture;

// One corner of a quad: the engine's vertex, which has the layout of
// SDL_Vertex (position, colour bytes r g b a, texture coordinate), so the
// SDL_Renderer backend can hand the array over as it is, the GL backend can
// read it as its vertex format and the engine can write it in place.
using QuadVertex = Sprite3DVertex;

inline constexpr std::size_t kVerticesPerQuad = Sprite3DIndexedQuadVertices;
// Indices a quad is drawn with: two triangles.
inline constexpr std::size_t kIndicesPerQuad = 6;

// The indices of the first quads quads, which a backend makes once and
// keeps: quad q's triangles are its top-left, top-right, bottom-left and
// top-right, bottom-right, bottom-left corners, as in the six-vertex form.
template <typename Index>
void FillQuadIndices(Index* out, std::size_t quads) noexcept {
    for (std::size_t q = 0; q < quads; ++q, out += kIndicesPerQuad) {
        const auto base = static_cast<Index>(q * kVerticesPerQuad);
        out[0] = base;
        out[1] = static_cast<Index>(base + 1);
        out[2] = static_cast<Index>(base + 2);
        out[3] = static_cast<Index>(base + 1);
        out[4] = static_cast<Index>(base + 3);
        out[5] = static_cast<Index>(base + 2);
    }
}

struct PixelRect {
    std::int32_t x, y, width, height;
};
struct PixelPoint {
    std::int32_t x, y;
};

enum class BatchStep : std::int32_t {
    Quads,   // a run: texture, linear, first, count
    Clear,   // the whole back buffer takes colour
    Fill,    // rect takes colour, replacing pixels
    Points,  // points first .. first + count - 1 take colour
};

struct BatchCommand {
    BatchStep step;
    GpuTexture* texture;   // Quads
    bool linear;           // Quads: bilinear sampling, else nearest
    std::size_t first;     // Quads: first quad; Points: first point
    std::size_t count;     // quads or points
    std::uint32_t colour;  // 0xBBGGRR
    PixelRect rect;        // Fill
    std::size_t field;     // Quads: 0 plain, else 1 + the index of the run's FieldState
    bool joined;           // Quads: quads of another texture or layer than the command before, drawn in its run's call
    std::uint8_t unit;     // Quads: in a run's call, kGroupUnit for a layer of the call's group, else the texture's unit
};

// The unit of the layers of a call's one group of textures.
inline constexpr std::uint8_t kGroupUnit = 0xFF;
// The most textures besides a group that a run's call samples.
inline constexpr std::size_t kMaxCallTextures = 16;

// Memory a backend's driver draws from as it is: a batch that keeps its
// vertices there hands them over without a copy. A room lasts until the
// backend draws the batch; the next frame asks for one anew.
class VertexStore {
public:
    // Room for at least quads quads, whose first keep quads hold what the
    // last room of this frame held; *capacity tells how many it holds. Null
    // when none can be had (the default: a store without memory of its own).
    virtual QuadVertex* VertexRoom(std::size_t quads, std::size_t keep, std::size_t* capacity) noexcept;

protected:
    ~VertexStore() = default;
};

class QuadBatch {
public:
    // Keeps vertices in the store from the next frame on (null: in the
    // batch's own array). A frame whose first room the store cannot give
    // uses the batch's own array.
    void UseStore(VertexStore* store) noexcept { store_ = store; }
    // Whether this frame's vertices lie in the store.
    bool InStore() const noexcept { return inStore_; }
    // How many textures besides one group of layers a plain run's call may
    // sample (the backend's TexturesPerCall; at most kMaxCallTextures). At
    // 1 a run keeps to one texture or one group's layers.
    void JoinTextures(std::size_t textures) noexcept {
        joinTextures_ = textures < 1 ? 1 : textures > kMaxCallTextures ? kMaxCallTextures : textures;
    }

    // Room for one more quad at the end of a run of texture and filter.
    // Null when memory runs out (the quad is then dropped). The caller
    // writes all four vertices. *newRun tells whether the quad began a run
    // (a draw call); a quad joining the run's call does not.
    // field: the distance-field state the quad is drawn with (copied; runs
    // break where it changes), or null for a plain quad.
    QuadVertex* Add(GpuTexture* texture, bool linear, bool* newRun, const FieldState* field = nullptr) noexcept;
    // Room for up to want quads (at least 1) at the end of a run of texture,
    // filter and field state, for the caller to write; *got tells how many.
    // Nothing counts until Commit. Null when memory runs out.
    QuadVertex* Reserve(GpuTexture* texture, bool linear, const FieldState* field, std::size_t want,
                        std::size_t* got) noexcept;
    // The first used quads of the last room join the run; a run begun for
    // the room and left empty is withdrawn. Returns whether a run (a draw
    // call) was begun for them.
    bool Commit(std::size_t used) noexcept;
    // The next quad starts a run of its own (a run never spans two batches).
    void CloseRun() noexcept { closed_ = true; }
    void AddClear(std::uint32_t colour) noexcept;
    void AddFill(const PixelRect& rect, std::uint32_t colour) noexcept;
    void AddPoints(const std::vector<PixelPoint>& points, std::uint32_t colour) noexcept;

    bool Empty() const noexcept { return commands_.empty(); }
    std::size_t Quads() const noexcept { return quads_; }
    const QuadVertex* Vertices() const noexcept { return base_; }
    const std::vector<BatchCommand>& Commands() const noexcept { return commands_; }
    const PixelPoint* Points() const noexcept { return points_.data(); }
    // The field state of a run whose field is not 0.
    const FieldState& Field(const BatchCommand& run) const noexcept { return fields_[run.field - 1]; }
    // Forgets everything (the backend has drawn it); keeps the memory.
    void Reset() noexcept {
        if (inStore_) {
            // The store's room ended with the draw.
            base_ = nullptr;
            capacity_ = 0;
            inStore_ = false;
        }
        quads_ = 0;
        commands_.clear();
        points_.clear();
        fields_.clear();
        closed_ = false;
    }

private:
    // The textures the open run's call samples.
    struct CallUnits {
        GpuTexture* textures[kMaxCallTextures];
        std::size_t count = 0;
        const void* group = nullptr;  // of the layers on kGroupUnit
    };
    // The unit texture takes in the open run's call (kGroupUnit for a layer
    // of its group), adding it when there is room; false when there is none.
    bool UnitFor(GpuTexture* texture, std::uint8_t* unit) noexcept;

    bool Grow(std::size_t atLeast) noexcept;
    bool StartRun(GpuTexture* texture, bool linear, const FieldState* field, bool* newRun, bool* newCommand) noexcept;
    bool Push(const BatchCommand& command) noexcept;

    VertexStore* store_ = nullptr;
    bool inStore_ = false;
    QuadVertex* base_ = nullptr;  // this frame's vertices: the store's room or own_
    std::vector<QuadVertex> own_;
    std::vector<BatchCommand> commands_;
    std::vector<PixelPoint> points_;
    std::vector<FieldState> fields_;  // of the field runs, in order
    CallUnits units_;
    CallUnits roomUnits_;  // as they were before the open room, for a withdrawn one
    std::size_t joinTextures_ = 1;
    std::size_t quads_ = 0;
    std::size_t capacity_ = 0;  // quads base_ holds
    std::size_t reserved_ = 0;  // quads of the open room
    bool roomRun_ = false;      // the open room began a run
    bool roomCommand_ = false;  // the open room added a command (a run or a joined stretch)
    bool roomClosed_ = false;   // the last run was closed before the open room
    bool closed_ = false;       // the last run takes no more quads
};

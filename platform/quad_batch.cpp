#include "quad_batch.h"

#include <algorithm>
#include <limits>
#include <new>

#include "gpu_texture.h"

namespace {
constexpr std::size_t kInitialQuads = 1024;
}

QuadVertex* VertexStore::VertexRoom(std::size_t quads, std::size_t keep, std::size_t* capacity) noexcept {
    (void)quads, (void)keep;
    *capacity = 0;
    return nullptr;
}

bool QuadBatch::Grow(std::size_t atLeast) noexcept {
    // Backends count indices in int.
    constexpr std::size_t kMaxQuads = static_cast<std::size_t>(std::numeric_limits<int>::max()) / kIndicesPerQuad;
    if (atLeast > kMaxQuads) return false;
    if (store_ != nullptr && (inStore_ || quads_ == 0)) {
        std::size_t capacity = 0;
        QuadVertex* room = store_->VertexRoom(std::max(atLeast, kInitialQuads), quads_, &capacity);
        if (room != nullptr && capacity >= atLeast) {
            base_ = room;
            capacity_ = capacity;
            inStore_ = true;
            return true;
        }
        if (inStore_) return false;  // what the store holds cannot move: the quad is dropped
    }
    std::size_t capacity = own_.size() / kVerticesPerQuad;
    if (capacity == 0) capacity = kInitialQuads;
    while (capacity < atLeast) capacity = capacity > kMaxQuads / 2 ? kMaxQuads : capacity * 2;
    try {
        if (own_.size() < capacity * kVerticesPerQuad) own_.resize(capacity * kVerticesPerQuad);
        if (commands_.capacity() < 64) commands_.reserve(64);
    } catch (const std::bad_alloc&) {
        return false;
    }
    base_ = own_.data();
    capacity_ = own_.size() / kVerticesPerQuad;
    return true;
}

bool QuadBatch::Push(const BatchCommand& command) noexcept {
    try {
        commands_.push_back(command);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool QuadBatch::UnitFor(GpuTexture* texture, std::uint8_t* unit) noexcept {
    if (texture->Group() != nullptr) {
        // One group's layers a call: the backend keeps them in one texture.
        if (units_.group == nullptr) units_.group = texture->Group();
        *unit = kGroupUnit;
        return units_.group == texture->Group();
    }
    for (std::size_t i = 0; i < units_.count; ++i)
        if (units_.textures[i] == texture) {
            *unit = static_cast<std::uint8_t>(i);
            return true;
        }
    if (units_.count >= joinTextures_) return false;
    units_.textures[units_.count] = texture;
    *unit = static_cast<std::uint8_t>(units_.count++);
    return true;
}

// Makes the last command the one the next quads join: the one there when it
// is open and of the same texture, filter and field state; a joined one when
// it is an open run of the same filter and field state over another layer of
// the run's group or, plain and on a backend that samples several textures
// a call, over a texture the call has room for; else a new run.
bool QuadBatch::StartRun(GpuTexture* texture, bool linear, const FieldState* field, bool* newRun,
                         bool* newCommand) noexcept {
    const BatchCommand* run = commands_.empty() ? nullptr : &commands_.back();
    const bool open = run != nullptr && !closed_ && run->step == BatchStep::Quads && run->linear == linear &&
                      (run->field == 0) == (field == nullptr) && (field == nullptr || Field(*run) == *field);
    closed_ = false;
    *newRun = false;
    *newCommand = false;
    if (open && run->texture == texture) return true;
    *newCommand = true;
    // What the call samples, for a command that cannot be pushed.
    const std::size_t units = units_.count;
    const void* group = units_.group;
    std::uint8_t unit = kGroupUnit;
    bool joins = false;
    if (open && (field != nullptr || joinTextures_ == 1)) {
        // Field programs (and backends of one texture a call) sample one
        // texture: only layers of the run's group join.
        joins = texture->Group() != nullptr && run->texture->Group() == texture->Group();
    } else if (open) {
        joins = UnitFor(texture, &unit);
    }
    if (joins) {
        // A joined command shares the run's field state.
        if (Push(BatchCommand{BatchStep::Quads, texture, linear, quads_, 0, 0, {}, run->field, true, unit}))
            return true;
        units_.count = units;
        units_.group = group;
        return false;
    }
    *newRun = true;
    units_.count = 0;
    units_.group = nullptr;
    UnitFor(texture, &unit);
    std::size_t fieldIndex = 0;
    bool pushed = true;
    if (field != nullptr) {
        try {
            fields_.push_back(*field);
            fieldIndex = fields_.size();
        } catch (const std::bad_alloc&) {
            pushed = false;
        }
    }
    if (pushed && !Push(BatchCommand{BatchStep::Quads, texture, linear, quads_, 0, 0, {}, fieldIndex, false, unit})) {
        if (fieldIndex != 0) fields_.pop_back();
        pushed = false;
    }
    if (!pushed) {
        // The run before stays as it was; its units with it.
        units_.count = units;
        units_.group = group;
    }
    return pushed;
}

QuadVertex* QuadBatch::Add(GpuTexture* texture, bool linear, bool* newRun, const FieldState* field) noexcept {
    if (quads_ == capacity_ && !Grow(quads_ + 1)) return nullptr;
    bool newCommand = false;
    if (!StartRun(texture, linear, field, newRun, &newCommand)) return nullptr;
    ++commands_.back().count;
    return base_ + quads_++ * kVerticesPerQuad;
}

QuadVertex* QuadBatch::Reserve(GpuTexture* texture, bool linear, const FieldState* field, std::size_t want,
                               std::size_t* got) noexcept {
    reserved_ = 0;
    roomRun_ = false;
    roomCommand_ = false;
    if (want == 0) want = 1;
    // As much room as asked for where memory allows, else what is left.
    if (capacity_ - quads_ < want && !Grow(quads_ + want) && capacity_ == quads_ && !Grow(quads_ + 1)) return nullptr;
    const bool closed = closed_;
    roomUnits_ = units_;
    if (!StartRun(texture, linear, field, &roomRun_, &roomCommand_)) return nullptr;
    roomClosed_ = closed;
    const std::size_t room = capacity_ - quads_;
    reserved_ = room < want ? room : want;
    *got = reserved_;
    return base_ + quads_ * kVerticesPerQuad;
}

bool QuadBatch::Commit(std::size_t used) noexcept {
    if (used > reserved_) used = reserved_;
    reserved_ = 0;
    const bool began = roomRun_;
    const bool added = roomCommand_;
    roomRun_ = false;
    roomCommand_ = false;
    if (used == 0) {
        // An empty run would be a draw call of nothing.
        if (added) {
            if (began && commands_.back().field != 0) fields_.pop_back();
            commands_.pop_back();
            closed_ = roomClosed_;
            units_ = roomUnits_;
        }
        return false;
    }
    commands_.back().count += used;
    quads_ += used;
    return began;
}

void QuadBatch::AddClear(std::uint32_t colour) noexcept {
    // Whatever came before is covered.
    if (!commands_.empty() && commands_.back().step == BatchStep::Clear) commands_.pop_back();
    Push(BatchCommand{BatchStep::Clear, nullptr, false, 0, 0, colour, {}, 0, false, 0});
}

void QuadBatch::AddFill(const PixelRect& rect, std::uint32_t colour) noexcept {
    Push(BatchCommand{BatchStep::Fill, nullptr, false, 0, 0, colour, rect, 0, false, 0});
}

void QuadBatch::AddPoints(const std::vector<PixelPoint>& points, std::uint32_t colour) noexcept {
    const std::size_t first = points_.size();
    try {
        points_.insert(points_.end(), points.begin(), points.end());
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!Push(BatchCommand{BatchStep::Points, nullptr, false, first, points.size(), colour, {}, 0, false, 0}))
        points_.resize(first);
}

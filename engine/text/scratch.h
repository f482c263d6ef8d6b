// The working memory of immediate calls: one set the engine keeps and
// reuses, grown to the largest text laid out, so that a text laid out once
// lays out again without allocating. A call made while the set is in use
// (from inside an effect or a shaper) gets a set of its own for its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bidi_lay.h"
#include "layout.h"
#include "sprite_font_shaper.h"

namespace sprite_font_detail {

// What the engine keeps between calls at most by default
// (SpriteFontConfig::scratchBytes); a call that needed more gives it all
// back when it ends (it then allocates on every call).
inline constexpr std::size_t kScratchKeepBytes = std::size_t{16} << 20;

struct LayScratch {
    // The text's characters and levels, and which call and reading they are
    // of: shaping and the bidirectional order share one analysis per call.
    BidiText bidi;
    std::uint64_t call = 0;
    const unsigned char* text = nullptr;
    bool markup = false;
    TextDirection direction = TextDirectionAuto;
    bool Holds(const unsigned char* t, bool m, TextDirection d) const noexcept;
    void Hold(const unsigned char* t, bool m, TextDirection d) noexcept;

    // Shaping: each character's font in the chain, whether it needs a
    // shaper, its script; the glyphs a shaper writes.
    std::vector<std::int8_t> fontOf;
    std::vector<std::uint8_t> needs;
    std::vector<std::uint32_t> scriptOf;
    std::vector<ShapedGlyph> shaped;

    // One line in the bidirectional order.
    struct Key {
        std::uint64_t key;  // where its character shows, then its place among that character's glyphs
        std::uint32_t glyph;
        std::uint8_t level;
    };
    struct Shown {
        std::uint32_t glyph;
        std::uint8_t level;
    };
    std::vector<LaidGlyph> glyphs;
    std::vector<GlyphSlot> moved;
    std::vector<std::uint32_t> movedAt;
    std::vector<std::uint8_t> lineLevels;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> positionOf;
    std::vector<Key> keys;
    std::vector<Shown> visual;
    std::vector<float> widths;

    std::size_t Bytes() const noexcept;
};

// Counts calls: an analysis is shared only within the call that made it.
void BeginLayCall() noexcept;
// Counts the bidirectional analyses made (for tests: one per text per call).
void CountBidiAnalysis() noexcept;
std::uint64_t BidiAnalyses() noexcept;

// The engine's set while it is free, else one made for the lease (null
// when memory is short).
class ScratchLease {
public:
    ScratchLease() noexcept;
    ~ScratchLease();
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    LayScratch* get() const noexcept { return scratch_; }
    LayScratch* operator->() const noexcept { return scratch_; }
    explicit operator bool() const noexcept { return scratch_ != nullptr; }

private:
    LayScratch* scratch_ = nullptr;
    bool own_ = false;
};

// Frees the engine's set (when not in use) and the caret stops' line.
void ReleaseLayScratch() noexcept;
void ReleaseCaretScratch() noexcept;
// Frees the shaper's side: the cache of shaped texts and its working memory.
void ReleaseShapingScratch() noexcept;
// The calling thread's kept working memory (scratch, caret line) is freed
// when it ends.
void ReleaseAtThreadEnd() noexcept;
// The faces the installed shaper keeps (0 without one).
std::size_t ShaperKeptFaces() noexcept;
// Drops the cached shapings, words and laid lines of fonts changed since
// they were made (an unload renews the font's generation first).
void DropStaleShapings() noexcept;
void DropStaleLaidLines() noexcept;

}  // namespace sprite_font_detail

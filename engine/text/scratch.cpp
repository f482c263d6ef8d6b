// The immediate calls' working memory, kept from call to call.
#include "scratch.h"

#include <new>
#include <utility>

#include "sprite_font_text.h"
#include "verbs.h"

namespace sprite_font_detail {

namespace {

// Each thread lays out with memory of its own (kept texts on any thread).
thread_local std::uint64_t g_call = 1;

struct Kept {
    LayScratch* scratch = nullptr;
    bool busy = false;
};
thread_local Kept g_kept;

// What a thread kept goes when it ends; armed by its first use, so that the
// kept memory itself is plain thread storage, reached without a call.
struct Reaper {
    bool armed = false;
    ~Reaper() {
        ReleaseLayScratch();
        ReleaseCaretScratch();
    }
};
thread_local Reaper t_reaper;

template <typename T>
std::size_t CapacityBytes(const std::vector<T>& v) noexcept {
    return v.capacity() * sizeof(T);
}

}  // namespace

void BeginLayCall() noexcept { ++g_call; }

// Touching t_reaper constructs this thread's Reaper, which registers its destructor to run when
// the thread ends; until a thread calls this, nothing it kept is freed at its end.
void ReleaseAtThreadEnd() noexcept { t_reaper.armed = true; }

namespace {
thread_local std::uint64_t g_analyses = 0;
}  // namespace

void CountBidiAnalysis() noexcept { ++g_analyses; }
std::uint64_t BidiAnalyses() noexcept { return g_analyses; }

bool LayScratch::Holds(const unsigned char* t, bool m, TextDirection d) const noexcept {
    // Matches only an analysis made during the current call, of the same text pointer (by address,
    // not content), markup and direction. Because g_call starts at 1 and a new set's call is 0, a
    // fresh set never matches, and a null text never does.
    return call == g_call && text == t && t != nullptr && markup == m && direction == d;
}

void LayScratch::Hold(const unsigned char* t, bool m, TextDirection d) noexcept {
    call = g_call;
    text = t;
    markup = m;
    direction = d;
}

std::size_t LayScratch::Bytes() const noexcept {
    // Sums capacities rather than sizes, since cleared vectors stay allocated between calls; this
    // is what the keep limit is checked against.
    return CapacityBytes(bidi.chars) + CapacityBytes(bidi.offsets) + CapacityBytes(bidi.levels) +
           CapacityBytes(bidi.paragraphs) + bidi.scratch.Capacity() * 9 + CapacityBytes(fontOf) +
           CapacityBytes(needs) + CapacityBytes(scriptOf) + CapacityBytes(shaped) + CapacityBytes(glyphs) +
           CapacityBytes(moved) + CapacityBytes(movedAt) + CapacityBytes(lineLevels) + CapacityBytes(order) +
           CapacityBytes(positionOf) + CapacityBytes(keys) + CapacityBytes(visual) + CapacityBytes(widths);
}

ScratchLease::ScratchLease() noexcept {
    // The thread's kept set is lent only when no other lease holds it. It is made on first need,
    // and thread-end release is armed then. A nested call (busy set) or a failed allocation falls
    // through to a private set that this lease owns, which may itself be null.
    if (!g_kept.busy) {
        if (g_kept.scratch == nullptr) {
            g_kept.scratch = new (std::nothrow) LayScratch;
            ReleaseAtThreadEnd();
        }
        if (g_kept.scratch != nullptr) {
            g_kept.busy = true;
            scratch_ = g_kept.scratch;
            return;
        }
    }
    scratch_ = new (std::nothrow) LayScratch;
    own_ = true;
}

ScratchLease::~ScratchLease() {
    if (own_) {
        delete scratch_;
        return;
    }
    if (scratch_ == nullptr) return;
    // Busy is cleared first, because ReleaseLayScratch frees nothing while the set is leased; a
    // set whose capacities exceed scratchBytes is then dropped, so the next call allocates afresh.
    g_kept.busy = false;
    if (scratch_->Bytes() > GetSpriteFontConfig().scratchBytes) ReleaseLayScratch();
}

void ReleaseLayScratch() noexcept {
    if (g_kept.busy) return;
    delete g_kept.scratch;
    g_kept.scratch = nullptr;
}

}  // namespace sprite_font_detail

void sprite_font_detail::DropStaleEntries() noexcept {
    DropStaleShapings();
    DropStaleLaidLines();
}

SpriteFontMemoryStats GetSpriteFontMemoryStats() noexcept {
    using namespace sprite_font_detail;
    const SpriteFontConfig& c = GetSpriteFontConfig();
    const SpriteFontShapingStats s = GetSpriteFontShapingStats();
    // The counters are 64-bit everywhere; a cache is held within a size_t's reach.
    return {{static_cast<std::size_t>(s.cachedBytes), c.shapedTextBytes},
            {static_cast<std::size_t>(s.cachedWordBytes), c.shapedWordBytes},
            {LaidLinesBytes(), c.laidLineBytes},
            {g_kept.scratch != nullptr ? g_kept.scratch->Bytes() : 0, c.scratchBytes},
            {ShaperKeptFaces(), c.shaperFaces}};
}

void ReleaseSpriteFontScratch() noexcept {
    sprite_font_detail::ReleaseLaidLines();
    // Runs on the calling thread only, and a set still leased stays allocated.
    sprite_font_detail::ReleaseLayScratch();
    sprite_font_detail::ReleaseCaretScratch();
    sprite_font_detail::ReleaseShapingScratch();
}

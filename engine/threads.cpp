// The lock between the drawing thread's changes and other threads' layouts:
// shared by layouts, whole for a change, a waiting change first.
#include "threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sprite_font_detail {

namespace {

// layouts counts layouts that hold the lock, waiting counts queued changes, and changing is set
// while a change runs. All of these, and the drawing thread's id, are read and written only under
// mutex; a single condition variable wakes both sides.
struct ChangeLock {
    std::mutex mutex;
    std::condition_variable turn;
    unsigned layouts = 0, waiting = 0;
    bool changing = false;
    std::thread::id drawing{};
};

ChangeLock& TheLock() noexcept {
    static ChangeLock lock;
    return lock;
}

}  // namespace

void Mutex::lock() noexcept { mutex_.lock(); }
void Mutex::unlock() noexcept { mutex_.unlock(); }

void TakeDrawingThread() noexcept {
    ChangeLock& l = TheLock();
    const std::lock_guard hold(l.mutex);
    l.drawing = std::this_thread::get_id();
}

void BeginChange() noexcept {
    ChangeLock& l = TheLock();
    std::unique_lock hold(l.mutex);
    ++l.waiting;
    // waiting is raised before the wait, so new layouts hold back while this change waits for the
    // running change and layouts to end.
    l.turn.wait(hold, [&] { return !l.changing && l.layouts == 0; });
    --l.waiting;
    l.changing = true;
}

void EndChange() noexcept {
    ChangeLock& l = TheLock();
    {
        const std::lock_guard hold(l.mutex);
        l.changing = false;
    }
    // Wakes both queued changes and layouts that were held back by the change.
    l.turn.notify_all();
}

bool BeginLayout() noexcept {
    ChangeLock& l = TheLock();
    std::unique_lock hold(l.mutex);
    // The drawing thread leaves the counts untouched; its false goes to EndLayout, which then does
    // nothing.
    if (l.drawing == std::this_thread::get_id()) return false;
    // Waiting for queued changes as well as a running one is what keeps a stream of layouts from
    // starving a change.
    l.turn.wait(hold, [&] { return !l.changing && l.waiting == 0; });
    ++l.layouts;
    return true;
}

void EndLayout(bool held) noexcept {
    if (!held) return;
    ChangeLock& l = TheLock();
    bool last;
    {
        const std::lock_guard hold(l.mutex);
        last = --l.layouts == 0;
    }
    // Only the last layout to end wakes the others, since a change waits for layouts to reach
    // zero.
    if (last) l.turn.notify_all();
}

}  // namespace sprite_font_detail

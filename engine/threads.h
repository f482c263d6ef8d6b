// Who may run at once. One thread (the one that set the engine up) loads,
// unloads, changes fonts and draws; any thread may lay out kept texts.
// Changes wait until no layout of another thread runs, and layouts wait
// while a change waits, so a stream of layouts cannot hold a load back.
#pragma once

#include <mutex>

namespace sprite_font_detail {

// A mutex whose lock and unlock are a call each (std::lock_guard takes it).
class Mutex {
public:
    void lock() noexcept;
    void unlock() noexcept;

private:
    std::mutex mutex_;
};

// Makes the calling thread the one that changes and draws.
void TakeDrawingThread() noexcept;

void BeginChange() noexcept;
void EndChange() noexcept;
// False on the drawing thread, which needs no lock against itself.
bool BeginLayout() noexcept;
void EndLayout(bool held) noexcept;

// A change to what layouts read: fonts, their chains and styles, the shaper.
struct ChangeGuard {
    ChangeGuard() noexcept { BeginChange(); }
    ~ChangeGuard() { EndChange(); }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;
};

// A layout (a kept text's call) that may run beside others.
struct LayoutGuard {
    LayoutGuard() noexcept : held_(BeginLayout()) {}
    ~LayoutGuard() { EndLayout(held_); }
    LayoutGuard(const LayoutGuard&) = delete;
    LayoutGuard& operator=(const LayoutGuard&) = delete;

private:
    bool held_;
};

}  // namespace sprite_font_detail

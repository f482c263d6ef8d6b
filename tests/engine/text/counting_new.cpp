// Every ordinary form of new and delete replaced, so that whatever new
// hands out its matching delete frees (the sanitizers check the pairs);
// they pair malloc with free, which the compiler cannot see through.
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_bytes{0};
std::atomic<std::size_t> g_live{0};
std::atomic<bool> g_refusing{false};

// A counted allocation passes here: a debugger's breakpoint finds who made it.
[[gnu::noinline]] void CountedAllocation(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    asm volatile("");
}

void* Counted(std::size_t size) noexcept {
    if (g_refusing.load(std::memory_order_relaxed)) return nullptr;
    if (g_counting.load(std::memory_order_relaxed)) CountedAllocation(size);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

void Free(void* p) noexcept {
    if (p != nullptr) g_live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void counting_new::Start() noexcept {
    g_allocations = 0;
    g_bytes = 0;
    g_counting = true;
}

std::size_t counting_new::Stop() noexcept {
    g_counting = false;
    return g_allocations.load();
}

std::size_t counting_new::Bytes() noexcept { return g_bytes.load(); }

std::size_t counting_new::LiveBytes() noexcept { return g_live.load(); }
void counting_new::Refuse(bool on) noexcept { g_refusing = on; }

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

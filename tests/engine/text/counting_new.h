// Counts the allocations of the whole test program between Start and Stop
// (counting_new.cpp replaces the global operator new and delete).
#pragma once

#include <cstddef>

namespace counting_new {

void Start() noexcept;
// The allocations since Start.
std::size_t Stop() noexcept;
// The bytes those allocations asked for (read after Stop).
std::size_t Bytes() noexcept;
// The heap bytes that what new handed out holds now, counting or not
// (malloc's usable sizes: what it asked for and malloc's rounding up).
std::size_t LiveBytes() noexcept;
// While on, every form of new fails (the throwing ones throw
// std::bad_alloc): what the engine does when memory runs short.
void Refuse(bool on) noexcept;

}  // namespace counting_new

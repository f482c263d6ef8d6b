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
// While on, every form of new fails (the throwing ones throw
// std::bad_alloc): what the engine does when memory runs short.
void Refuse(bool on) noexcept;

}  // namespace counting_new

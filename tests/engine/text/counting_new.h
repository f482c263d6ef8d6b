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

}  // namespace counting_new

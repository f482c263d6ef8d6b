#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

// Rows that double their input, family/<size> for each size (ascending,
// each twice the one before), timed by the row itself (manual time, CPU
// time of the process). bench/targets.py judges every step of a family
// registered in its DOUBLING list: the time of one size over the size
// before, at most 2.2, where a cost linear in the input gives 2.
using DoublingRow = void (*)(benchmark::State&);  // its size in state.range(0)
void RegisterDoubling(const char* family, std::initializer_list<std::int64_t> sizes, DoublingRow row);

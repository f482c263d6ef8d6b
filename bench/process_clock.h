#pragma once

#include <ctime>

// CPU time of the whole process, the GL driver's threads included: on a
// machine shared with other work, waiting is not the path's cost.
inline double ProcessCpuSeconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU time of the calling thread alone: what a frame costs where a GPU,
// not the driver's threads, fills the pixels.
inline double ThreadCpuSeconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

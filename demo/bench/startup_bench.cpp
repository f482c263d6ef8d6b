// Start-up to the first finished frame, in a process of its own
// (spritefont_demo_bench_startup): one platform per process.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "demo_bench.h"

extern char** environ;

namespace {

// Runs the start-up program, which prints its own milliseconds from main to
// the first frame read back; the whole process's time is a counter.
void BM_StartupToFirstFrame(benchmark::State& state) {
    double processSeconds = 0.0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char sdl[] = "sdl";
        char* argv[] = {const_cast<char*>(STARTUP_EXE), state.range(0) ? sdl : nullptr, nullptr};
        const auto start = BenchClock::now();
        pid_t child = 0;
        const int spawned = posix_spawn(&child, STARTUP_EXE, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string text;
        char chunk[256];
        for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        if (spawned == 0) waitpid(child, &status, 0);
        processSeconds += SecondsSince(start);
        double ms = 0.0;
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(text.c_str(), "first_frame_ms %lf", &ms) != 1) {
            state.SkipWithError("the start-up program failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["process_ms"] =
        benchmark::Counter(processSeconds * 1000.0 / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_StartupToFirstFrame)->Name("startup/first_frame")->Arg(0)->UseManualTime()->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->Name("startup/first_frame_sdl")->Arg(1)->UseManualTime()->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// What drawing in an application's GL context adds per frame: saving the
// state we change, setting ours and putting the application's back, timed
// alone in that context (the whole way of its glyphs is in draw_bench.cpp,
// gl_context_whole_way beside gl_whole_way).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench_screen.h"
#include "gl/gl_state.h"
#include "process_clock.h"

namespace {

void BM_StateSaveRestore(benchmark::State& state) {
    BenchGlContextScreen();
    UseGlContext();
    GlFunctions gl{};
    if (!gl.Load([](const char* name) { return SDL_GL_GetProcAddress(name); })) {
        state.SkipWithError("no GL 3.3 entry points");
        return;
    }
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        GlSavedState saved;
        saved.Save(gl);
        ApplyDrawState(gl, GlDrawState{0, 0, 0});
        saved.Restore(gl);
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
}
BENCHMARK(BM_StateSaveRestore)->Name("gl_context/state_save_restore")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

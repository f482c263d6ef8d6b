// The peer baseline: Dear ImGui 1.86 (Debian's libimgui-dev) laying out the
// same 40-glyph lines, the same glyph counts, in the same process and run:
//   imgui/add_text/N       - ImDrawList::AddText of every line: layout,
//                            vertices and indices, ready for a renderer;
//   imgui/calc_text_size/N - ImFont::CalcTextSizeA of every line.
// The face is DejaVu Sans at 44 px, the demonstration font's line height
// (ImGui's own font scaled to 44 px when DejaVu Sans is missing). The atlas
// is built once; no window or GL is needed, ImGui only writes its buffers.
// Every line starts at the same point inside the clip rectangle, so every
// glyph is laid out and written (text outside it would be skipped whole).
// CPU time of the process and ns per glyph of the text, like text/* and
// draw/* beside it.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>

#include "process_clock.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr float kPixels = 44.0f;

// One context for the process, its atlas built and one frame begun so that
// the shared draw data (font, white texel, tessellation tables) is set.
ImFont* Font() {
    static ImFont* font = [] {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        // Lets a list pass 64K vertices with 16-bit indices, as a renderer
        // that draws 100,000 glyphs a frame must allow.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        ImFont* face = nullptr;
#ifdef DEJAVU_SANS_FILE
        face = io.Fonts->AddFontFromFileTTF(DEJAVU_SANS_FILE, kPixels);
#endif
        if (face == nullptr) {
            std::fprintf(stderr, "imgui baseline: DejaVu Sans not loaded, ImGui's own font at %.0f px\n",
                         static_cast<double>(kPixels));
            ImFontConfig config;
            config.SizePixels = kPixels;
            face = io.Fonts->AddFontDefault(&config);
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
        ImGui::EndFrame();
        return face;
    }();
    return font;
}

void SetCounters(benchmark::State& state, std::int32_t lines) {
    const double glyphs = static_cast<double>(lines) * kLineGlyphs;
    state.counters["glyphs"] = benchmark::Counter(glyphs);
    state.counters["per_glyph"] = benchmark::Counter(
        glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A draw list of our own, reset every frame as ImGui resets its lists: the
// buffers keep their capacity, so a steady frame only writes.
void BM_ImGuiAddText(benchmark::State& state) {
    ImFont* font = Font();
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    ImDrawList list(ImGui::GetDrawListSharedData());
    const ImVec2 origin(0.0f, 100.0f);
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(0.0f, 0.0f), ImVec2(4096.0f, 4096.0f));
        list.PushTextureID(font->ContainerAtlas->TexID);
        for (std::int32_t line = 0; line < lines; ++line)
            list.AddText(font, kPixels, origin, IM_COL32_WHITE, kLine, kLine + kLineGlyphs);
        benchmark::DoNotOptimize(list.VtxBuffer.Data);
        benchmark::DoNotOptimize(list.IdxBuffer.Data);
        benchmark::ClobberMemory();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["quads"] = benchmark::Counter(static_cast<double>(list.VtxBuffer.Size / 4));
    state.counters["draw_cmds"] = benchmark::Counter(static_cast<double>(list.CmdBuffer.Size));
    SetCounters(state, lines);
}

void BM_ImGuiCalcTextSize(benchmark::State& state) {
    const ImFont* font = Font();
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        float sum = 0.0f;
        for (std::int32_t line = 0; line < lines; ++line) {
            ImVec2 size = font->CalcTextSizeA(kPixels, FLT_MAX, 0.0f, kLine, kLine + kLineGlyphs);
            benchmark::DoNotOptimize(size);
            sum += size.x;
        }
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    SetCounters(state, lines);
}

[[maybe_unused]] const int registered = [] {
    for (const std::int64_t glyphs : {160, 10000, 100000}) {
        benchmark::RegisterBenchmark(("imgui/add_text/" + std::to_string(glyphs)).c_str(), BM_ImGuiAddText)
            ->Arg(glyphs)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("imgui/calc_text_size/" + std::to_string(glyphs)).c_str(),
                                     BM_ImGuiCalcTextSize)
            ->Arg(glyphs)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace

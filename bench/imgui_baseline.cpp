// The peer baseline: Dear ImGui 1.86 (Debian's libimgui-dev) laying out the
// same 40-glyph lines, the same glyph counts, in the same process and run:
//   imgui/add_text/N       - ImDrawList::AddText of every line: layout,
//                            vertices and indices, ready for a renderer;
//   imgui/calc_text_size/N - ImFont::CalcTextSizeA of every line;
//   imgui/add_text_wrapped/12 - AddText of the UTF-8 Latin paragraph of
//                            latin_text.h with a wrap width, the narrowest
//                            at which ImGui breaks it into 12 lines: the peer
//                            of kept/wrapped/12, per character of the text.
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
#include <cstring>
#include <string>

#include "latin_text.h"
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

// The narrowest wrap width at which ImGui breaks text into lines lines, or
// 0 when none does.
float ImGuiWrapWidthFor(const ImFont* font, const char* text, int lines) {
    const char* end = text + std::strlen(text);
    const auto linesAt = [&](float width) {
        const ImVec2 size = font->CalcTextSizeA(kPixels, FLT_MAX, width, text, end);
        return static_cast<int>(size.y / kPixels + 0.5f);
    };
    int low = 1, high = static_cast<int>(font->CalcTextSizeA(kPixels, FLT_MAX, 0.0f, text, end).x) + 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (linesAt(static_cast<float>(mid)) <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    return linesAt(static_cast<float>(low)) == lines ? static_cast<float>(low) : 0.0f;
}

// As BM_ImGuiAddText, one paragraph wrapped by AddText itself each frame.
void BM_ImGuiAddTextWrapped(benchmark::State& state) {
    ImFont* font = Font();
    const auto lines = static_cast<int>(state.range(0));
    const float width = ImGuiWrapWidthFor(font, kLatinParagraph, lines);
    if (width <= 0.0f) {
        state.SkipWithError("no wrap width breaks the paragraph into the lines asked for");
        return;
    }
    const char* end = kLatinParagraph + std::strlen(kLatinParagraph);
    ImDrawList list(ImGui::GetDrawListSharedData());
    const ImVec2 origin(0.0f, 100.0f);
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(0.0f, 0.0f), ImVec2(4096.0f, 4096.0f));
        list.PushTextureID(font->ContainerAtlas->TexID);
        list.AddText(font, kPixels, origin, IM_COL32_WHITE, kLatinParagraph, end, width);
        benchmark::DoNotOptimize(list.VtxBuffer.Data);
        benchmark::DoNotOptimize(list.IdxBuffer.Data);
        benchmark::ClobberMemory();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    const double characters = static_cast<double>(Utf8Characters(kLatinParagraph));
    state.counters["wrap_width"] = benchmark::Counter(static_cast<double>(width));
    state.counters["quads"] = benchmark::Counter(static_cast<double>(list.VtxBuffer.Size / 4));
    state.counters["glyphs"] = benchmark::Counter(characters);
    state.counters["per_glyph"] = benchmark::Counter(
        characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    benchmark::RegisterBenchmark("imgui/add_text_wrapped/12", BM_ImGuiAddTextWrapped)
        ->Arg(12)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return 0;
}();

}  // namespace

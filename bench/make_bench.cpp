// Baking a large face the way spritefont_make does by default:
//   make/cjk_7696 - MakeFaceBlock of Noto Sans CJK (face 0 of the installed
//                   NotoSansCJK-Regular.ttc) at 24 px: the Windows-1252
//                   characters and the first 7,696 CJK Unified Ideographs,
//                   U+4E00..U+6C0F (the face has every one), on 2048-pixel
//                   pages with the default compression. Wall time of the
//                   whole bake, file already read; the goal is 10 s on a
//                   two-core machine.
// glyphs is how many glyphs the font holds, bytes the size of the block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "font_block.h"
#include "truetype.h"

namespace {

constexpr std::uint32_t kFirst = 0x4E00, kCount = 7696;

void BM_MakeCjk(benchmark::State& state) {
    std::vector<std::uint8_t> face;
    std::string error;
    if (!sftools::ReadFile(NOTO_CJK_TTC_FILE, &face, &error)) {
        state.SkipWithError(("the face cannot be read: " + error).c_str());
        return;
    }
    std::vector<std::uint32_t> characters;
    for (std::uint32_t c = kFirst; c < kFirst + kCount; ++c) characters.push_back(c);
    font_maker::Style style;
    style.pixelSize = 24;
    std::vector<std::uint8_t> block;
    for (auto _ : state) {
        std::vector<std::string> notes;
        const auto status = font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {},
                                                      font_maker::Packing::Tight, &block, &notes, characters);
        if (!status.ok()) {
            state.SkipWithError(status.message.c_str());
            return;
        }
    }
    const auto font = sftools::UnpackFont(block);
    state.counters["glyphs"] = font ? static_cast<double>(font->chunks.glyphs.size()) : 0.0;
    state.counters["bytes"] = static_cast<double>(block.size());
}

}  // namespace

// A few seconds a bake: three of them, whatever the repetitions asked for.
BENCHMARK(BM_MakeCjk)->Name("make/cjk_7696")->UseRealTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

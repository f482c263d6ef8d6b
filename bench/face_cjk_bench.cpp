// Glyphs made at run time from Noto Sans CJK (face 0 of the installed
// NotoSansCJK-Regular.ttc) at 24 px, against bare FreeType and SDL_ttf:
//   face_cjk/first_200        - CPU time of a frame on our GL offscreen screen
//                               that rasterises, packs and uploads 200 new
//                               ideographs (a face font loaded anew, its load
//                               untimed), minus the same frame drawn again
//                               with them resident; per_glyph of that
//                               difference. uploaded_over_rects is what the
//                               first frame uploaded over 4 bytes a texel of
//                               the glyphs' rectangles (from the quads),
//                               resident_uploaded_bytes what the second sent
//                               and first_frame_calls the first's draw calls;
//   face_cjk/bare_freetype_200 - FT_Get_Char_Index, FT_Load_Glyph
//                               (FT_LOAD_DEFAULT) and FT_Render_Glyph of the
//                               same 200, one face reused, nothing else;
//   face_cjk/screen/{sdl_ttf,ours_software,ours_gl}/{first,steady}
//                             - a screen of 2,000 distinct ideographs (50 lines
//                               of 40, 1000 x 1760 pixels). sdl_ttf: as an SDL
//                               game draws text (TTF_OpenFontIndex,
//                               TTF_RenderUTF8_Blended, a texture made from
//                               the surface, SDL_RenderCopy, the texture
//                               destroyed; each line every frame) on SDL's
//                               software renderer, made with
//                               SDL_CreateSoftwareRenderer on a surface.
//                               ours_software: a face font drawn by a screen
//                               of ours over such a renderer
//                               (OpenScreenOnRenderer); ours_gl: the same on a
//                               GL offscreen screen of ours, that size.
//                               first: the frame after the font opened (its
//                               load untimed); steady: any later frame. CPU
//                               time of the process from the first line to the
//                               present (the driver's fill threads included),
//                               the clear before it untimed; thread_ms is the
//                               calling thread's alone. steady_uploaded_bytes
//                               is what our steady frames sent;
//   face_cjk/mixed_chain      - lines mixing a baked Latin font (the same
//                               face baked by the maker) and the face font
//                               that is its fallback, on our GL offscreen
//                               screen: calls_per_frame counts the draw calls
//                               of a frame with every glyph resident;
//   face_cjk/storm            - a face font with a 1 MiB budget drawing 5,000
//                               new ideographs a frame for four frames:
//                               page_bytes_over_budget is the most page
//                               memory (4 bytes a texel of every page) seen
//                               after any line, over the budget (the font
//                               grows to at most budgetGrowth, 4, times it);
//   face_cjk/budget/{room,tight,hard}
//                             - the same 750 distinct ideographs every frame
//                               (25 lines of 30) on our GL screen: room, the
//                               default 8 MiB budget; tight, a 1 MiB budget
//                               that may grow (the default budgetGrowth);
//                               hard, 1 MiB that may not (budgetGrowth 1).
//                               CPU time of a steady frame (four frames
//                               drawn first, untimed); rasterised_per_frame
//                               and rasterised_again_per_frame (glyphs
//                               rasterised again within their frame) of the
//                               timed frames; page_bytes_over_budget, the
//                               pages over the budget asked; calls_per_frame;
//   face_cjk/second_size      - a second size of a face font (24 px, 200
//                               glyphs drawn) made by its first call at
//                               40 px: size_ms its CPU time (the timed
//                               figure), size_bytes the heap it holds after
//                               (glibc's mallinfo2), glyph_bytes what
//                               measuring 200 glyphs at that size adds; beside
//                               it, load_ms and load_bytes of loading the
//                               same face again as a font of 40 px, the way
//                               a second size was had before;
//   face_cjk/first_frame/{static,variable}
//                             - the first frame of 94 Latin glyphs of Noto Sans
//                               at 24 px, loaded anew (untimed): Debian's static
//                               face, and the variable face from npm at
//                               wght=700: CPU time of the frame;
//   face_cjk/block/{lines,columns}
//                             - the same 750 resident ideographs drawn as a
//                               wrapped block (30 a line) in lines and in
//                               columns (TextDirectionTtb, each glyph turned
//                               back upright): CPU time of a frame.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include <spritefont/sprite_font_face.h>

#include "bench_screen.h"
#include "file_io.h"
#include "font_block.h"
#include "font_extras.h"
#include "process_clock.h"
#include "sdl_renderer_screen.h"
#include "truetype.h"

namespace {

constexpr std::int32_t kPixelSize = 24;
constexpr std::int32_t kLinePitch = 34;
constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr char32_t kNewGlyphsFrom = 0x5000;  // the 200 of the first frame and of bare FreeType

// Up to U+FFFF: the ideographs here are all in the basic plane.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// count lines of perLine consecutive ideographs from first: all distinct.
std::vector<std::string> IdeographLines(char32_t first, std::int32_t count, std::int32_t perLine) {
    std::vector<std::string> lines(static_cast<std::size_t>(count));
    for (std::int32_t line = 0; line < count; ++line)
        for (std::int32_t k = 0; k < perLine; ++k)
            AppendUtf8(lines[static_cast<std::size_t>(line)], first + static_cast<char32_t>(line * perLine + k));
    return lines;
}

FontId LoadFace(const FaceOptions& options = FaceOptions{.pixelSize = kPixelSize}) {
    return LoadSpriteFontFace(AutoId, NOTO_CJK_TTC_FILE, options);
}

// The bytes sent since the given stats.
std::uint64_t UploadedSince(FontId font, const FaceStats& before) {
    return GetSpriteFontFaceStats(font).bytesUploaded - before.bytesUploaded;
}

// 200 ideographs, 10 lines of 20 (480 px wide, on the screen).
const std::vector<std::string>& Lines200() {
    static const std::vector<std::string> lines = IdeographLines(kNewGlyphsFrom, 10, 20);
    return lines;
}

void DrawLines(Screen& screen, FontId font, const std::vector<std::string>& lines) {
    screen.BeginSprite3D();
    for (std::size_t line = 0; line < lines.size(); ++line)
        DrawSpriteText({.font = font, .text = lines[line].c_str(), .size = 1.0f, .transparency = 255.0f, .x = 8,
                        .y = 8 + static_cast<std::int32_t>(line) * kLinePitch});
    screen.EndSprite3D();
    screen.Flip();
}

// 4 bytes a texel of every rectangle the lines' glyphs have on their pages.
// The glyphs are resident, so asking for the quads places nothing.
std::uint64_t RectBytes(FontId font, const std::vector<std::string>& lines) {
    std::uint64_t bytes = 0;
    std::vector<GlyphQuad> quads;
    for (const std::string& line : lines) {
        quads.resize(GetSpriteTextQuads({.font = font, .text = line.c_str(), .size = 1.0f, .x = 0, .y = 0}, nullptr,
                                         0));
        quads.resize(GetSpriteTextQuads({.font = font, .text = line.c_str(), .size = 1.0f, .x = 0, .y = 0},
                                         quads.data(), quads.size()));
        for (const GlyphQuad& q : quads)
            bytes += 4 * static_cast<std::uint64_t>(q.srcWidth) * static_cast<std::uint64_t>(q.srcHeight);
    }
    return bytes;
}

void BM_First200(benchmark::State& state) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    const std::vector<std::string>& lines = Lines200();
    double first = 0.0, resident = 0.0, overRects = 0.0;
    std::uint64_t residentUploaded = 0, rasterised = 0, firstCalls = 0;
    for (auto _ : state) {
        const FontId font = LoadFace();
        if (font == 0) {
            state.SkipWithError(GetSpriteFontFaceError());
            return;
        }
        const FaceStats loaded = GetSpriteFontFaceStats(font);
        const std::uint64_t calls = screen.Stats().geometryCalls;
        double start = ProcessCpuSeconds();
        DrawLines(screen, font, lines);
        const double firstFrame = ProcessCpuSeconds() - start;
        firstCalls = std::max(firstCalls, screen.Stats().geometryCalls - calls);
        const FaceStats drawn = GetSpriteFontFaceStats(font);
        start = ProcessCpuSeconds();
        DrawLines(screen, font, lines);
        const double residentFrame = ProcessCpuSeconds() - start;
        state.SetIterationTime(firstFrame - residentFrame);
        first += firstFrame;
        resident += residentFrame;
        residentUploaded += UploadedSince(font, drawn);
        rasterised += drawn.rasterised - loaded.rasterised;
        // The worst iteration's figure: any whole-page upload shows.
        const std::uint64_t rects = RectBytes(font, lines);
        const double ratio = rects == 0 ? 0.0 : static_cast<double>(drawn.bytesUploaded - loaded.bytesUploaded) /
                                                     static_cast<double>(rects);
        overRects = std::max(overRects, ratio);
        UnloadSpriteFont(font);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["first_ms"] = benchmark::Counter(first / n * 1e3);
    state.counters["resident_ms"] = benchmark::Counter(resident / n * 1e3);
    state.counters["first_frame_calls"] = benchmark::Counter(static_cast<double>(firstCalls));
    state.counters["rasterised_per_frame"] = benchmark::Counter(static_cast<double>(rasterised) / n);
    state.counters["resident_uploaded_bytes"] = benchmark::Counter(static_cast<double>(residentUploaded));
    state.counters["uploaded_over_rects"] = benchmark::Counter(overRects);
    state.counters["per_glyph"] =
        benchmark::Counter(200.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BareFreeType200(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, NOTO_CJK_TTC_FILE, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        state.SkipWithError("FreeType did not open the face");
        if (library) FT_Done_FreeType(library);
        return;
    }
    std::vector<char32_t> characters;
    for (char32_t c = kNewGlyphsFrom; c < kNewGlyphsFrom + 200; ++c) characters.push_back(c);
    std::uint64_t ink = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        for (const char32_t c : characters) {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                ink += face->glyph->bitmap.rows;
        }
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    benchmark::DoNotOptimize(ink);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.counters["per_glyph"] = benchmark::Counter(
        static_cast<double>(characters.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The screen of 2,000 ideographs, and the software renderer both sides draw it on.
constexpr std::int32_t kScreenLines = 50, kScreenPerLine = 40;
constexpr int kTargetWidth = 1000, kTargetHeight = 1760;

const std::vector<std::string>& ScreenLines() {
    static const std::vector<std::string> lines = IdeographLines(kFirstIdeograph, kScreenLines, kScreenPerLine);
    return lines;
}

struct SoftwareTarget {
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    std::unique_ptr<SDL_Surface, Free> surface{
        SDL_CreateRGBSurfaceWithFormat(0, kTargetWidth, kTargetHeight, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, Free> renderer{surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr};

    // Untimed: every pixel written once, so no frame pays for fresh memory.
    void Clear() const {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        SDL_RenderFlush(renderer.get());
    }
};

enum class Frame { First, Steady };

void BM_ScreenSdlTtf(benchmark::State& state, Frame kind) {
    BenchScreen();
    const SoftwareTarget target;
    if (!target.renderer || (TTF_WasInit() == 0 && TTF_Init() != 0)) {
        state.SkipWithError("no software renderer or SDL_ttf");
        return;
    }
    SDL_Renderer* r = target.renderer.get();
    const std::vector<std::string>& lines = ScreenLines();
    const auto frame = [&](TTF_Font* font) {
        for (std::size_t line = 0; line < lines.size(); ++line) {
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, lines[line].c_str(), SDL_Color{255, 255, 255, 255});
            if (text == nullptr) continue;
            SDL_Texture* texture = SDL_CreateTextureFromSurface(r, text);
            if (texture != nullptr) {
                const SDL_Rect to{8, 8 + static_cast<int>(line) * kLinePitch, text->w, text->h};
                SDL_RenderCopy(r, texture, nullptr, &to);
                SDL_DestroyTexture(texture);  // draws the queued copy first
            }
            SDL_FreeSurface(text);
        }
        SDL_RenderPresent(r);
    };
    TTF_Font* font = kind == Frame::Steady ? TTF_OpenFontIndex(NOTO_CJK_TTC_FILE, kPixelSize, 0) : nullptr;
    if (font != nullptr) {
        target.Clear();
        frame(font);  // untimed: what a first frame makes is made
    }
    double thread = 0.0;
    for (auto _ : state) {
        if (kind == Frame::First) font = TTF_OpenFontIndex(NOTO_CJK_TTC_FILE, kPixelSize, 0);
        if (font == nullptr) {
            state.SkipWithError("SDL_ttf did not open the face");
            return;
        }
        target.Clear();
        const double start = ProcessCpuSeconds(), threadStart = ThreadCpuSeconds();
        frame(font);
        state.SetIterationTime(ProcessCpuSeconds() - start);
        thread += ThreadCpuSeconds() - threadStart;
        if (kind == Frame::First) TTF_CloseFont(font), font = nullptr;
    }
    if (font != nullptr) TTF_CloseFont(font);
    if (state.iterations() > 0)
        state.counters["thread_ms"] = benchmark::Counter(thread / static_cast<double>(state.iterations()) * 1e3);
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(kScreenLines * kScreenPerLine),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Ours on the software renderer both sides share, or on a GL offscreen
// screen of ours the target's size.
enum class Renderer { Software, Gl };

void BM_ScreenOurs(benchmark::State& state, Frame kind, Renderer renderer) {
    Screen& main = BenchScreen();
    const SoftwareTarget target;
    PlatformStatus status;
    std::unique_ptr<Screen> screen;
    if (renderer == Renderer::Gl) {
        screen = OpenBenchGlScreen(kTargetWidth, kTargetHeight);
    } else if (target.renderer) {
        screen = OpenScreenOnRenderer(target.renderer.get(), &status);
        if (screen) {
            screen->SetSprite3DQuality(1);
            screen->EnablePngDecoder();
        }
    }
    if (!screen) {
        state.SkipWithError(("no screen to draw on: " + status.detail).c_str());
        return;
    }
    SetSpritePlatform(screen.get());
    // Untimed: every pixel written once, and on GL the frame before finished.
    const auto clear = [&] {
        if (renderer == Renderer::Software) {
            target.Clear();
            return;
        }
        screen->Clear(0);
        screen->Flip();
    };
    const std::vector<std::string>& lines = ScreenLines();
    const auto frame = [&](FontId font) {
        screen->BeginSprite3D();
        for (std::size_t line = 0; line < lines.size(); ++line)
            DrawSpriteText({.font = font, .text = lines[line].c_str(), .size = 1.0f, .transparency = 255.0f, .x = 8,
                            .y = 8 + static_cast<std::int32_t>(line) * kLinePitch});
        screen->EndSprite3D();
        screen->Flip();
    };
    FontId font = kind == Frame::Steady ? LoadFace() : 0;
    if (font != 0) {
        clear();
        frame(font);  // untimed: the glyphs reach the pages
    }
    const FaceStats steadyFrom = GetSpriteFontFaceStats(font);
    std::uint64_t rasterised = 0;
    double thread = 0.0;
    for (auto _ : state) {
        if (kind == Frame::First) font = LoadFace();
        if (font == 0) {
            state.SkipWithError(GetSpriteFontFaceError());
            break;
        }
        clear();
        const double start = ProcessCpuSeconds(), threadStart = ThreadCpuSeconds();
        frame(font);
        state.SetIterationTime(ProcessCpuSeconds() - start);
        thread += ThreadCpuSeconds() - threadStart;
        if (kind == Frame::First) {
            rasterised += GetSpriteFontFaceStats(font).rasterised;
            UnloadSpriteFont(font);
            font = 0;
        }
    }
    if (kind == Frame::Steady && font != 0)
        state.counters["steady_uploaded_bytes"] = benchmark::Counter(static_cast<double>(UploadedSince(font, steadyFrom)));
    if (state.iterations() > 0) {
        const auto n = static_cast<double>(state.iterations());
        state.counters["thread_ms"] = benchmark::Counter(thread / n * 1e3);
        if (kind == Frame::First) state.counters["rasterised_per_frame"] = benchmark::Counter(static_cast<double>(rasterised) / n);
    }
    if (font != 0) UnloadSpriteFont(font);
    SetSpritePlatform(&main);
    screen.reset();
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(kScreenLines * kScreenPerLine),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Windows-1252 of the same face, baked as spritefont_make bakes it.
FontId BakedLatin() {
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> face, out;
        std::string error;
        if (!sftools::ReadFile(NOTO_CJK_TTC_FILE, &face, &error)) return out;
        font_maker::Style style;
        style.pixelSize = kPixelSize;
        std::vector<std::string> notes;
        if (!font_maker::MakeFaceBlock(face, style, CodePageWindows1252, true, {}, font_maker::Packing::Tight, &out,
                                       &notes)
                 .ok())
            out.clear();
        return out;
    }();
    return block.empty() ? 0 : LoadSpriteFont(AutoId, block.data(), block.size());
}

void BM_MixedChain(benchmark::State& state) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    const FontId latin = BakedLatin(), face = LoadFace();
    if (latin == 0 || face == 0) {
        state.SkipWithError("the baked or the face font did not load");
        if (latin) UnloadSpriteFont(latin);
        if (face) UnloadSpriteFont(face);
        return;
    }
    SetSpriteFontFallbacks(latin, &face, 1);
    const std::vector<std::string> lines = {
        "Score 1200 \xE5\x90\x8D\xE5\x89\x8D Player \xE6\x9D\xB1\xE4\xBA\xAC Level 7",
        "\xE6\xBC\xA2\xE5\xAD\x97 test \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 OK \xE4\xB8\x96\xE7\x95\x8C end",
        "HP 85/100 \xE6\x94\xBB\xE6\x92\x83 MP 40 \xE9\x98\xB2\xE5\xBE\xA1 Gold 999",
    };
    const auto frame = [&] {
        const std::uint64_t calls = screen.Stats().geometryCalls;
        DrawLines(screen, latin, lines);
        return screen.Stats().geometryCalls - calls;
    };
    const std::uint64_t firstCalls = frame();
    std::uint64_t calls = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        calls = frame();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls));
    state.counters["first_frame_calls"] = benchmark::Counter(static_cast<double>(firstCalls));
    UnloadSpriteFont(latin);
    UnloadSpriteFont(face);
}

// 4 bytes a texel of every page the font has now.
std::uint64_t PageBytes(FontId font) {
    const SpriteFont* record = GetSpriteFont(font);
    const sprite_font_detail::UnicodeData* data =
        record == nullptr ? nullptr : sprite_font_detail::ExtrasOf(*record).unicode;
    if (data == nullptr) return 0;
    std::uint64_t bytes = 0;
    for (std::uint32_t page = 0; page < data->pageCount; ++page)
        bytes += 4 * static_cast<std::uint64_t>(data->pages[page].textureWidth) *
                 static_cast<std::uint64_t>(data->pages[page].textureHeight);
    return bytes;
}

void BM_Storm(benchmark::State& state) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    constexpr std::size_t kBudget = 1u << 20;
    constexpr std::int32_t kFrames = 4, kPerFrame = 5000, kPerLine = 50;
    const std::vector<std::string> lines =
        IdeographLines(kFirstIdeograph, kFrames * kPerFrame / kPerLine, kPerLine);
    std::uint64_t most = 0, evicted = 0, rasterised = 0;
    for (auto _ : state) {
        const FontId font = LoadFace(FaceOptions{.pixelSize = kPixelSize, .budgetBytes = kBudget});
        if (font == 0) {
            state.SkipWithError(GetSpriteFontFaceError());
            return;
        }
        most = std::max(most, PageBytes(font));
        const double start = ProcessCpuSeconds();
        for (std::int32_t f = 0; f < kFrames; ++f) {
            screen.BeginSprite3D();
            for (std::int32_t line = 0; line < kPerFrame / kPerLine; ++line) {
                DrawSpriteText({.font = font,
                                .text = lines[static_cast<std::size_t>(f * kPerFrame / kPerLine + line)].c_str(),
                                .size = 1.0f, .transparency = 255.0f, .x = 0, .y = (line % 17) * kLinePitch});
                most = std::max(most, PageBytes(font));
            }
            screen.EndSprite3D();
            screen.Flip();
        }
        state.SetIterationTime(ProcessCpuSeconds() - start);
        evicted = GetSpriteFontFaceStats(font).evicted;
        rasterised = GetSpriteFontFaceStats(font).rasterised;
        UnloadSpriteFont(font);
    }
    state.counters["page_bytes_over_budget"] = benchmark::Counter(static_cast<double>(most) / kBudget);
    state.counters["evicted"] = benchmark::Counter(static_cast<double>(evicted));
    state.counters["rasterised"] = benchmark::Counter(static_cast<double>(rasterised));
}

// The same frame of 750 distinct ideographs under three budgets.
enum class Budget { Room, Tight, Hard };

void BM_Budget(benchmark::State& state, Budget budget) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    constexpr std::size_t kTight = 1u << 20;
    constexpr std::int32_t kLines = 25, kPerLine = 30;
    static const std::vector<std::string> lines = IdeographLines(kFirstIdeograph + 3000, kLines, kPerLine);
    FaceOptions options{.pixelSize = kPixelSize};
    if (budget != Budget::Room) options.budgetBytes = kTight;
    if (budget == Budget::Hard) options.budgetGrowth = 1;
    const FontId font = LoadFace(options);
    if (font == 0) {
        state.SkipWithError(GetSpriteFontFaceError());
        return;
    }
    const auto frame = [&] {
        screen.BeginSprite3D();
        for (std::int32_t line = 0; line < kLines; ++line)
            DrawSpriteText({.font = font, .text = lines[static_cast<std::size_t>(line)].c_str(), .size = 1.0f,
                            .transparency = 255.0f, .x = 8, .y = 8 + (line % 17) * kLinePitch});
        screen.EndSprite3D();
        screen.Flip();  // the frame is done (SpriteFontFrameDone)
    };
    for (int warm = 0; warm < 4; ++warm) frame();  // untimed: the pages settle
    const FaceStats from = GetSpriteFontFaceStats(font);
    const std::uint64_t calls = screen.Stats().geometryCalls;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        frame();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    const FaceStats to = GetSpriteFontFaceStats(font);
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["rasterised_per_frame"] = benchmark::Counter(static_cast<double>(to.rasterised - from.rasterised) / n);
    state.counters["rasterised_again_per_frame"] =
        benchmark::Counter(static_cast<double>(to.rasterisedAgainTotal - from.rasterisedAgainTotal) / n);
    state.counters["page_growths"] = benchmark::Counter(static_cast<double>(to.pageGrowths));
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(screen.Stats().geometryCalls - calls) / n);
    state.counters["page_bytes_over_budget"] =
        benchmark::Counter(static_cast<double>(PageBytes(font)) / static_cast<double>(options.budgetBytes));
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(kLines * kPerLine),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    UnloadSpriteFont(font);
}

// The same 750 ideographs (resident) as a wrapped block in lines, and in
// columns (TextDirectionTtb): what setting them upright in columns costs.
void BM_Columns(benchmark::State& state, bool columns) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    static const std::vector<std::string> lines = IdeographLines(kFirstIdeograph + 3000, 25, 30);
    static const std::string text = [] {
        std::string all;
        for (const std::string& line : lines) all += line;
        return all;
    }();
    const FontId font = LoadFace();
    if (font == 0) {
        state.SkipWithError(GetSpriteFontFaceError());
        return;
    }
    TextStyle style;
    TextCall call;
    call.font = font;
    call.text = text.c_str();
    call.style = &style;
    call.layout.kind = TextLayoutBlock;
    call.layout.block.wrapWidth = 30 * static_cast<std::int32_t>(kPixelSize);
    call.layout.direction = columns ? TextDirectionTtb : TextDirectionLtr;
    call.x = 8;
    call.y = 8;
    const auto frame = [&] {
        screen.BeginSprite3D();
        DrawSpriteText(call);
        screen.EndSprite3D();
        screen.Flip();
    };
    for (int warm = 0; warm < 4; ++warm) frame();  // untimed: every glyph resident
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        frame();
        state.SetIterationTime(ProcessCpuSeconds() - start);
    }
    state.counters["per_glyph"] = benchmark::Counter(750.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
    UnloadSpriteFont(font);
}

// The first frame of 94 Latin glyphs from a face loaded anew (its load
// untimed): Debian's static Noto Sans, and an instance (wght=700) of the
// variable Noto Sans npm publishes, rasterised at its coordinates.
void BM_FirstFrame(benchmark::State& state, bool variable) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    const char* file = variable ? NOTO_SANS_VARIABLE_FILE : NOTO_SANS_FILE;
    if (!std::filesystem::exists(file)) {
        state.SkipWithError((std::string(file) + " is absent (scripts/test-fonts fetches it)").c_str());
        return;
    }
    std::string text;
    for (int i = 0; i < 94; ++i) text += static_cast<char>('!' + i);
    FaceOptions options{.pixelSize = kPixelSize};
    if (variable) options.variations = "wght=700";
    for (auto _ : state) {
        const FontId font = LoadSpriteFontFace(AutoId, file, options);
        if (font == 0) {
            state.SkipWithError(SpriteFontLastError());
            return;
        }
        TextCall call;
        call.font = font;
        call.text = text.c_str();
        call.size = 1.0f;
        call.x = 8;
        call.y = 8;
        const double start = ProcessCpuSeconds();
        screen.BeginSprite3D();
        DrawSpriteText(call);
        screen.EndSprite3D();
        state.SetIterationTime(ProcessCpuSeconds() - start);
        screen.Flip();
        UnloadSpriteFont(font);
    }
    state.counters["per_glyph"] = benchmark::Counter(94.0, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

// Small blocks and mapped ones (the face file is one).
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::size_t>(m.uordblks + m.hblkhd);
}

void BM_SecondSize(benchmark::State& state) {
    Screen& screen = BenchScreen();
    SetSpritePlatform(&screen);
    const std::vector<std::string>& lines = Lines200();
    constexpr float kSecond = 40.0f / kPixelSize;
    double made = 0.0, loaded = 0.0;
    std::uint64_t sizeBytes = 0, glyphBytes = 0, loadBytes = 0;
    for (auto _ : state) {
        const FontId font = LoadFace();
        if (font == 0) {
            state.SkipWithError(GetSpriteFontFaceError());
            return;
        }
        DrawLines(screen, font, lines);
        std::size_t heap = HeapInUse();
        double start = ProcessCpuSeconds();
        MeasureSpriteText({.font = font, .text = "", .size = kSecond}).width;
        const double size = ProcessCpuSeconds() - start;
        state.SetIterationTime(size);
        made += size;
        sizeBytes = std::max<std::uint64_t>(sizeBytes, HeapInUse() - heap);
        if (GetSpriteFontFaceStats(font).sizes != 1) {
            state.SkipWithError("the call made no size");
            UnloadSpriteFont(font);
            return;
        }
        heap = HeapInUse();
        for (const std::string& line : lines) MeasureSpriteText({.font = font, .text = line.c_str(),
                                                                 .size = kSecond}).width;
        glyphBytes = std::max<std::uint64_t>(glyphBytes, HeapInUse() - heap);
        // The way a second size was had before: the face loaded again.
        heap = HeapInUse();
        start = ProcessCpuSeconds();
        const FontId again = LoadFace(FaceOptions{.pixelSize = 40.0f});
        loaded += ProcessCpuSeconds() - start;
        loadBytes = std::max<std::uint64_t>(loadBytes, HeapInUse() - heap);
        UnloadSpriteFont(again);
        UnloadSpriteFont(font);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["size_ms"] = benchmark::Counter(made / n * 1e3);
    state.counters["size_bytes"] = benchmark::Counter(static_cast<double>(sizeBytes));
    state.counters["glyph_bytes"] = benchmark::Counter(static_cast<double>(glyphBytes));
    state.counters["load_ms"] = benchmark::Counter(loaded / n * 1e3);
    state.counters["load_bytes"] = benchmark::Counter(static_cast<double>(loadBytes));
}

[[maybe_unused]] const int registered = [] {
    benchmark::RegisterBenchmark("face_cjk/first_200", BM_First200)
        ->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/bare_freetype_200", BM_BareFreeType200)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const auto& [name, kind] : {std::pair{"first", Frame::First}, std::pair{"steady", Frame::Steady}}) {
        benchmark::RegisterBenchmark((std::string("face_cjk/screen/sdl_ttf/") + name).c_str(), BM_ScreenSdlTtf, kind)
            ->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
        for (const auto& [suffix, renderer] :
             {std::pair{"ours_software/", Renderer::Software}, std::pair{"ours_gl/", Renderer::Gl}})
            benchmark::RegisterBenchmark((std::string("face_cjk/screen/") + suffix + name).c_str(), BM_ScreenOurs,
                                         kind, renderer)
                ->UseManualTime()->Iterations(kind == Frame::First ? 4 : 16)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("face_cjk/mixed_chain", BM_MixedChain)
        ->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("face_cjk/storm", BM_Storm)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    for (const auto& [name, budget] :
         {std::pair{"room", Budget::Room}, std::pair{"tight", Budget::Tight}, std::pair{"hard", Budget::Hard}})
        benchmark::RegisterBenchmark((std::string("face_cjk/budget/") + name).c_str(), BM_Budget, budget)
            ->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/first_frame/static", BM_FirstFrame, false)
        ->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/first_frame/variable", BM_FirstFrame, true)
        ->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/block/lines", BM_Columns, false)
        ->UseManualTime()->Iterations(32)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/block/columns", BM_Columns, true)
        ->UseManualTime()->Iterations(32)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("face_cjk/second_size", BM_SecondSize)
        ->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

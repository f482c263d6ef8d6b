// Drawing: ns per glyph of turning text into quads, through the real engine
// and the real batch, against one draw call per glyph and against writing
// the quads' vertices and nothing else; and the whole way of a glyph, from
// the engine call to the driver's return (the flip, which hands the frame
// to GL and waits for it), on our GL renderer and on SDL's side by side, and
// on our GL renderer in an application's own GL context ("gl_context_whole_way":
// the batch's end hands the frame to GL there, with the application's state
// saved and put back; glFinish stands in for the offscreen flip's wait).
// "batched_per_glyph_seam" is the batched way through the per-glyph seam
// calls (texture rectangle, zoom, turn, display) instead of ready quads.
// "kept" (straight only) is the batched row's line made a kept text once
// (CreateSpriteText) and drawn with DrawSpriteText, measured as "batched".
//
// Times are CPU time of the whole process, the driver's threads included:
// on a machine shared with other work, waiting is not the path's cost.
//
// Every text lies far above the screen: the GL driver clips its triangles
// and fills nothing. "batched" times drawing up to the hand-over to the
// driver (everything before the GL draw call); the flip after it is timed
// apart (counter flush_per_glyph).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "process_clock.h"
#include "screen_forwarder.h"

namespace {

enum class Layout { Straight, Rotated, Arced };
enum class Path {
    Batched,
    Kept,
    PerGlyphSeam,
    PerGlyphCall,
    VertexFloor,  // six vertices
    FloorWalk,
    FloorFour,
    OneLine,  // the lines joined into one call
    SdlShare,
    WholeWayGl,
    WholeWaySdl,
    WholeWayGlContext
};

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;
constexpr float kRotation = 30.0f;  // rotated text
constexpr float kArc = 15.0f;       // arced text, as the showcase's line 3

// Sends every glyph on by itself: after each display the run is closed,
// which makes the platform call SDL_RenderGeometry for that one quad.
class PerGlyphCalls final : public test_support::ScreenForwarder {
public:
    explicit PerGlyphCalls(Screen& screen) : ScreenForwarder(screen) {}
    void DisplaySprite3D(SpriteHandle sprite3D, std::int32_t x, std::int32_t y,
                         std::int32_t transparency) override {
        screen_.DisplaySprite3D(sprite3D, x, y, transparency);
        if (closeRuns_) {
            screen_.EndSprite3D();
            screen_.BeginSprite3D();
        }
    }
    // Without closing runs: the batched way as it was before ready quads,
    // the per-glyph seam calls into the same batch.
    void KeepRuns() noexcept { closeRuns_ = false; }

private:
    bool closeRuns_ = true;
};

// SDL_Vertex's layout, without SDL.
struct Vertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 20);

void SetLayout(Layout layout, FontId font = 1) {
    ResetFontStyles(font);
    if (layout == Layout::Rotated) SetSpriteFontStyle(font, StyleRotation, kRotation);
    if (layout == Layout::Arced) SetSpriteFontStyle(font, StyleArc, kArc);
}

// The floors: the least a straight line's route can do per glyph, written
// as plainly as the compiler takes it (no per-corner loops, no arrays on the
// stack). Every floor decodes UTF-8 and looks each glyph up in the font's
// 256-entry table, as the real route must:
//   - Walk: decode, look up, advance the pen (a sum the compiler keeps);
//   - Six: the same writing the quad's six vertices (two triangles);
//   - Four: the same writing four vertices, for a static index pattern.
// Turned text writes six vertices, its corners turned by a cos/sin pair of
// the baseline. Texture coordinates come from a table made once.
enum class Floor { Walk, Six, Four };

class VertexFloor {
public:
    VertexFloor() {
        const SpriteFont& font = *GetSpriteFont(1);
        std::int32_t w = 1, h = 1;
        BenchScreen().Sprite3DTextureSize(font.sprite3D, &w, &h);
        for (int c = 0; c < 256; ++c) {
            const GlyphSlot& g = font.glyphs[c];
            uv_[c][0] = static_cast<float>(g.srcX) / static_cast<float>(w);
            uv_[c][1] = static_cast<float>(g.srcY) / static_cast<float>(h);
            uv_[c][2] = static_cast<float>(g.srcX + g.srcWidth) / static_cast<float>(w);
            uv_[c][3] = static_cast<float>(g.srcY + g.srcHeight) / static_cast<float>(h);
        }
    }

    // Walks lines texts, writing their quads (by floor) into out, and
    // returns how many glyphs there were.
    std::size_t Write(Layout layout, Floor floor, std::int32_t lines, std::vector<Vertex>& out,
                      float* sink) const {
        const SpriteFont& font = *GetSpriteFont(1);
        Vertex* v = out.data();
        std::size_t glyphs = 0;
        float pens = 0.0f;
        const float arcRad = layout == Layout::Arced ? kArc * 0.017453292f : 0.0f;
        const auto* end = reinterpret_cast<const unsigned char*>(kLine) + kLineGlyphs;
        for (std::int32_t line = 0; line < lines; ++line) {
            float penX = 0.0f, penY = static_cast<float>(kOffscreenY);
            float angle = layout == Layout::Rotated ? kRotation * 0.017453292f : 0.0f;
            for (const auto* p = reinterpret_cast<const unsigned char*>(kLine); p != end;) {
                char32_t code = *p;
                if (code < 0x80) {
                    ++p;
                } else {  // two-byte sequences; the line holds no longer ones
                    code = (code & 0x1Fu) << 6 | (p[1] & 0x3Fu);
                    p += 2;
                }
                if (code > 0xFF) continue;
                const GlyphSlot& g = font.glyphs[code];
                if (g.present == 0) continue;
                ++glyphs;
                const float advance = static_cast<float>(g.advance);
                if (floor == Floor::Walk) {
                    penX += advance;
                    continue;
                }
                const float* uv = uv_[code];
                const float left = penX + static_cast<float>(g.offsetX);
                const float top = penY + static_cast<float>(g.offsetY);
                const float w = static_cast<float>(g.srcWidth), h = static_cast<float>(g.srcHeight);
                if (layout == Layout::Straight) {
                    const float right = left + w, bottom = top + h;
                    if (floor == Floor::Four) {
                        v[0] = Vertex{left, top, 255, 255, 255, 255, uv[0], uv[1]};
                        v[1] = Vertex{right, top, 255, 255, 255, 255, uv[2], uv[1]};
                        v[2] = Vertex{left, bottom, 255, 255, 255, 255, uv[0], uv[3]};
                        v[3] = Vertex{right, bottom, 255, 255, 255, 255, uv[2], uv[3]};
                        v += 4;
                    } else {
                        v[0] = Vertex{left, top, 255, 255, 255, 255, uv[0], uv[1]};
                        v[1] = Vertex{right, top, 255, 255, 255, 255, uv[2], uv[1]};
                        v[2] = Vertex{left, bottom, 255, 255, 255, 255, uv[0], uv[3]};
                        v[3] = Vertex{right, top, 255, 255, 255, 255, uv[2], uv[1]};
                        v[4] = Vertex{right, bottom, 255, 255, 255, 255, uv[2], uv[3]};
                        v[5] = Vertex{left, bottom, 255, 255, 255, 255, uv[0], uv[3]};
                        v += 6;
                    }
                    penX += advance;
                    continue;
                }
                const float c = std::cos(angle), s = std::sin(angle);
                const float hw = w * 0.5f, hh = h * 0.5f;
                const float cx = left + hw, cy = top + hh;
                const float hc = hw * c, hs = hw * s, kc = hh * c, ks = hh * s;
                const float x0 = cx + (ks - hc), y0 = cy - (hs + kc);
                const float x1 = cx + (hc + ks), y1 = cy + (hs - kc);
                const float x2 = cx - (hc + ks), y2 = cy - (hs - kc);
                const float x3 = cx + (hc - ks), y3 = cy + (hs + kc);
                v[0] = Vertex{x0, y0, 255, 255, 255, 255, uv[0], uv[1]};
                v[1] = Vertex{x1, y1, 255, 255, 255, 255, uv[2], uv[1]};
                v[2] = Vertex{x2, y2, 255, 255, 255, 255, uv[0], uv[3]};
                // Each vertex stored whole: copying one just written stalls on store forwarding.
                v[3] = Vertex{x1, y1, 255, 255, 255, 255, uv[2], uv[1]};
                v[4] = Vertex{x3, y3, 255, 255, 255, 255, uv[2], uv[3]};
                v[5] = Vertex{x2, y2, 255, 255, 255, 255, uv[0], uv[3]};
                v += 6;
                angle += arcRad * advance / static_cast<float>(g.lineHeight);
                penX += advance * c;
                penY += advance * s;
            }
            pens += penX;
        }
        *sink = pens;
        return glyphs;
    }

private:
    float uv_[256][4];
};

void BM_Draw(benchmark::State& state, Layout layout, Path path) {
    Screen& screen = BenchScreen();
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    SetLayout(layout);
    double flushSeconds = 0.0;
    std::uint64_t glyphs = 0;

    if (path == Path::WholeWayGl || path == Path::WholeWaySdl || path == Path::WholeWayGlContext) {
        const bool sdl = path == Path::WholeWaySdl;
        const bool borrowed = path == Path::WholeWayGlContext;
        Screen& target = sdl ? BenchSdlScreen() : borrowed ? BenchGlContextScreen() : screen;
        const FontId font = sdl ? kBaselineFont : borrowed ? kGlContextFont : 1;
        const auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        SetLayout(layout, font);
        std::uint64_t calls = 0;
        for (auto _ : state) {
            if (borrowed) UseGlContext();  // the application's context, current as it calls us
            const std::uint64_t quadsBefore = target.Stats().quads;
            const std::uint64_t callsBefore = target.Stats().geometryCalls;
            const double start = ProcessCpuSeconds();
            SetSpritePlatform(&target);
            target.BeginSprite3D();
            for (std::int32_t line = 0; line < lines; ++line)
                DrawSpriteFontText(font, 0, kOffscreenY, kLine, 255.0f, 1.0f);
            target.EndSprite3D();
            target.Flip();
            if (borrowed && finish) finish();
            state.SetIterationTime(ProcessCpuSeconds() - start);
            glyphs = target.Stats().quads - quadsBefore;
            calls = target.Stats().geometryCalls - callsBefore;
        }
        SetSpritePlatform(&screen);
        ResetFontStyles(font);
        state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls));
    } else if (path == Path::SdlShare) {
        // SDL's own part of its batched path: the floor's quads handed to
        // SDL_RenderGeometry in one call, on the baseline screen's renderer.
        Screen& baseline = BenchSdlScreen();
        SDL_Renderer* renderer = nullptr;
        for (Uint32 id = 1; id < 16 && renderer == nullptr; ++id)
            if (SDL_Window* window = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(window);
        SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                            SDL_TEXTUREACCESS_STATIC, 1024, 1024)
                                        : nullptr;
        if (texture == nullptr) {
            state.SkipWithError("no SDL renderer to submit to");
            return;
        }
        const VertexFloor floor;
        std::vector<Vertex> buffer(static_cast<std::size_t>(lines) * kLineGlyphs * 4);
        float pens = 0.0f;
        glyphs = floor.Write(layout, Floor::Four, lines, buffer, &pens);
        std::vector<int> indices(glyphs * 6);
        for (std::size_t q = 0; q < glyphs; ++q) {
            const int base = static_cast<int>(q * 4);
            const int quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
            std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
        for (auto _ : state) {
            const double start = ProcessCpuSeconds();
            SDL_RenderGeometry(renderer, texture, reinterpret_cast<const SDL_Vertex*>(buffer.data()),
                               static_cast<int>(glyphs * 4), indices.data(), static_cast<int>(glyphs * 6));
            state.SetIterationTime(ProcessCpuSeconds() - start);
            baseline.Flip();
        }
        SDL_DestroyTexture(texture);
    } else if (path == Path::VertexFloor || path == Path::FloorWalk || path == Path::FloorFour) {
        const VertexFloor floor;
        const Floor kind = path == Path::FloorWalk ? Floor::Walk : path == Path::FloorFour ? Floor::Four : Floor::Six;
        std::vector<Vertex> buffer(static_cast<std::size_t>(lines) * kLineGlyphs * 6);
        float pens = 0.0f;
        for (auto _ : state) {
            const double start = ProcessCpuSeconds();
            glyphs = floor.Write(layout, kind, lines, buffer, &pens);
            benchmark::DoNotOptimize(pens);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
            state.SetIterationTime(ProcessCpuSeconds() - start);
        }
    } else {
        PerGlyphCalls perGlyph(screen);
        if (path == Path::PerGlyphSeam) perGlyph.KeepRuns();
        const bool batched = path == Path::Batched || path == Path::Kept || path == Path::OneLine;
        std::string joined;
        for (std::int32_t line = 0; line < lines; ++line) joined += kLine;
        SpritePlatform* platform = batched ? static_cast<SpritePlatform*>(&screen) : &perGlyph;
        // The kept line's style is what the byte call gets from the font's
        // reset styles: size 1, opaque, no turn.
        const SpriteTextHandle kept = path == Path::Kept ? CreateSpriteText(1, kLine, SpriteTextLayout{}) : 0;
        const TextStyle keptStyle{};
        if (path == Path::Kept && kept == 0) {
            state.SkipWithError("CreateSpriteText failed");
            return;
        }
        std::uint64_t calls = 0, quads = 0;
        for (auto _ : state) {
            const std::uint64_t quadsBefore = screen.Stats().quads;
            const std::uint64_t callsBefore = screen.Stats().geometryCalls;
            const double start = ProcessCpuSeconds();
            SetSpritePlatform(platform);
            screen.BeginSprite3D();
            if (kept != 0) {
                for (std::int32_t line = 0; line < lines; ++line) DrawSpriteText({.style = &keptStyle, .x = 0,
                                                                                  .y = kOffscreenY, .kept = kept});
            } else if (path == Path::OneLine) {
                DrawSpriteFontText(1, 0, kOffscreenY, joined.c_str(), 255.0f, 1.0f);
            } else {
                for (std::int32_t line = 0; line < lines; ++line)
                    DrawSpriteFontText(1, 0, kOffscreenY, kLine, 255.0f, 1.0f);
            }
            screen.EndSprite3D();
            state.SetIterationTime(ProcessCpuSeconds() - start);
            const double flushStart = ProcessCpuSeconds();
            screen.Flip();
            flushSeconds += ProcessCpuSeconds() - flushStart;
            // Characters drawn, as ImGui's row counts them (spaces write no quad).
            quads = screen.Stats().quads - quadsBefore;
            glyphs = static_cast<std::uint64_t>(lines) * kLineGlyphs;
            calls = screen.Stats().geometryCalls - callsBefore;
        }
        SetSpritePlatform(&screen);
        if (kept != 0) {
            // 1 when every draw used the layout made at creation.
            state.counters["layouts"] = benchmark::Counter(static_cast<double>(GetSpriteTextLayoutCount(kept)));
            DestroySpriteText(kept);
        }
        state.counters["flush_per_glyph"] = benchmark::Counter(
            flushSeconds / static_cast<double>(glyphs * state.iterations()) * 1e9);
        state.counters["quads"] = benchmark::Counter(static_cast<double>(quads));
        // Counted by the screen: the draw calls its batch made for the frame.
        state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls));
    }
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs));
    state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(glyphs),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    ResetFontStyles();
}

[[maybe_unused]] const int registered = [] {
    const std::pair<const char*, Layout> layouts[] = {
        {"straight", Layout::Straight}, {"rotated", Layout::Rotated}, {"arced", Layout::Arced}};
    const std::pair<const char*, Path> paths[] = {
        {"batched", Path::Batched},
        {"kept", Path::Kept},
        {"batched_per_glyph_seam", Path::PerGlyphSeam},
        {"per_glyph_call", Path::PerGlyphCall},
        {"vertex_floor", Path::VertexFloor},
        {"floor_walk", Path::FloorWalk},
        {"floor_four", Path::FloorFour},
        {"one_line", Path::OneLine},
        {"sdl_share", Path::SdlShare},
        {"gl_whole_way", Path::WholeWayGl},
        {"sdl_whole_way", Path::WholeWaySdl},
        {"gl_context_whole_way", Path::WholeWayGlContext}};
    for (const auto& [layoutName, layout] : layouts)
        for (const auto& [pathName, path] : paths)
            for (const std::int64_t glyphs : {160, 10000, 100000}) {
                // SDL's share does not depend on how the quads were turned.
                if (path == Path::SdlShare && layout != Layout::Straight) continue;
                // A kept text is judged where the byte call has its peer: straight.
                if (path == Path::Kept && layout != Layout::Straight) continue;
                // The walk alone and four vertices are floors of straight text.
                if ((path == Path::FloorWalk || path == Path::FloorFour || path == Path::OneLine) &&
                    layout != Layout::Straight)
                    continue;
                const std::string name = std::string("draw/") + layoutName + "/" + pathName + "/" +
                                         std::to_string(glyphs);
                benchmark::RegisterBenchmark(name.c_str(), BM_Draw, layout, path)
                    ->Arg(glyphs)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            }
    return 0;
}();

}  // namespace

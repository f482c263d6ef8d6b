// Six vertices a quad against four through a static index buffer, on our GL
// renderer's way of drawing: the engine writes a frame of straight text
// (the drawing benchmark's line) into a vertex buffer mapped with
// invalidation, in the room's form, and the frame is drawn in one call with
// our renderer's shaders, vertex format, blending and an 800 x 600 RGBA8
// back buffer: glDrawArrays over six vertices a quad, or glDrawElements
// over four with 32-bit indices made once. The pair differs only in the
// form, so the renderer's other work (runs, layers, state) is left out.
//
//   quad_form/<six|four>/<glyphs>/<on_screen|off_screen>
//
// Time: CPU time of the calling thread from the first glyph written to
// glFinish's return (the driver's vertex work and binning run there; a
// GPU, or llvmpipe's rasteriser threads, fill the pixels). Counter wall_ms:
// the same span in wall-clock time. Off screen every text lies far above
// the target and nothing is filled; on screen half-size lines are spread
// over it (fill-bound: wall_ms is the rasteriser's).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "demo_font.h"
#include "gl/gl_functions.h"
#include "gl/gl_program.h"
#include "png_codec.h"
#include "process_clock.h"
#include "quad_batch.h"

namespace {

constexpr char kLine[] = "Standard Style einer Quillon Bogen-Style";  // 40 glyphs
constexpr std::int32_t kLineGlyphs = sizeof kLine - 1;
constexpr std::int32_t kOffscreenY = -5000;
constexpr std::size_t kMaxQuads = 100000;

// Our renderer's shaders (gl_backend.cpp).
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_texCoord;
uniform mat4 u_projection;
out vec4 v_colour;
out vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_colour = a_colour * (1.0 / 255.0);
    v_texCoord = a_texCoord;
}
)";
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 v_colour;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_texture, v_texCoord) * v_colour;
}
)";

// A platform of one texture whose quad rooms lie in the mapped vertex
// buffer, one after another, in the form asked for.
class FormPlatform final : public SpritePlatform {
public:
    GlFunctions gl{};
    std::uint8_t form = Sprite3DQuadVertices;
    QuadVertex* mapped = nullptr;
    std::size_t quads = 0;  // committed this frame

    SpriteHandle CreateSprite(std::int32_t, const void* data, std::size_t size, std::int32_t) override {
        DecodedImage image;
        if (DecodePng(data, size, image, PixelOrder::Rgba) != PngStatus::Ok) return 0;
        gl.GenTextures(1, &texture_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.pixels.data());
        width_ = image.width;
        height_ = image.height;
        return 1;
    }
    SpriteHandle CreateSprite3D(std::int32_t, SpriteHandle sprite) override { return sprite == 1 ? 2 : 0; }
    bool Sprite3DTextureSize(SpriteHandle sprite3D, std::int32_t* width, std::int32_t* height) override {
        if (sprite3D != 2) return false;
        *width = width_;
        *height = height_;
        return true;
    }
    void SetSprite3DTexCoords(SpriteHandle, const float*) override {}
    void ZoomSprite3D(SpriteHandle, std::int32_t, std::int32_t) override {}
    void RotateSprite3D(SpriteHandle, float, std::int32_t) override {}
    void DisplaySprite3D(SpriteHandle, std::int32_t, std::int32_t, std::int32_t) override {}
    Sprite3DQuadRoom ReserveSprite3DQuads(SpriteHandle, std::size_t want, std::int32_t transparency) override {
        const std::size_t room = kMaxQuads - quads;
        if (mapped == nullptr || room == 0) return {};
        Sprite3DQuadRoom out{mapped + quads * form, want < room ? want : room,
                             {255, 255, 255, static_cast<std::uint8_t>(transparency)}, form};
        return out;
    }
    void CommitSprite3DQuads(SpriteHandle, std::size_t used) override { quads += used; }

private:
    GLuint texture_ = 0;
    std::int32_t width_ = 1, height_ = 1;
};

struct FormRig {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    FormPlatform platform;
    GLuint program = 0, vertexArray = 0, vertices = 0, indices = 0, framebuffer = 0, target = 0;
    FontId font = 0;
    bool ready = false;
};

FormRig& Rig() {
    static FormRig rig;
    static bool tried = false;
    if (tried) return rig;
    tried = true;
    BenchScreen();  // SDL's video, and the process's screens, first
    rig.window =
        SDL_CreateWindow("quad form", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    rig.context = rig.window ? SDL_GL_CreateContext(rig.window) : nullptr;
    SDL_GL_ResetAttributes();
    if (rig.context == nullptr) return rig;
    SDL_GL_MakeCurrent(rig.window, rig.context);
    GlFunctions& gl = rig.platform.gl;
    if (!gl.Load([](const char* name) { return SDL_GL_GetProcAddress(name); })) return rig;
    std::string log;
    rig.program = BuildGlProgram(gl, kVertexShader, nullptr, kFragmentShader, &log);
    if (rig.program == 0) return rig;
    gl.UseProgram(rig.program);
    gl.Uniform1i(gl.GetUniformLocation(rig.program, "u_texture"), 0);
    // Our renderer's projection of the 800 x 600 back buffer.
    const float projection[16] = {2.0f / 800.0f, 0, 0, 0,  0, 2.0f / 600.0f, 0, 0,
                                  0, 0, -2.0f, 0,           -1.0f, -1.0f, -1.0f, 1.0f};
    gl.UniformMatrix4fv(gl.GetUniformLocation(rig.program, "u_projection"), 1, GL_FALSE, projection);

    gl.GenTextures(1, &rig.target);
    gl.BindTexture(GL_TEXTURE_2D, rig.target);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kScreenWidth, kScreenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &rig.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, rig.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rig.target, 0);
    gl.Viewport(0, 0, kScreenWidth, kScreenHeight);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_BLEND);

    gl.GenVertexArrays(1, &rig.vertexArray);
    gl.BindVertexArray(rig.vertexArray);
    gl.GenBuffers(1, &rig.vertices);
    gl.BindBuffer(GL_ARRAY_BUFFER, rig.vertices);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * Sprite3DQuadVertices * sizeof(QuadVertex)),
                  nullptr, GL_STREAM_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, x)));
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, r)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), at(offsetof(QuadVertex, u)));
    std::vector<GLuint> pattern(kMaxQuads * kIndicesPerQuad);
    FillQuadIndices(pattern.data(), kMaxQuads);
    gl.GenBuffers(1, &rig.indices);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, rig.indices);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * sizeof(GLuint)), pattern.data(),
                  GL_STATIC_DRAW);

    SpritePlatform* before = GetSpritePlatform();
    SetSpritePlatform(&rig.platform);
    rig.font = LoadSpriteFont(AutoId, kDemoFont, kDemoFontSize);
    rig.ready = rig.font != 0;
    SetSpritePlatform(before);
    return rig;
}

void BM_QuadForm(benchmark::State& state, std::uint8_t form, bool onScreen) {
    FormRig& rig = Rig();
    if (!rig.ready) {
        state.SkipWithError("no GL 3.3 core context, program or font for the quad forms");
        return;
    }
    SDL_GL_MakeCurrent(rig.window, rig.context);
    const GlFunctions& gl = rig.platform.gl;
    // The other screens' contexts are their own: this one's state stays as set.
    gl.UseProgram(rig.program);
    gl.BindVertexArray(rig.vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, rig.vertices);
    gl.BindFramebuffer(GL_FRAMEBUFFER, rig.framebuffer);
    SpritePlatform* before = GetSpritePlatform();
    SetSpritePlatform(&rig.platform);
    ResetFontStyles(rig.font);
    rig.platform.form = form;
    const auto lines = static_cast<std::int32_t>(state.range(0) / kLineGlyphs);
    double wall = 0.0;
    std::size_t quads = 0;
    for (auto _ : state) {
        gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Finish();
        const BenchClock::time_point wallStart = BenchClock::now();
        const double start = ThreadCpuSeconds();
        rig.platform.mapped = static_cast<QuadVertex*>(
            gl.MapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kMaxQuads * form * sizeof(QuadVertex)),
                              GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        rig.platform.quads = 0;
        for (std::int32_t line = 0; line < lines; ++line) {
            // On screen: half-size lines 7 pixels apart, wrapping down the
            // target (every pixel is still covered many times over).
            const std::int32_t y = onScreen ? line * 7 % 580 : kOffscreenY;
            const std::int32_t x = onScreen ? line * 37 % 400 : 0;
            DrawSpriteFontText(rig.font, x, y, kLine, 255.0f, onScreen ? 0.5f : 1.0f);
        }
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
        rig.platform.mapped = nullptr;
        quads = rig.platform.quads;
        if (form == Sprite3DIndexedQuadVertices)
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * kIndicesPerQuad), GL_UNSIGNED_INT, nullptr);
        else
            gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads * Sprite3DQuadVertices));
        gl.Finish();
        state.SetIterationTime(ThreadCpuSeconds() - start);
        wall += SecondsSince(wallStart);
    }
    SetSpritePlatform(before);
    ResetFontStyles(rig.font);
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(quads));
    state.counters["wall_ms"] = benchmark::Counter(wall * 1e3 / static_cast<double>(state.iterations()));
}

[[maybe_unused]] const int registered = [] {
    using Form = std::pair<const char*, std::uint8_t>;
    const Form forms[] = {{"six", Sprite3DQuadVertices}, {"four", Sprite3DIndexedQuadVertices}};
    for (const bool onScreen : {false, true})
        for (const std::int64_t glyphs : {10000, 100000})
            for (const auto& [name, form] : forms) {
                const std::string row = std::string("quad_form/") + name + "/" + std::to_string(glyphs) +
                                        (onScreen ? "/on_screen" : "/off_screen");
                benchmark::RegisterBenchmark(row.c_str(), BM_QuadForm, form, onScreen)
                    ->Arg(glyphs)
                    ->UseManualTime()
                    ->Iterations(onScreen ? 5 : 100)  // a filled frame takes a long wall-clock time
                    ->Unit(benchmark::kMillisecond);
            }
    return 0;
}();

}  // namespace

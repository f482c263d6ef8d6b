// Our renderer in an application's own GL context: it draws into the
// application's framebuffer at any size, leaves every piece of GL state as
// the application set it, and refuses sizes and contexts it cannot draw
// with, drawing nothing. (Its pixels against every other backend's:
// backend_parity_test.cpp and the demonstration's frames.)
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "gl/gl_backend.h"
#include "gl/gl_functions.h"
#include "gl/gl_program.h"
#include "packed_font_builder.h"
#include "paged_font.h"
#include "platform.h"
#include "png_codec.h"
#include <spritefont/sprite_font.h>

namespace {

constexpr std::int32_t kWidth = 1280, kHeight = 720;

void* SdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// The application: a hidden window, a GL 3.3 core context current on it,
// and a framebuffer of its own larger than 800 x 600 bound for drawing.
class GlContext : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("app", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context_ = SDL_GL_CreateContext(window_);
        SDL_GL_ResetAttributes();
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        ASSERT_TRUE(gl.Load(SdlLookup));
        cullFace = reinterpret_cast<decltype(&::glCullFace)>(SDL_GL_GetProcAddress("glCullFace"));
        frontFace = reinterpret_cast<decltype(&::glFrontFace)>(SDL_GL_GetProcAddress("glFrontFace"));
        genSamplers = reinterpret_cast<PFNGLGENSAMPLERSPROC>(SDL_GL_GetProcAddress("glGenSamplers"));
        samplerParameteri = reinterpret_cast<PFNGLSAMPLERPARAMETERIPROC>(SDL_GL_GetProcAddress("glSamplerParameteri"));
        gl.GenTextures(1, &colour_);
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.GenFramebuffers(1, &framebuffer_);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        ASSERT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The framebuffer as 0xAARRGGBB, rows from the top, read by the application.
    std::vector<std::uint32_t> Framebuffer() {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        GLint pack = 0, alignment = 4, rowLength = 0;
        gl.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
        gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        gl.GetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack));
        gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                out[static_cast<std::size_t>(y) * kWidth + x] =
                    std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            }
        return out;
    }

    GlFunctions gl{};
    decltype(&::glCullFace) cullFace = nullptr;
    decltype(&::glFrontFace) frontFace = nullptr;
    PFNGLGENSAMPLERSPROC genSamplers = nullptr;
    PFNGLSAMPLERPARAMETERIPROC samplerParameteri = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint colour_ = 0, framebuffer_ = 0;
};

std::uint32_t At(const std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t x, std::int32_t y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

// A 3D sprite of a width x 1 PNG, left half red and right half blue.
SpriteHandle RedBlueSprite(Screen& screen, std::int32_t width = 2) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width), 0xFF0000FFu);
    for (std::int32_t x = 0; x < width / 2; ++x) row[static_cast<std::size_t>(x)] = 0xFFFF0000u;
    std::vector<std::uint8_t> png;
    if (!EncodePng(row.data(), width, 1, true, png)) return 0;
    return screen.CreateSprite3D(AutoHandle, screen.CreateSprite(AutoHandle, png.data(), png.size(), 12));
}

// A font whose 'A' is the red-and-blue texture, 2 x 1 texels, advancing 2.
std::vector<unsigned char> RedBlueFont() {
    const std::vector<std::uint32_t> row = {0xFFFF0000u, 0xFF0000FFu};
    std::vector<std::uint8_t> png;
    EncodePng(row.data(), 2, 1, true, png);
    return test_support::PackedFontBuilder()
        .Atlas(std::vector<unsigned char>(png.begin(), png.end()))
        .Add({'A', 0, 0, 2, 1, 0, 0, 2, 1})
        .Build();
}

// Every piece of state the application could find changed, read its own way.
std::vector<double> Snapshot(const GlFunctions& gl) {
    std::vector<double> s;
    const auto ints = [&](GLenum name, int count) {
        GLint v[4] = {};
        gl.GetIntegerv(name, v);
        for (int i = 0; i < count; ++i) s.push_back(v[i]);
    };
    for (GLenum name : {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                        GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER_BINDING,
                        GL_ACTIVE_TEXTURE, GL_TEXTURE_BINDING_2D, GL_SAMPLER_BINDING, GL_DRAW_FRAMEBUFFER_BINDING,
                        GL_READ_FRAMEBUFFER_BINDING, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                        GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_UNPACK_ALIGNMENT,
                        GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH,
                        GL_CULL_FACE_MODE,
                        GL_FRONT_FACE})
        ints(name, 1);
    ints(GL_VIEWPORT, 4);
    ints(GL_SCISSOR_BOX, 4);
    ints(GL_COLOR_WRITEMASK, 4);
    GLfloat clear[4] = {};
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    s.insert(s.end(), clear, clear + 4);
    for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_RASTERIZER_DISCARD})
        s.push_back(gl.IsEnabled(cap));
    // Unit 0's texture and sampler, read with unit 0 active, then the
    // application's active unit again.
    GLint active = 0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.ActiveTexture(GL_TEXTURE0);
    ints(GL_TEXTURE_BINDING_2D, 1);
    ints(GL_TEXTURE_BINDING_2D_ARRAY, 1);
    ints(GL_SAMPLER_BINDING, 1);
    gl.ActiveTexture(static_cast<GLenum>(active));
    return s;
}

TEST_F(GlContext, TheApplicationsStateAndDrawingAreLeftAsTheyWere) {
    // The application's own drawing: a program with a colour uniform over a
    // vertex array of two quads (counter-clockwise, so that its own culling
    // keeps them), each drawn as a triangle fan.
    const char* vs = "#version 330 core\nlayout(location = 0) in vec2 p;\n"
                     "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fs = "#version 330 core\nuniform vec4 c;\nout vec4 o;\nvoid main() { o = c; }\n";
    std::string log;
    const GLuint program = BuildGlProgram(gl, vs, nullptr, fs, &log);
    ASSERT_NE(program, 0u) << log;
    const float quads[] = {-0.9f, 0.1f, -0.5f, 0.1f, -0.5f, 0.8f, -0.9f, 0.8f,   // before ours, top left
                           -0.9f, -0.8f, -0.5f, -0.8f, -0.5f, -0.1f, -0.9f, -0.1f};  // after ours, bottom left
    GLuint vao = 0, vbo = 0, pbo[2] = {}, textures[2] = {}, sampler = 0;
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof quads, quads, GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    // Distinctive state everywhere the screen goes: pixel buffers bound for
    // both directions (an upload from client memory would read the unpack
    // buffer instead), a skewing pixel store, textures on units 0 and 3 with
    // unit 3 active, a bilinear sampler on unit 0, additive blending, a
    // scissor over the left half, culling of clockwise faces (which ours
    // are), a partial colour mask and an odd clear colour.
    gl.GenBuffers(2, pbo);
    const std::vector<std::uint8_t> green(64 * 4, 0x80);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo[0]);
    gl.BufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(green.size()), green.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, pbo[1]);
    gl.BufferData(GL_PIXEL_PACK_BUFFER, 64, nullptr, GL_STREAM_READ);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 2);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 9);
    gl.GenTextures(2, textures);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, textures[0]);
    genSamplers(1, &sampler);
    samplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    samplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.BindSampler(0, sampler);
    gl.ActiveTexture(GL_TEXTURE3);
    gl.BindTexture(GL_TEXTURE_2D, textures[1]);
    gl.UseProgram(program);
    const GLint colour = gl.GetUniformLocation(program, "c");
    gl.Enable(GL_BLEND);
    gl.BlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, kWidth / 2, kHeight);
    gl.Enable(GL_CULL_FACE);
    cullFace(GL_BACK);
    frontFace(GL_CCW);
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl.ClearColor(0.1f, 0.2f, 0.3f, 0.4f);

    // The application's frame without us, then with us between its two quads.
    FontId font{};  // loaded once the screen is open
    const auto frame = [&](Screen* screen) {
        gl.Uniform4f(colour, 0.5f, 0.0f, 0.0f, 1.0f);
        gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (screen != nullptr) {
            screen->BeginSprite3D();
            DrawSpriteFontText(font, 1000, 640, "AA", -1.0f, 40.0f);  // past 800 x 600
            screen->EndSprite3D();
            screen->Begin2D();
            screen->DrawLine(850, 700, 300, 1, 0x00FF00);
            screen->End2D();
        }
        gl.Uniform4f(colour, 0.0f, 0.25f, 0.0f, 1.0f);
        gl.DrawArrays(GL_TRIANGLE_FAN, 4, 4);
    };
    const auto wipe = [&] {
        gl.Disable(GL_SCISSOR_TEST);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_SCISSOR_TEST);
    };
    const std::vector<double> before = Snapshot(gl);
    wipe();
    frame(nullptr);
    const std::vector<std::uint32_t> alone = Framebuffer();

    PlatformStatus status;
    auto screen = OpenScreenOnGLContext(kWidth, kHeight, &status);
    ASSERT_NE(screen, nullptr) << status.detail;
    EXPECT_EQ(Snapshot(gl), before);
    screen->EnablePngDecoder();
    screen->SetSprite3DQuality(0);
    InitSpriteFonts();
    SetSpritePlatform(screen.get());
    const std::vector<unsigned char> bytes = RedBlueFont();
    font = LoadSpriteFont(1, bytes.data(), bytes.size());
    ASSERT_NE(GetSpriteFont(font), nullptr);
    ASSERT_NE(GetSpriteFont(font)->sprite3D, 0);
    EXPECT_EQ(Snapshot(gl), before);
    wipe();
    frame(screen.get());
    EXPECT_EQ(Snapshot(gl), before);
    const std::vector<std::uint32_t> together = Framebuffer();

    // The application's quads are what they were alone; our text is there,
    // outside its scissor, sampled nearest despite its sampler, from the
    // font's atlas rather than its unpack buffer.
    std::size_t changed = 0, outside = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x) {
            if (At(together, kWidth, x, y) == At(alone, kWidth, x, y)) continue;
            ++changed;
            const bool ours = (x >= 1000 && x < 1160 && y >= 640 && y < 680) || (y == 700 && x >= 850 && x < 1150);
            outside += !ours;
        }
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(changed, 160u * 40u + 300u);
    for (const auto& [x, rgb] : {std::pair{1039, 0xFF0000u}, {1040, 0x0000FFu}, {1119, 0xFF0000u}, {1159, 0x0000FFu}})
        EXPECT_EQ(At(together, kWidth, x, 660) & 0xFFFFFF, rgb) << x;
    EXPECT_EQ(At(together, kWidth, 1100, 700) & 0xFFFFFF, 0x00FF00u);

    // The screen reads back the whole viewport, as the application sees it.
    const std::vector<std::uint32_t> read = screen->ReadPixels();
    EXPECT_EQ(Snapshot(gl), before);
    ASSERT_EQ(read.size(), together.size());
    EXPECT_TRUE(read == together);
    SetSpritePlatform(nullptr);
    screen.reset();
    EXPECT_EQ(Snapshot(gl), before);
}

TEST_F(GlContext, PagesDrawnAsOneLeaveTheApplicationsStateAsItWas) {
    // The application keeps array textures of its own on unit 0 (layers
    // are what our pages become) and a vertex array bound.
    GLuint arrays[2] = {}, vao = 0;
    gl.GenTextures(2, arrays);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, arrays[0]);
    gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 4, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    const std::vector<double> before = Snapshot(gl);

    PlatformStatus status;
    auto screen = OpenScreenOnGLContext(kWidth, kHeight, &status);
    ASSERT_NE(screen, nullptr) << status.detail;
    screen->EnablePngDecoder();
    InitSpriteFonts();
    SetSpritePlatform(screen.get());
    const std::vector<unsigned char> bytes = test_support::ThreePageFont();
    const FontId font = LoadSpriteFont(AutoId, bytes.data(), bytes.size());
    ASSERT_NE(GetSpriteFont(font), nullptr);
    EXPECT_EQ(Snapshot(gl), before);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    screen->BeginSprite3D();
    DrawSpriteFontTextUtf8(font, 900, 650, "ABC", 255.0f, 1.0f);
    screen->EndSprite3D();
    EXPECT_EQ(screen->Stats().geometryCalls, 1u);
    EXPECT_EQ(Snapshot(gl), before);
    // Each glyph from its own page: red, green and blue at its middle.
    const std::vector<std::uint32_t> pixels = Framebuffer();
    const std::uint32_t background = At(pixels, kWidth, 10, 10);
    for (const auto& [x, channel] : {std::pair{916, 16}, {948, 8}, {980, 0}}) {
        const std::uint32_t p = At(pixels, kWidth, x, 666);
        EXPECT_NE(p, background) << x;
        const auto strongest = [](std::uint32_t argb) {
            const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            return r >= g && r >= b ? 16 : g >= b ? 8 : 0;
        };
        EXPECT_EQ(strongest(p), channel) << x;
    }
    UnloadSpriteFont(font);
    SetSpritePlatform(nullptr);
    screen.reset();
    EXPECT_EQ(Snapshot(gl), before);
}

TEST_F(GlContext, ResizeAndScaleDrawOverTheNewViewport) {
    auto screen = OpenScreenOnGLContext(kWidth, kHeight);
    ASSERT_NE(screen, nullptr);
    screen->EnablePngDecoder();
    screen->SetSprite3DQuality(0);
    const SpriteHandle sprite = RedBlueSprite(*screen);
    ASSERT_NE(sprite, 0);
    // A high-DPI drawable: 1280 x 720 pixels for 640 x 360 units.
    ASSERT_TRUE(screen->Resize(kWidth, kHeight, 2.0f));
    EXPECT_EQ(screen->Scale(), 2.0f);
    screen->Clear(0x000000);
    screen->BeginSprite3D();
    screen->ZoomSprite3D(sprite, 40, 20);
    screen->DisplaySprite3D(sprite, 500, 320, 255);
    screen->EndSprite3D();
    std::vector<std::uint32_t> pixels = screen->ReadPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_EQ(At(pixels, kWidth, 1000, 640) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(pixels, kWidth, 1079, 679) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(At(pixels, kWidth, 1080, 680) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(At(pixels, kWidth, 999, 639) & 0xFFFFFF, 0x000000u);
    // Scaled, a clear still covers the viewport and no more.
    ASSERT_TRUE(screen->Resize(640, 360, 2.0f));
    screen->Clear(0x00FF00);
    EXPECT_EQ(At(Framebuffer(), kWidth, 640, kHeight - 1) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(At(Framebuffer(), kWidth, 639, kHeight - 1) & 0xFFFFFF, 0x00FF00u);

    // A smaller window: the viewport shrinks to its origin, the clear keeps
    // to it, and the framebuffer's other pixels stay the application's.
    ASSERT_TRUE(screen->Resize(640, 360));
    EXPECT_EQ(screen->Width(), 640);
    EXPECT_EQ(screen->Height(), 360);
    screen->Clear(0xFF0000);  // blue
    pixels = screen->ReadPixels();
    ASSERT_EQ(pixels.size(), 640u * 360u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF0000FFu), 640 * 360);
    const std::vector<std::uint32_t> all = Framebuffer();
    EXPECT_EQ(At(all, kWidth, 0, kHeight - 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(At(all, kWidth, 639, kHeight - 360) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(At(all, kWidth, 640, kHeight - 1) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(At(all, kWidth, 0, kHeight - 361) & 0xFFFFFF, 0x000000u);
}

TEST_F(GlContext, SizesAndContextsItCannotDrawWithAreRefusedAndNothingIsDrawn) {
    GLint limit[2] = {};
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
    const std::vector<std::uint32_t> untouched = Framebuffer();
    struct Case {
        std::int32_t width, height;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0, kHeight, 1}, {kWidth, 0, 1}, {-1, kHeight, 1}, {kWidth, -720, 1},
                          {limit[0] + 1, kHeight, 1}, {kWidth, limit[1] + 1, 1},
                          {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 1},
                          {kWidth, kHeight, 0}, {kWidth, kHeight, nan}, {kWidth, kHeight, -2}};
    auto screen = OpenScreenOnGLContext(kWidth, kHeight);
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        PlatformStatus status;
        if (c.scale == 1.0f) {
            EXPECT_EQ(OpenScreenOnGLContext(c.width, c.height, &status), nullptr);
            EXPECT_EQ(status.error, PlatformError::BadSize);
            EXPECT_FALSE(status.detail.empty());
        }
        status = {};
        EXPECT_FALSE(screen->Resize(c.width, c.height, c.scale, &status));
        EXPECT_EQ(status.error, PlatformError::BadSize);
        EXPECT_EQ(screen->Width(), kWidth);
        EXPECT_EQ(screen->Height(), kHeight);
        EXPECT_EQ(screen->Scale(), 1.0f);
    }
    screen.reset();
    EXPECT_TRUE(Framebuffer() == untouched);

    // No context current on this thread.
    ASSERT_EQ(SDL_GL_MakeCurrent(window_, nullptr), 0);
    PlatformStatus status;
    EXPECT_EQ(OpenScreenOnGLContext(kWidth, kHeight, &status), nullptr);
    EXPECT_EQ(status.error, PlatformError::NoContext);
    EXPECT_EQ(OpenScreenOnGLContext(kWidth, kHeight), nullptr);
    ASSERT_EQ(SDL_GL_MakeCurrent(window_, context_), 0);
    EXPECT_TRUE(Framebuffer() == untouched);
}

TEST(GlVersion, OnlyGl33AndGles30AndLaterSuffice) {
    const struct {
        const char* version;
        bool enough;
    } cases[] = {{"3.3 (Core Profile) Mesa 22.3.6", true}, {"4.6.0 NVIDIA 535.1", true}, {"3.2.0", false},
                 {"3.0 Mesa 22.3.6", false}, {"2.1 Mesa", false}, {"10.0", true},
                 {"OpenGL ES 3.0 Mesa 22.3.6", true}, {"OpenGL ES 3.2", true}, {"OpenGL ES 2.0", false},
                 {"OpenGL ES-CM 1.1", false}, {"", false}, {"garbage", false}, {"3.", false},
                 {"99999999999999999999.1", true}, {nullptr, false}};
    for (const auto& c : cases) EXPECT_EQ(GlVersionSuffices(c.version), c.enough) << (c.version ? c.version : "null");
}

// Run with MESA_GL_VERSION_OVERRIDE=3.0 (the test list does): Mesa then
// makes contexts of OpenGL 3.0, which the screen must refuse.
TEST(GlContextBelow33, IsRefusedAndNothingIsDrawn) {
    if (std::getenv("MESA_GL_VERSION_OVERRIDE") == nullptr) GTEST_SKIP() << "needs MESA_GL_VERSION_OVERRIDE=3.0";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("old", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    GlFunctions gl{};
    gl.Load(SdlLookup);
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    if (GlVersionSuffices(version)) GTEST_SKIP() << "the driver made " << version;
    PlatformStatus status;
    EXPECT_EQ(OpenScreenOnGLContext(64, 64, &status), nullptr);
    EXPECT_EQ(status.error, PlatformError::OldContext);
    EXPECT_NE(status.detail.find(version), std::string::npos) << status.detail;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

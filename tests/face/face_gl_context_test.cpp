// Face glyphs uploaded in an application's own GL context: the upload reads
// the glyph from client memory whatever the application left bound or set
// (an unpack buffer, a skewing pixel store), and leaves all of it as it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include <spritefont/sprite_font_face.h>

#include "gl/gl_backend.h"
#include "gl/gl_functions.h"
#include "platform.h"

namespace {

// The size of the application's colour texture, of its viewport and of the screen opened on its
// context, so the frames read back all match in size.
constexpr std::int32_t kWidth = 640, kHeight = 360;
const std::filesystem::path kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adapts SDL's lookup to the signature gl.Load takes, so the test calls GL through the same
// function table the library uses.
void* SdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

class FaceInGlContext : public ::testing::Test {
protected:
    // Plays the application: a hidden window on the offscreen driver, a 3.3 core context made
    // current, the GL functions loaded, and a framebuffer of its own bound with its own colour
    // texture, all before the font library is initialised.
    void SetUp() override {
        if (!std::filesystem::exists(kSans)) GTEST_SKIP() << kSans << " is absent (Debian: fonts-dejavu-core)";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("app", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context_ = SDL_GL_CreateContext(window_);
        // The requested attributes are reset once the context exists, so windows created later in
        // the process do not inherit the 3.3 core request.
        SDL_GL_ResetAttributes();
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        ASSERT_TRUE(gl.Load(SdlLookup));
        gl.GenTextures(1, &colour_);
        gl.BindTexture(GL_TEXTURE_2D, colour_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.GenFramebuffers(1, &framebuffer_);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        gl.Viewport(0, 0, kWidth, kHeight);
        InitSpriteFonts();
    }
    // Each handle is released only if SetUp got far enough to create it, and the context goes
    // before its window.
    void TearDown() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A snapshot of every piece of state an upload could read or change: the unpack buffer, four
    // pixel-store values, both texture bindings and the active unit. It is a plain vector, so the
    // before and after snapshots compare with ==.
    std::vector<GLint> UnpackState() {
        std::vector<GLint> s;
        for (GLenum name : {GL_PIXEL_UNPACK_BUFFER_BINDING, GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                            GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_TEXTURE_BINDING_2D,
                            GL_TEXTURE_BINDING_2D_ARRAY, GL_ACTIVE_TEXTURE}) {
            GLint v = 0;
            gl.GetIntegerv(name, &v);
            s.push_back(v);
        }
        return s;
    }

    // A fresh face font's first frame (every glyph uploaded now), as read back.
    std::vector<std::uint32_t> FirstFrame() {
        PlatformStatus status;
        // Each call opens a fresh screen on the current context and loads a fresh font, so every
        // glyph of the line is rasterised and uploaded inside this one frame; the check of more
        // than 10 rasterised confirms it.
        auto screen = OpenScreenOnGLContext(kWidth, kHeight, &status);
        EXPECT_NE(screen, nullptr) << status.detail;
        if (!screen) return {};
        screen->EnablePngDecoder();
        SetSpritePlatform(screen.get());
        const FontId font = LoadSpriteFontFace(AutoId, kSans.c_str(), FaceOptions{.pixelSize = 28.0f});
        EXPECT_NE(font, 0u) << GetSpriteFontFaceError();
        screen->Clear(0x000000);
        screen->BeginSprite3D();
        DrawSpriteFontTextUtf8(font, 20, 40, "Sphinx of black quartz", -1.0f, -1.0f);
        screen->EndSprite3D();
        std::vector<std::uint32_t> pixels = screen->ReadPixels();
        EXPECT_GT(GetSpriteFontFaceStats(font).rasterised, 10u);
        // Unloading the font and clearing the platform leaves nothing cached, so the next call
        // uploads everything again under whatever state the test has set.
        UnloadSpriteFont(font);
        SetSpritePlatform(nullptr);
        return pixels;
    }

    GlFunctions gl{};
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint colour_ = 0, framebuffer_ = 0;
};

TEST_F(FaceInGlContext, UploadsIgnoreAndKeepTheApplicationsUnpackState) {
    // The reference frame, drawn with GL's default unpack state.
    const std::vector<std::uint32_t> plain = FirstFrame();
    ASSERT_FALSE(plain.empty());

    // Junk in a bound unpack buffer, and a pixel store that would skew any
    // upload that trusted it.
    GLuint buffer = 0, texture = 0;
    // 64 KiB of one byte value: an upload that read from the bound buffer instead of client memory
    // would draw this junk instead of glyphs.
    const std::vector<std::uint8_t> junk(1 << 16, 0x5A);
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    gl.BufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(junk.size()), junk.data(), GL_STATIC_DRAW);
    // Alignment 1, a row length of 7 and skips of 1 pixel and 2 rows would shift or shear every
    // row of an upload that used them.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    gl.PixelStorei(GL_UNPACK_SKIP_PIXELS, 1);
    gl.PixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    gl.GenTextures(1, &texture);
    // A texture on unit 2 checks that the upload restores both the active unit and that unit's
    // binding.
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    const std::vector<GLint> before = UnpackState();

    const std::vector<std::uint32_t> skewed = FirstFrame();
    EXPECT_EQ(UnpackState(), before);
    ASSERT_EQ(skewed.size(), plain.size());
    // The frame drawn under the hostile state must match the reference pixel for pixel.
    EXPECT_TRUE(skewed == plain);
    std::size_t lit = 0;
    // Only the low 24 bits are tested, so alpha is ignored; requiring more than 500 lit pixels
    // keeps two blank frames from passing as equal.
    for (std::uint32_t p : plain) lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 500u);
}

}  // namespace

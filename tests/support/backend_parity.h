// The backends and targets the parity tests draw on side by side: our GL
// renderer and SDL's renderer offscreen, SDL's renderer as an application's
// own drawing into its 800 x 600 target, and our GL renderer in an
// application's own GL context, drawing into its window's framebuffer. Each
// is installed in turn with the demonstration font (assets/) loaded through
// it as font 1.
#pragma once

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demo_font.h"
#include "platform.h"
#include "sdl_renderer_screen.h"
#include <spritefont/sprite_font.h>

namespace parity {

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

struct Backend {
    const char* name;
    std::unique_ptr<Screen> screen;
    // An application's GL context, made current whenever the screen is used.
    SDL_Window* glWindow = nullptr;
    SDL_GLContext glContext = nullptr;
    void MakeCurrent() const {
        if (glContext) SDL_GL_MakeCurrent(glWindow, glContext);
    }
};

class BackendParity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PlatformStatus status;
        platform_ = Platform::Start(VideoMode::Offscreen, &status);
        if (!platform_) {
            error_ = status.detail;
            return;
        }
        InitSpriteFonts();
        backends_.push_back({"gl offscreen", platform_->OpenOffscreenScreen(&status, ScreenBackend::Gl)});
        backends_.push_back({"sdl offscreen", platform_->OpenOffscreenScreen(&status, ScreenBackend::SdlRenderer)});
        // An application's renderer drawing into its own 800 x 600 target.
        window_ = SDL_CreateWindow("app", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                            : nullptr;
        target_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                kScreenWidth, kScreenHeight)
                            : nullptr;
        if (target_) SDL_SetRenderTarget(renderer_, target_);
        backends_.push_back({"application's renderer", target_ ? OpenScreenOnRenderer(renderer_) : nullptr});
        // An application's own GL 3.3 core context on a window of its own.
        glWindow_ =
            SDL_CreateWindow("gl app", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GLContext context = glWindow_ ? SDL_GL_CreateContext(glWindow_) : nullptr;
        SDL_GL_ResetAttributes();
        backends_.push_back({"application's GL context",
                             context ? OpenScreenOnGLContext(kScreenWidth, kScreenHeight) : nullptr, glWindow_,
                             context});
        for (Backend& b : backends_)
            if (b.screen) {
                b.screen->SetSprite3DQuality(1);
                b.screen->EnablePngDecoder();
            }
    }
    static void TearDownTestSuite() {
        SetSpritePlatform(nullptr);
        // A screen on an application's context goes while that context is current.
        for (Backend& b : backends_) {
            b.MakeCurrent();
            b.screen.reset();
            if (b.glContext) SDL_GL_DeleteContext(b.glContext);
        }
        backends_.clear();
        if (glWindow_) SDL_DestroyWindow(glWindow_);
        if (target_) SDL_DestroyTexture(target_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        platform_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(platform_) << error_;
        for (const Backend& b : backends_) ASSERT_TRUE(b.screen) << b.name << " did not open";
        EXPECT_STREQ(backends_[0].screen->RendererName(), "gl");
    }

    // Installs the screen and loads the demonstration font through it as font 1.
    static Screen& Use(Backend& b) {
        b.MakeCurrent();
        SetSpritePlatform(b.screen.get());
        LoadSpriteFont(1, kDemoFont, kDemoFontSize);
        return *b.screen;
    }
    static std::vector<std::uint32_t> Read(Screen& screen) {
        std::vector<std::uint32_t> pixels = screen.ReadPixels();
        pixels.resize(kPixels, 0);
        for (std::uint32_t& p : pixels) p |= 0xFF000000u;  // the application's target keeps its own alpha
        return pixels;
    }
    static std::size_t Mismatches(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                  std::string* first) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < kPixels; ++i)
            if (a[i] != b[i] && count++ == 0)
                *first = std::to_string(i % kScreenWidth) + "," + std::to_string(i / kScreenWidth);
        return count;
    }

    static inline std::unique_ptr<Platform> platform_;
    static inline std::vector<Backend> backends_;
    static inline SDL_Window* window_ = nullptr;
    static inline SDL_Renderer* renderer_ = nullptr;
    static inline SDL_Texture* target_ = nullptr;
    static inline SDL_Window* glWindow_ = nullptr;
    static inline std::string error_;
};

}  // namespace parity

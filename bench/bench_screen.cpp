/*
 * Opens on demand, and keeps for the life of the process, the screens the benchmarks draw on.
 * These are the shared offscreen session with font 1, an SDL-renderer baseline with kBaselineFont,
 * and a screen in a GL 3.3 core context with kGlContextFont. Every getter opens BenchScreen first,
 * loads its own font with its screen installed, then installs the main screen again. One exit
 * handler, registered once by the first successful BenchScreen, tears everything down.
 */
#include "bench_screen.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "demo_font.h"
#include "session.h"

namespace {

// Each is set by the first call of the getter that opens it and is reset only by the exit handler.
std::unique_ptr<PlatformSession> session;
std::unique_ptr<Screen> baseline;
std::unique_ptr<Screen> glContextScreen;
SDL_Window* glContextWindow = nullptr;
SDL_GLContext glContext = nullptr;

}  // namespace

Screen& BenchScreen() {
    if (session) return *session->screen;
    SessionStatus status;
    session = StartOffscreenSession(SessionOptions{}, &status);
    // Without the session or the font no benchmark can run, so either failure ends the process
    // with status 1.
    if (!session) {
        std::fprintf(stderr, "spritefont_bench: %s\n", status.Message().c_str());
        std::exit(1);
    }
    if (!LoadDemoFont(1)) {
        std::fprintf(stderr, "spritefont_bench: the embedded font did not load\n");
        std::exit(1);
    }
    // The screens outlive main's benchmarks; SDL is closed at exit.
    std::atexit([] {
        SetSpritePlatform(nullptr);
        if (glContextScreen) UseGlContext();
        glContextScreen.reset();
        if (glContext) SDL_GL_DeleteContext(glContext);
        if (glContextWindow) SDL_DestroyWindow(glContextWindow);
        baseline.reset();
        session.reset();
    });
    return *session->screen;
}

// LoadSpriteFont makes the font's atlas on the installed platform, so the baseline is installed
// only for that load and the main screen is installed again afterwards.
Screen& BenchSdlScreen() {
    if (baseline) return *baseline;
    Screen& main = BenchScreen();
    PlatformStatus status;
    baseline = session->platform->OpenOffscreenScreen(&status, ScreenBackend::SdlRenderer);
    if (!baseline) {
        std::fprintf(stderr, "spritefont_bench: no SDL renderer screen: %s\n", status.detail.c_str());
        std::exit(1);
    }
    // Given the same quality and PNG decoder as the other GL screens, so that the loads and
    // drawings compare alike.
    baseline->SetSprite3DQuality(1);
    baseline->EnablePngDecoder();
    SetSpritePlatform(baseline.get());
    LoadSpriteFont(kBaselineFont, kDemoFont, kDemoFontSize);
    SetSpritePlatform(&main);
    return *baseline;
}

// Unlike the other getters, a failure returns null instead of exiting, and the screen is neither
// installed nor given a font.
std::unique_ptr<Screen> OpenBenchGlScreen(std::int32_t width, std::int32_t height) {
    BenchScreen();
    PlatformStatus status;
    std::unique_ptr<Screen> screen = session->platform->OpenOffscreenScreen(&status, ScreenBackend::Gl, width, height);
    if (!screen) {
        std::fprintf(stderr, "spritefont_bench: no %d x %d GL screen: %s\n", width, height, status.detail.c_str());
        return nullptr;
    }
    screen->SetSprite3DQuality(1);
    screen->EnablePngDecoder();
    return screen;
}

void UseGlContext() { SDL_GL_MakeCurrent(glContextWindow, glContext); }

Screen& BenchGlContextScreen() {
    if (glContextScreen) return *glContextScreen;
    Screen& main = BenchScreen();
    glContextWindow = SDL_CreateWindow("application", 0, 0, kScreenWidth, kScreenHeight,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // The attributes must be set before SDL_GL_CreateContext. Resetting them afterwards leaves
    // later context creation by the other screens at SDL's defaults.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // A missing window leaves the context null, and the single check below reports either failure
    // with SDL_GetError.
    glContext = glContextWindow ? SDL_GL_CreateContext(glContextWindow) : nullptr;
    SDL_GL_ResetAttributes();
    PlatformStatus status;
    if (glContext) glContextScreen = OpenScreenOnGLContext(kScreenWidth, kScreenHeight, &status);
    if (!glContextScreen) {
        std::fprintf(stderr, "spritefont_bench: no screen on an application's GL context: %s %s\n",
                     SDL_GetError(), status.detail.c_str());
        std::exit(1);
    }
    glContextScreen->SetSprite3DQuality(1);
    glContextScreen->EnablePngDecoder();
    SetSpritePlatform(glContextScreen.get());
    LoadSpriteFont(kGlContextFont, kDemoFont, kDemoFontSize);
    SetSpritePlatform(&main);
    return *glContextScreen;
}

// Full opacity (255), size 1, and every other style 0.
void ResetFontStyles(FontId font) {
    SetSpriteFontStyle(font, StyleTransparency, 255.0f);
    SetSpriteFontStyle(font, StyleSize, 1.0f);
    SetSpriteFontStyle(font, StyleRotation, 0.0f);
    SetSpriteFontStyle(font, StyleArc, 0.0f);
    SetSpriteFontStyle(font, StyleAlignX, 0.0f);
    SetSpriteFontStyle(font, StyleAlignY, 0.0f);
    SetSpriteFontStyle(font, StyleMaxLength, 0.0f);
}

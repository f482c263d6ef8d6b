/*
 * StartCanvasSession wraps the canvas in a CanvasTarget and builds the GL backend and the Screen
 * on it. It then sets up the fonts, the sprite quality and the PNG decoder, and installs the
 * screen as the sprite platform; the session's destructor removes it only if it is still the
 * installed one. RunCanvasFrames keeps the session and the draw callback in the file-wide g_loop,
 * then hands control to the browser. It does so either after drawing one requested frame or
 * through emscripten's main loop calling NextFrame. FrameFromPageAddress reads that frame choice
 * from the page's query string.
 */
#include "canvas_screen.h"

#include <emscripten/emscripten.h>

#include <new>
#include <utility>

#include "canvas_gl.h"
#include "gl/gl_backend.h"
#include "screen_target.h"

namespace {

// The canvas as the screen's target: a flip copies the back buffer onto it.
class CanvasTarget final : public ScreenTarget {
public:
    // The target owns the window: its destructor destroys the canvas, so once it is built, nothing
    // else may destroy that window.
    explicit CanvasTarget(SDL_Window* canvas) : canvas_(canvas) {}
    ~CanvasTarget() override { DestroyCanvasWindow(canvas_); }
    SDL_Window* Window() const noexcept override { return canvas_; }
    void Show(RenderBackend& backend) noexcept override { backend.Present(); }
    void Repaint(RenderBackend& backend) noexcept override { backend.Present(); }

private:
    SDL_Window* canvas_;
};

struct PageLoop {
    CanvasSession* session = nullptr;
    std::function<void(Screen&, float)> draw;
    float t = 0.0f;
};

PageLoop g_loop;

void DrawFrame(float t) {
    Screen& screen = *g_loop.session->screen;
    g_loop.draw(screen, t);
    screen.Flip();
}

void NextFrame() {
    // t is advanced before drawing, so the first animation frame draws t = 1, the second t = 2.
    g_loop.t += 1.0f;
    DrawFrame(g_loop.t);
}

}  // namespace

CanvasSession::~CanvasSession() {
    if (screen && GetSpritePlatform() == screen.get()) SetSpritePlatform(nullptr);
}

std::unique_ptr<CanvasSession> StartCanvasSession(const char* selector, std::string* error) {
    PlatformStatus status;
    std::unique_ptr<ScreenTarget> target;
    SDL_Window* canvas = CreateCanvasWindow(selector);
    try {
        target = std::make_unique<CanvasTarget>(canvas);
    } catch (const std::bad_alloc&) {
        DestroyCanvasWindow(canvas);
        *error = "out of memory";
        return nullptr;
    }
    std::unique_ptr<RenderBackend> backend = CreateGlBackend(canvas, false, kScreenWidth, kScreenHeight, &status);
    auto session = std::make_unique<CanvasSession>();
    if (backend) session->screen = CreateScreen(std::move(target), std::move(backend), &status);
    if (!session->screen) {
        *error = "cannot open the screen: " +
                 (status.detail.empty() ? "error " + std::to_string(static_cast<int>(status.error)) : status.detail);
        return nullptr;
    }
    InitSpriteFonts();
    session->screen->SetSprite3DQuality(1);
    session->screen->EnablePngDecoder();
    SetSpritePlatform(session->screen.get());
    return session;
}

long FrameFromPageAddress() {
    // Digits only, as spritefont_capture --frame takes them; the frame
    // counter is a float, exact for whole numbers up to 2^24.
    return EM_ASM_INT({
        const value = new URLSearchParams(window.location.search).get('frame');
        if (value === null) return 0;
        if (!/^[0-9]{1,8}$/.test(value)) return -1;
        const frame = Number(value);
        return frame >= 1 && frame <= 16777216 ? frame : -1;
    });
}

void RunCanvasFrames(CanvasSession& session, long frame, std::function<void(Screen&, float)> draw) {
    g_loop.session = &session;
    g_loop.draw = std::move(draw);
    if (frame > 0) {
        DrawFrame(static_cast<float>(frame));
        // Tells a waiting test that the frame is on the canvas.
        EM_ASM({ document.documentElement.dataset.frameDrawn = String($0); }, frame);
        // This call does not return, so a single-frame page never reaches the main loop below,
        // while the runtime and canvas stay alive.
        emscripten_exit_with_live_runtime();
    }
    // 0 frames per second: the browser's animation frames set the pace.
    emscripten_set_main_loop(NextFrame, 0, 1);
    __builtin_unreachable();
}

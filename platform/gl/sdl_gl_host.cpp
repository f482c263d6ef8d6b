// Our own GL 3.3 core context, made by SDL on the target's window.
#include <new>

#include "gl_backend.h"

#ifdef __EMSCRIPTEN__
#include "canvas_gl.h"
#endif

namespace {

// A GlHost for an SDL window and the context made on it. It owns the context: the destructor first
// makes no context current, then deletes it.
class SdlGlHost final : public GlHost {
public:
    SdlGlHost(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlGlHost() override {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    GlFunctions::Lookup Lookup() const noexcept override {
        return [](const char* name) { return SDL_GL_GetProcAddress(name); };
    }
    // Several screens may be open, each with its own context.
    void MakeCurrent() noexcept override {
        // A make-current call happens only when another screen's context is current, not on every
        // use.
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    }
    void Swap() noexcept override { SDL_GL_SwapWindow(window_); }
    bool SwapWaitsForRetrace() const noexcept override { return retrace_; }
#ifdef __EMSCRIPTEN__
    // Under Emscripten, the loss of the canvas's context is what Gone reports.
    bool Lost() const noexcept override { return CanvasContextLost(context_); }
#endif

    void SetVsync(bool vsync) noexcept {
        if (vsync) {
            SDL_GL_SetSwapInterval(1);
            retrace_ = SDL_GL_GetSwapInterval() != 0;  // -1 is adaptive; a virtual X server reads 0
        } else {
            SDL_GL_SetSwapInterval(0);
        }
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool retrace_ = false;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(SDL_Window* window, bool vsync, std::int32_t width,
                                               std::int32_t height, PlatformStatus* status) {
    if (window == nullptr) return nullptr;
    // Attributes left by earlier SDL calls are cleared first, so this context gets exactly the 3.3
    // core profile requested below.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Later contexts (SDL's own renderer, an application's) start from SDL's defaults.
    SDL_GL_ResetAttributes();
    if (context == nullptr) {
        status->error = PlatformError::NoRenderer;
        status->detail = SDL_GetError();
        return nullptr;
    }
    SdlGlHost* host = nullptr;
    try {
        host = new SdlGlHost(window, context);
    } catch (const std::bad_alloc&) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    host->SetVsync(vsync);
    // The backend takes ownership of the host, and so of the context, and draws into a back buffer
    // of its own that Present copies to the window.
    return CreateGlBackendOn(std::unique_ptr<GlHost>(host), GlTarget::BackBuffer, width, height, status);
}

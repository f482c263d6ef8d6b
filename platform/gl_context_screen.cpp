// The screen on an application's own GL context: no window, platform or
// SDL of ours; the application's framebuffer is the target and the
// application presents it.
#include <new>

#include "gl/current_context.h"
#include "gl/gl_backend.h"
#include "screen_target.h"

namespace {

class ApplicationGlHost final : public GlHost {
public:
    explicit ApplicationGlHost(GlFunctions::Lookup lookup) : lookup_(lookup) {}
    GlFunctions::Lookup Lookup() const noexcept override { return lookup_; }
    // The application keeps its context current whenever it calls us.
    void MakeCurrent() noexcept override {}
    void Swap() noexcept override {}
    bool SwapWaitsForRetrace() const noexcept override { return false; }

private:
    GlFunctions::Lookup lookup_;
};

class ApplicationFramebufferTarget final : public ScreenTarget {
public:
    SDL_Window* Window() const noexcept override { return nullptr; }
    bool HasBackBuffer() const noexcept override { return false; }
    void Show(RenderBackend& backend) noexcept override { (void)backend; }
};

std::unique_ptr<Screen> Refuse(PlatformStatus* status, PlatformError error, const char* detail) {
    status->error = error;
    status->detail = detail;
    return nullptr;
}

}  // namespace

std::unique_ptr<Screen> OpenScreenOnGLContext(std::int32_t width, std::int32_t height, PlatformStatus* status) {
    PlatformStatus ignored;
    if (status == nullptr) status = &ignored;
    *status = PlatformStatus{};
    // A size that no driver draws is refused before the context is asked.
    if (width <= 0 || height <= 0)
        return Refuse(status, PlatformError::BadSize, "the width and height must be at least 1");
    const GlFunctions::Lookup lookup = CurrentContextLookup();
    if (lookup == nullptr)
        return Refuse(status, PlatformError::NoContext, "make the application's context current first");
    std::unique_ptr<GlHost> host;
    std::unique_ptr<ScreenTarget> target;
    try {
        host = std::make_unique<ApplicationGlHost>(lookup);
        target = std::make_unique<ApplicationFramebufferTarget>();
    } catch (const std::bad_alloc&) {
        return Refuse(status, PlatformError::NoRenderer, "out of memory");
    }
    std::unique_ptr<RenderBackend> backend = CreateGlBackendOn(std::move(host), GlTarget::Bound, width, height, status);
    if (!backend) return nullptr;
    return CreateScreen(std::move(target), std::move(backend), status);
}

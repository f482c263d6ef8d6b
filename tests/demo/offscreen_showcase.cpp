/*
 * Opens an offscreen platform session, loads the embedded font as font 1 and renders frames
 * through it by drawing, flipping and reading back pixels.
 */
#include "offscreen_showcase.h"

#include "demo_font.h"
#include "frame.h"

std::unique_ptr<OffscreenShowcase> OffscreenShowcase::Open(std::string* error, ScreenBackend backend) {
    auto showcase = std::make_unique<OffscreenShowcase>();
    SessionOptions options;
    options.backend = backend;
    SessionStatus status;
    showcase->session = StartOffscreenSession(options, &status);
    if (!showcase->session) {
        *error = status.Message();
        return nullptr;
    }
    if (!LoadDemoFont(1)) {
        *error = "the embedded font did not load";
        return nullptr;
    }
    // The screen is borrowed from the session, which owns it.
    showcase->screen = showcase->session->screen.get();
    return showcase;
}

bool OffscreenShowcase::Frame(float t, std::span<std::uint32_t> pixels) noexcept {
    RenderFrame(*screen, t);
    screen->Flip();
    return screen->ReadPixels(pixels);
}

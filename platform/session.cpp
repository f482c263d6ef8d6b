/*
 * Builds a PlatformSession step by step: the platform, the font registry, the window if there is
 * one, then the screen. Each step sets status.step before it runs, so a failure returns null and
 * leaves that step's name and the platform's status behind. The half-built session is then
 * destroyed, and its destructor closes whatever was opened. Ready applies the options and installs
 * the screen.
 */
#include "session.h"

#include "sdl_renderer_screen.h"

namespace {

// The open screen made ready for the engine and installed.
std::unique_ptr<PlatformSession> Ready(std::unique_ptr<PlatformSession> session, const SessionOptions& options,
                                       SessionStatus& status) {
    // Cleared so a session that started names no failed step.
    status.step = "";
    session->screen->SetSprite3DQuality(options.quality);
    session->screen->EnablePngDecoder();
    SetSpritePlatform(session->screen.get());
    return session;
}

std::unique_ptr<PlatformSession> Start(VideoMode mode, const SessionOptions& options, SessionStatus* out) {
    SessionStatus ignored;
    // With no caller's status, a local one takes the writes, so no step needs a null check.
    SessionStatus& status = out != nullptr ? *out : ignored;
    auto session = std::make_unique<PlatformSession>();
    status.step = "cannot start the video system";
    session->platform = Platform::Start(mode, &status.status);
    if (!session->platform) return nullptr;
    InitSpriteFonts();
    if (mode == VideoMode::Window) {
        status.step = "cannot open the window";
        session->window = session->platform->OpenWindow(&status.status);
        if (!session->window) return nullptr;
        status.step = "cannot open the screen";
        session->screen = session->platform->OpenWindowedScreen(*session->window, &status.status, options.backend);
    } else {
        status.step = "cannot open the screen";
        session->screen = session->platform->OpenOffscreenScreen(&status.status, options.backend);
    }
    if (!session->screen) return nullptr;
    return Ready(std::move(session), options, status);
}

}  // namespace

std::string SessionStatus::Message() const {
    // For example, a second window gives "cannot open the window: the platform is already open",
    // with no parentheses because that failure carries no detail.
    std::string text = std::string(step) + ": " + PlatformErrorMessage(status.error);
    if (!status.detail.empty()) text += " (" + status.detail + ")";
    return text;
}

PlatformSession::~PlatformSession() {
    // Uninstalls only if the engine still points at this screen, so a screen installed later stays
    // in place.
    if (screen && GetSpritePlatform() == screen.get()) SetSpritePlatform(nullptr);
    // The screen goes before the window and the platform, because the platform's destructor calls
    // SDL_Quit, which frees what they hold.
    screen.reset();
    window.reset();
    platform.reset();
}

std::unique_ptr<PlatformSession> StartOffscreenSession(const SessionOptions& options, SessionStatus* status) {
    return Start(VideoMode::Offscreen, options, status);
}

std::unique_ptr<PlatformSession> StartWindowedSession(const SessionOptions& options, SessionStatus* status) {
    return Start(VideoMode::Window, options, status);
}

std::unique_ptr<PlatformSession> StartSessionOnRenderer(SDL_Renderer* renderer, const SessionOptions& options,
                                                        SessionStatus* out) {
    SessionStatus ignored;
    SessionStatus& status = out != nullptr ? *out : ignored;
    auto session = std::make_unique<PlatformSession>();
    InitSpriteFonts();
    status.step = "cannot open the screen";
    // The renderer's session never sets platform or window, so both stay null.
    session->screen = OpenScreenOnRenderer(renderer, &status.status);
    if (!session->screen) return nullptr;
    return Ready(std::move(session), options, status);
}

/*
 * Starts the windowed or offscreen platform session with the chosen backend, then loads the
 * embedded font as font 1. If either step fails, it returns null and writes a message naming that
 * step to *error.
 */
#include "startup.h"

#include "demo_font.h"

std::unique_ptr<Demonstration> StartDemonstration(const StartupOptions& options, std::string* error) {
    SessionOptions session;
    session.backend = options.backend;
    SessionStatus status;
    auto demo = options.mode == VideoMode::Window ? StartWindowedSession(session, &status)
                                                  : StartOffscreenSession(session, &status);
    if (!demo) {
        *error = status.Message();
        return nullptr;
    }
    if (!LoadDemoFont(1)) {
        *error = "the embedded font did not load";
        return nullptr;
    }
    return demo;
}

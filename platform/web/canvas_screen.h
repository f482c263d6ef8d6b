// canvas_screen.h - the platform in a browser page: our GL renderer on a
// WebGL2 canvas, and the page's frame loop.
//
// The screen is the native screen (the same sprite table, quad batch and GL
// backend, drawing into an 800 x 600 back buffer); a flip copies the back
// buffer onto the canvas, which the browser shows when the frame's callback
// returns. Frames are paced by the page's animation frames, so at the
// display's rate.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform.h"

// The canvas's screen, ready for the engine: fonts initialised, bilinear 3D
// sprites (quality 1), the PNG decoder on, and installed as the engine's
// platform until the session is closed.
class CanvasSession {
public:
    std::unique_ptr<Screen> screen;

    CanvasSession() = default;
    CanvasSession(const CanvasSession&) = delete;
    CanvasSession& operator=(const CanvasSession&) = delete;
    ~CanvasSession();
};

// Null, with *error saying why, when the canvas takes no WebGL2 context or
// the renderer cannot start on it.
std::unique_ptr<CanvasSession> StartCanvasSession(const char* selector, std::string* error);

// The frame the page's address asks for: ?frame=N gives N (1 .. 2^24); 0 when
// the address names none; -1 when its value is not such a whole number.
long FrameFromPageAddress();

// Runs the page: draw(t) draws frame t (1 is the first) and the screen is
// flipped after it. With frame > 0 only that frame is drawn and the page
// stops; otherwise t counts the page's animation frames, 1, 2, 3 ... Never
// returns (the browser's event loop takes over); session stays alive.
[[noreturn]] void RunCanvasFrames(CanvasSession& session, long frame, std::function<void(Screen&, float)> draw);

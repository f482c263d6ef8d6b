// The demonstration in a browser page: the same start-up (font 1 from the
// embedded font, bilinear 3D sprites) and frame function as the window
// program, one frame per animation frame of the page. ?frame=N in the
// page's address draws frame N alone, as spritefont_capture --frame N does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas_screen.h"
#include "demo_font.h"
#include "frame.h"

int main() {
    const long frame = FrameFromPageAddress();
    if (frame < 0) {
        std::fprintf(stderr, "spritefont_demo: ?frame= takes a whole number from 1 to 16777216\n");
        return EXIT_FAILURE;
    }
    std::string error;
    static std::unique_ptr<CanvasSession> session = StartCanvasSession("#canvas", &error);
    if (!session) {
        std::fprintf(stderr, "spritefont_demo: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    if (!LoadDemoFont(1)) {
        std::fprintf(stderr, "spritefont_demo: the embedded font did not load\n");
        return EXIT_FAILURE;
    }
    RunCanvasFrames(*session, frame, [](Screen& screen, float t) { RenderFrame(screen, t); });
}

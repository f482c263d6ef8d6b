// hello_text in a browser page: the SDL program's line of text, in its
// colours and at its place, drawn through our renderer on the page's canvas
// (a page has no SDL renderer of its own to lend us). The font is the
// demonstration's, as the installed package gives the SDL program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas_screen.h"
#include "demo_font.h"

int main() {
    const long frame = FrameFromPageAddress();
    std::string error;
    static std::unique_ptr<CanvasSession> session = StartCanvasSession("#canvas", &error);
    if (!session || frame < 0) {
        std::fprintf(stderr, "hello_text: %s\n", session ? "?frame= takes a whole number" : error.c_str());
        return EXIT_FAILURE;
    }
    const FontId id = LoadSpriteFont(1, kDemoFont, kDemoFontSize);
    // Centred on (400, 300), rising gently.
    SetSpriteFontStyle(id, StyleAlignX, 0.5f);
    SetSpriteFontStyle(id, StyleAlignY, 0.5f);
    SetSpriteFontStyle(id, StyleRotation, -8.0f);
    RunCanvasFrames(*session, frame, [id](Screen& screen, float) {
        screen.Clear(0xF0F8FA);  // red 250, green 248, blue 240
        screen.BeginSprite3D();
        DrawSpriteText({.font = id, .text = "Gr\xC3\xBC\xC3\x9F" "e from your own renderer", .size = 1.0f, .x = 400,
                        .y = 300});
        screen.EndSprite3D();
    });
}

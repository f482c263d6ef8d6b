// load_face FACE.ttf: loads the face with LoadSpriteFontFace (no screen: its
// metrics alone) and prints its line height and the width of a text.
#include <cstdio>

#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: load_face FACE.ttf\n", stderr);
        return 2;
    }
    InitSpriteFonts();
    const FontId font = LoadSpriteFontFace(AutoId, argv[1], FaceOptions{.pixelSize = 20.0f});
    if (font == 0) {
        std::fprintf(stderr, "load_face: %s\n", GetSpriteFontFaceError());
        return 1;
    }
    SpriteFontMetrics metrics{};
    GetSpriteFontMetrics(font, &metrics);
    const std::int32_t width = MeasureSpriteText({.font = font, .text = "Hello, face", .size = 1.0f}).width;
    std::printf("line height %d, width %d, rasterised %llu\n", metrics.lineHeight, width,
                static_cast<unsigned long long>(GetSpriteFontFaceStats(font).rasterised));
    return width > 0 && metrics.lineHeight > 0 ? 0 : 1;
}

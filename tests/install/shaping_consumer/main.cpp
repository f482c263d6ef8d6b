// shape_report FONT.sf3d: loads a font baked for shaping (no screen: the
// glyph records alone) and checks that lam alef, two characters, draws as
// one ligature glyph with shaping on and as two without.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

std::size_t Quads(FontId font, const char* text) {
    TextStyle style;
    TextCall call;
    call.font = font;
    call.text = text;
    call.style = &style;
    return GetSpriteTextQuads(call, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: shape_report FONT.sf3d\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InitSpriteFonts();
    SpriteFontLoadReport report;
    const FontId font = LoadSpriteFontChecked(AutoId, bytes.data(), bytes.size(), &report);
    if (font == 0) {
        std::fprintf(stderr, "shape_report: %s\n", report.message);
        return 1;
    }
    const char* lamAlef = "\xD9\x84\xD8\xA7";
    const std::size_t plain = Quads(font, lamAlef);
    if (!EnableSpriteFontShaping()) return 1;
    const std::size_t shaped = Quads(font, lamAlef);
    DisableSpriteFontShaping();
    std::printf("lam alef: %zu glyphs unshaped, %zu shaped\n", plain, shaped);
    return plain == 2 && shaped == 1 ? 0 : 1;
}

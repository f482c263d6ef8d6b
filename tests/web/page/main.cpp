// web_checks.html: what only the browser build does differently, checked in
// the browser on the canvas's screen (read back with ReadPixels): the
// read-back's byte order, opaque sprites over images with alpha (no texture
// swizzle in WebGL2), a batch that outgrows the vertex buffer (no read
// mapping in WebGL2), a damaged PNG refused by stb_image, two textures
// drawn in one call (the program that picks a unit per vertex, in GLSL ES),
// a font's pages drawn as layers of one texture in one call, and a context the
// browser takes back (WEBGL_lose_context): nothing drawn or read, no crash,
// a line on the console. The verdict goes
// into the page (<pre id="result">) for the browser test to read.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas_screen.h"
#include "paged_font.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

// The pages' PNGs, made by stb's writer: the browser build has no libpng.
bool EncodePng(const std::uint32_t* pixels, std::int32_t width, std::int32_t height, bool keepAlpha,
               std::vector<std::uint8_t>& out) noexcept {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i)
        for (int shift : {16, 8, 0, 24})
            if (shift != 24 || keepAlpha) bytes.push_back(static_cast<std::uint8_t>(pixels[i] >> shift));
    out.clear();
    const auto append = [](void* context, void* data, int size) {
        auto* to = static_cast<std::vector<std::uint8_t>*>(context);
        to->insert(to->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    const int channels = keepAlpha ? 4 : 3;
    return stbi_write_png_to_func(append, &out, width, height, channels, bytes.data(), width * channels) != 0;
}

namespace {

// 2 x 2 RGBA, every pixel red 200, green 100, blue 50, alpha 0.
const std::vector<unsigned char> kClearPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x38, 0x91, 0x62, 0xc4, 0x00, 0xc2, 0x0c, 0x30, 0x06, 0x00, 0x36, 0x5e, 0x05,
    0x79, 0x1c, 0x41, 0xa3, 0x63, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
constexpr std::uint32_t kImageColour = 0xFFC86432;  // the image's colour at full alpha, 0xAARRGGBB
constexpr std::uint32_t kBackground = 0x123456;     // 0xBBGGRR: red 0x56, green 0x34, blue 0x12
constexpr std::uint32_t kBackgroundRead = 0xFF563412;

std::string g_report;
int g_failures = 0;

void Check(bool ok, const char* what) {
    g_report += std::string(ok ? "ok    " : "FAIL  ") + what + "\n";
    g_failures += ok ? 0 : 1;
}

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels.empty() ? 0 : pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

}  // namespace

int main() {
    std::string error;
    auto session = StartCanvasSession("#canvas", &error);
    Check(session != nullptr, "the canvas takes our renderer");
    if (session) {
        Screen& screen = *session->screen;
        const SpriteHandle opaque = screen.CreateSprite(AutoHandle, kClearPng.data(), kClearPng.size(), SpriteFlag3D);
        const SpriteHandle keeps =
            screen.CreateSprite(AutoHandle, kClearPng.data(), kClearPng.size(), SpriteFlag3D | SpriteFlagAlpha);
        std::vector<unsigned char> damaged = kClearPng;
        damaged[50] ^= 0x10;  // inside the image data: the chunk's CRC no longer holds
        Check(screen.CreateSprite(AutoHandle, damaged.data(), damaged.size(), SpriteFlag3D) == 0,
              "a damaged PNG makes no sprite");
        const SpriteHandle opaque3D = screen.CreateSprite3D(AutoHandle, opaque);
        const SpriteHandle keeps3D = screen.CreateSprite3D(AutoHandle, keeps);
        Check(opaque3D != 0 && keeps3D != 0, "the PNG decodes into sprites");

        screen.Clear(kBackground);
        screen.BeginSprite3D();
        screen.ZoomSprite3D(opaque3D, 20, 20);
        screen.DisplaySprite3D(opaque3D, 100, 100, 255);
        screen.ZoomSprite3D(keeps3D, 20, 20);
        screen.DisplaySprite3D(keeps3D, 200, 100, 255);
        // 3000 quads of one pixel, 100 a row: more than the vertex buffer first holds.
        screen.ZoomSprite3D(opaque3D, 1, 1);
        for (int i = 0; i < 3000; ++i) screen.DisplaySprite3D(opaque3D, 300 + i % 100, 300 + i / 100, 255);
        screen.EndSprite3D();
        const std::vector<std::uint32_t> pixels = screen.ReadPixels();

        Check(At(pixels, 0, 0) == kBackgroundRead && At(pixels, 799, 599) == kBackgroundRead,
              "a clear reads back as 0xAARRGGBB, rows from the top");
        Check(At(pixels, 110, 110) == kImageColour, "an opaque sprite shows its image's colours at full alpha");
        Check(At(pixels, 210, 110) == kBackgroundRead, "a sprite with alpha keeps the image's alpha");
        bool every = screen.Stats().frameQuads == 3002;
        for (int i = 0; i < 3000 && every; ++i) every = At(pixels, 300 + i % 100, 300 + i / 100) == kImageColour;
        Check(every, "a batch of 3000 quads draws every one of them");
        Check(At(pixels, 299, 300) == kBackgroundRead && At(pixels, 400, 300) == kBackgroundRead &&
                  At(pixels, 300, 330) == kBackgroundRead,
              "and nothing beside them");
        Check(screen.Stats().frameGeometryCalls == 1, "both sprites' textures in one draw call, each from its unit");

        // Three pages, plain and as a distance field: text mixing them in one
        // batch, then each page's glyphs in a batch of their own.
        bool same = true, one = true;
        for (const std::uint8_t fieldKind : {std::uint8_t{0}, std::uint8_t{1}}) {
            const std::vector<unsigned char> paged = test_support::ThreePageFont(fieldKind);
            const FontId font = LoadSpriteFont(AutoId, paged.data(), paged.size());
            std::vector<std::uint32_t> frames[2];
            std::uint64_t calls[2] = {};
            for (int alone = 0; alone < 2; ++alone) {
                screen.Clear(kBackground);
                for (const char* text : alone ? std::vector{"A  A  ", " B   B", "  C C "} : std::vector{"ABCACB"}) {
                    screen.BeginSprite3D();
                    DrawSpriteText({.font = font, .text = text, .size = 1.5f, .transparency = 200.0f, .x = 40,
                                    .y = 200});
                    screen.EndSprite3D();
                }
                calls[alone] = screen.Stats().frameGeometryCalls;
                frames[alone] = screen.ReadPixels();
            }
            same = same && font > 0 && !frames[0].empty() && frames[0] == frames[1] &&
                   At(frames[0], 70, 220) != kBackgroundRead;
            one = one && calls[0] == 1 && calls[1] == 3;
            UnloadSpriteFont(font);
        }
        Check(same, "text mixing a font's three pages draws as each page alone, plain and field");
        Check(one, "in one draw call over the pages as layers");

        // The browser takes the context back, as it may at any time.
        const bool lost = EM_ASM_INT({
            const gl = document.getElementById('canvas').getContext('webgl2');
            const lose = gl && gl.getExtension('WEBGL_lose_context');
            if (!lose) return 0;
            lose.loseContext();
            return gl.isContextLost() ? 1 : 0;
        });
        if (lost) {
            screen.Clear(kBackground);
            screen.BeginSprite3D();
            screen.ZoomSprite3D(opaque3D, 20, 20);
            screen.DisplaySprite3D(opaque3D, 100, 100, 255);
            screen.EndSprite3D();
            screen.Flip();
            Check(screen.ReadPixels().empty(), "a lost context draws and reads nothing, without a crash");
            Check(screen.CreateSprite(AutoHandle, kClearPng.data(), kClearPng.size(), SpriteFlag3D) == 0,
                  "and makes no texture");
        } else {
            g_report += "skip  the browser has no WEBGL_lose_context: a lost context is not checked\n";
        }
    }
    g_report += g_failures == 0 ? "web checks: passed\n" : "web checks: FAILED\n";
    EM_ASM({ document.getElementById('result').textContent = UTF8ToString($0); }, g_report.c_str());
    return 0;
}

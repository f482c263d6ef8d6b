// typography: one face at several sizes, OpenType features, a variable
// face's axes, synthetic styles, and Japanese set in columns, all from
// faces loaded at run time and shaped by HarfBuzz.
//
//   typography [--variable FACE] [--frames N] [--check] [--save FILE.png]
//
// The faces are Debian's (fonts-noto-core, fonts-noto-cjk); --variable
// names a variable face with a weight axis (npm's
// @fontsource-variable/noto-sans, as scripts/test-fonts fetches it), whose
// row is left out without one. Runs until the window is closed, or for N
// frames. --check exits 1 unless every font loaded and every row drew ink
// inside its own part of the screen; --save writes the first frame as PNG.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <spritefont/png_codec.h>
#include <spritefont/sdl_renderer_screen.h>
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_face.h>
#include <spritefont/sprite_font_shaping.h>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr std::uint32_t kInk = 0x302418;    // 0xBBGGRR: dark ink
constexpr std::uint32_t kLabel = 0x6080A0;  // a muted brown for the labels
// The columns of vertical text: their extent's top right (they run from
// the right) and their length.
constexpr int kColumnsLeft = 470, kColumnsRight = 780, kColumnsTop = 40, kColumnLength = 520;
// The opening of Natsume Sōseki's "I Am a Cat" (1905), with a name in Latin
// letters that lies on its side in the column.
constexpr const char* kVertical =
    "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。\n「SpriteFont」で縦書き、ルビなし。";

struct Row {
    const char* label;
    FontId font;
    const char* text;
    bool decorated;
};

int Fail(const char* what) {
    std::fprintf(stderr, "typography: %s: %s\n", what, SpriteFontLastError());
    return 1;
}

void Label(FontId font, int x, int y, const char* text) {
    TextStyle style;
    style.size = 0.5f;
    style.tint = kLabel;
    TextCall call;
    call.font = font;
    call.text = text;
    call.style = &style;
    call.x = x;
    call.y = y;
    DrawSpriteText(call);
}

}  // namespace

int main(int argc, char** argv) {
    const char* variablePath = nullptr;
    long frames = -1;
    bool check = false;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else if (std::strcmp(argv[i], "--variable") == 0 && i + 1 < argc) variablePath = argv[++i];
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "typography: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("typography", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SessionStatus status;
    auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "typography: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* const screen = session->screen.get();
    EnableSpriteFontShaping();

    // One face at 26 px; every other size and variation shares its file.
    FaceOptions options;
    options.pixelSize = 26.0f;
    const FontId latin = LoadSpriteFontFace(AutoId, kLatin, options);
    if (latin == 0) return Fail(kLatin);
    const FontId noLigatures = DeriveSpriteFont(AutoId, latin, FontVariation{"liga=0", nullptr});
    const FontId smallCaps = DeriveSpriteFont(AutoId, latin, FontVariation{"smcp,onum", nullptr});
    FaceOptions bold = options, oblique = options;
    bold.bold = 1.2f;
    oblique.oblique = 0.2f;
    const FontId synthetic = LoadSpriteFontFace(AutoId, kLatin, bold);
    const FontId slanted = LoadSpriteFontFace(AutoId, kLatin, oblique);
    if (noLigatures == 0 || smallCaps == 0 || synthetic == 0 || slanted == 0) return Fail("a variation of Noto Sans");
    FontId light = 0, heavy = 0;
    if (variablePath != nullptr) {
        const FontId variable = LoadSpriteFontFace(AutoId, variablePath, options);
        if (variable == 0) return Fail(variablePath);
        light = DeriveSpriteFont(AutoId, variable, FontVariation{nullptr, "wght=300"});
        heavy = DeriveSpriteFont(AutoId, variable, FontVariation{nullptr, "wght=800"});
        if (light == 0 || heavy == 0) return Fail("an instance of the variable face");
    }
    FaceOptions cjkOptions;
    cjkOptions.pixelSize = 24.0f;
    const FontId cjk = LoadSpriteFontFace(AutoId, kCjk, cjkOptions);
    if (cjk == 0) return Fail(kCjk);
    SetSpriteFontFallbacks(cjk, &latin, 1);

    std::vector<Row> rows = {
        {"ligatures (the face's fi, ffi)", latin, "office affine fjord", false},
        {"liga=0", noLigatures, "office affine fjord", false},
        {"smcp, onum", smallCaps, "Small Caps 1914", false},
        {"synthetic bold 1.2 px", synthetic, "Heavy words", false},
        {"synthetic oblique 0.2", slanted, "Leaning words", false},
    };
    if (light != 0) {
        rows.push_back({"variable: wght=300", light, "Weight axis", false});
        rows.push_back({"variable: wght=800", heavy, "Weight axis", false});
    }

    int bad = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) quit |= event.type == SDL_QUIT;
        if (quit) break;

        SDL_SetRenderDrawColor(renderer, 250, 247, 238, 255);
        SDL_RenderClear(renderer);
        screen->BeginSprite3D();
        TextStyle style;
        style.tint = kInk;
        int y = 24;
        for (const Row& row : rows) {
            Label(latin, 24, y, row.label);
            TextCall call;
            call.font = row.font;
            call.text = row.text;
            call.style = &style;
            call.x = 24;
            call.y = y + 16;
            DrawSpriteText(call);
            y += 64;
        }
        // One face at two more sizes: each rasterised at its own.
        style.size = 0.5f;
        TextCall small;
        small.font = latin;
        small.text = "13 px from the 26 px face, sharp";
        small.style = &style;
        small.x = 24;
        small.y = y + 8;
        DrawSpriteText(small);
        style.size = 1.6f;
        small.text = "41.6 px";
        small.y = y + 30;
        DrawSpriteText(small);
        style.size = 1.0f;

        // Columns from the right, the name on its side, 。「」ー in their column forms.
        Label(latin, kColumnsLeft, kColumnsTop - 26, "TextDirectionTtb, a block of columns");
        TextCall columns;
        columns.font = cjk;
        columns.text = kVertical;
        columns.layout.kind = TextLayoutBlock;
        columns.layout.block.wrapWidth = kColumnLength;
        columns.layout.direction = TextDirectionTtb;
        TextStyle fromRight = style;
        fromRight.alignX = 1.0f;  // the extent's right edge at x
        columns.style = &fromRight;
        columns.x = kColumnsRight;
        columns.y = kColumnsTop;
        DrawSpriteText(columns);
        screen->EndSprite3D();

        if ((check || savePath) && frame == 0) {
            const std::vector<std::uint32_t> pixels = screen->ReadPixels();
            // Each part of the screen has ink: the rows on the left, the columns on the right.
            const auto inkIn = [&](int left, int top, int right, int bottom) {
                int ink = 0;
                for (int py = top; py < bottom && py < kHeight; ++py)
                    for (int px = left; px < right && px < kWidth; ++px)
                        ink += (pixels.empty() ? 0 : (pixels[py * kWidth + px] & 0xFFFFFF) != 0xFAF7EE);
                return ink;
            };
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (inkIn(24, 24 + 64 * static_cast<int>(i) + 16, 440, 24 + 64 * static_cast<int>(i) + 60) < 200) {
                    std::fprintf(stderr, "typography: no ink for the row %s\n", rows[i].label);
                    ++bad;
                }
            const TextExtent extent = MeasureSpriteText(columns);
            if (inkIn(kColumnsRight - extent.width, kColumnsTop, kColumnsRight, kColumnsTop + extent.height) < 2000 ||
                extent.height > kColumnLength + 2 || extent.lines < 3) {
                std::fprintf(stderr, "typography: the columns drew %dx%d in %d lines\n", extent.width, extent.height,
                             extent.lines);
                ++bad;
            }
            std::vector<std::uint8_t> png;
            if (savePath && !pixels.empty() && EncodePng(pixels.data(), kWidth, kHeight, false, png)) {
                std::ofstream(savePath, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                static_cast<std::streamsize>(png.size()));
            }
        }
        SDL_RenderPresent(renderer);
    }

    session.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return check && bad != 0 ? 1 : 0;
}

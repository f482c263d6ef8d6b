// dialog_box: a game's dialogue box drawn with SpriteFont's text blocks:
// the speaker's name in one tint, then the line wrapped to the box,
// justified, kerned, in another tint, cut to four lines with an ellipsis.
// The line types itself out (45 characters a second), a place's name in
// its own colour and one word waving, through colour and effect tags.
// Under the box a button prompt shows the game's own icon inline: an icon
// set (LoadSpriteIconSet) drawn where the text says [icon=button_a].
//
//   dialog_box [FONT.sf3d] [--frames N] [--time SECONDS] [--check] [--save FILE.png]
//
// Runs until the window is closed, or for N frames. --time starts the clock
// there (the default, 0, starts typing; with --check or --save it is 60 s:
// the whole line). --check reads the first frame back and exits 1 unless
// the box holds text of both tints and the text stays inside the box;
// --save writes the frame as PNG.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <spritefont/png_codec.h>
#include <spritefont/sdl_renderer_screen.h>
#include <spritefont/sprite_font.h>
#include <spritefont/sprite_font_icons.h>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr SDL_Rect kBox{60, 340, 680, 220};
constexpr int kPadding = 24;
constexpr std::uint32_t kNameTint = 0x40C8F0;  // 0xBBGGRR: warm gold
constexpr std::uint32_t kTextTint = 0xE8F4FF;  // a cream white
constexpr std::uint32_t kBoxColor = 0x182840;  // deep blue, as ReadPixels gives it (0xRRGGBB)

const char* const kSpeaker = "Wächterin Ysolde";
// Tags take no room: the line wraps and justifies as if they were not there.
const char* const kLine =
    "Halt, traveller! Nobody passes the [color=#F08848]Vault of Tears[/color] without a [wave]token[/wave] of "
    "the old kingdom. "
    "I have waited at this gate for twenty winters, and every wanderer before you swore, "
    "just as you are about to swear, that the token was lost on the way. Turn back now, "
    "or show me what you carry.";

// The prompt under the box, and the icon it shows.
const char* const kPrompt = "Press [icon=button_a] to jump";
constexpr int kIconSide = 48;

// A game's button icon, drawn here rather than shipped: a green disc with a
// darker rim and a white "A", 0xAARRGGBB, smoothed at its edges.
std::vector<std::uint8_t> ButtonIconPng() {
    std::vector<std::uint32_t> pixels(kIconSide * kIconSide);
    const float c = kIconSide / 2.0f, r = c - 1.0f;
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float dx = px - c, dy = py - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            std::uint32_t rgb = d > r - 4.0f ? 0x1E7A32 : 0x3CB44B;
            // The letter: two legs and a bar of an "A", 4 texels thick.
            const float u = dx / (r * 0.55f), v = dy / (r * 0.62f);  // -1..1 inside the letter
            if (v > -1.0f && v < 1.0f) {
                const float leg = (v + 1.0f) / 2.0f * 0.8f;  // half the width between the legs at this height
                const float t = 0.22f;
                if (std::fabs(std::fabs(u) - leg) < t || (std::fabs(v - 0.25f) < 0.12f && std::fabs(u) < leg)) rgb = 0xFFFFFF;
            }
            pixels[static_cast<std::size_t>(y) * kIconSide + x] = static_cast<std::uint32_t>(cover * 255.0f + 0.5f) << 24 | rgb;
        }
    }
    std::vector<std::uint8_t> png;
    EncodePng(pixels.data(), kIconSide, kIconSide, true, png);
    return png;
}

std::vector<char> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const char* fontPath = DEFAULT_FONT;
    long frames = -1;
    bool check = false;
    const char* savePath = nullptr;
    double startTime = -1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else if (std::strcmp(argv[i], "--time") == 0 && i + 1 < argc) startTime = std::strtod(argv[++i], nullptr);
        else fontPath = argv[i];
    }
    const std::vector<char> font = ReadFile(fontPath);
    if (font.empty()) {
        std::fprintf(stderr, "dialog_box: cannot read %s\n", fontPath);
        return 1;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "dialog_box: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("dialog_box", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    // The screen on our renderer, ready for the engine (fonts initialised,
    // PNG atlases decoded, bilinear sampling) and installed for it.
    SessionStatus status;
    auto session = StartSessionOnRenderer(renderer, SessionOptions{}, &status);
    if (!session) {
        std::fprintf(stderr, "dialog_box: %s\n", status.Message().c_str());
        return 1;
    }
    Screen* const screen = session->screen.get();
    const FontId id = LoadSpriteFont(1, font.data(), font.size());

    // Large fonts (the demonstration's is 64-pixel art) are scaled to a
    // dialogue's size: about 26 pixels from one baseline to the next.
    SpriteFontMetrics metrics{};
    GetSpriteFontMetrics(id, &metrics);
    const float size = metrics.lineHeight > 0 ? 26.0f / static_cast<float>(metrics.lineHeight) : 1.0f;

    TextBlock name;
    TextBlock body;
    body.wrapWidth = kBox.w - 2 * kPadding;
    body.align = TextAlignJustify;
    body.lineSpacing = 1.15f;
    body.maxLines = 4;
    body.kerning = true;
    if (startTime < 0.0) startTime = check || savePath ? 60.0 : 0.0;
    TextStyle typing;  // the line's whole style, passed with each draw
    typing.size = size;
    typing.tint = kTextTint;
    typing.markup = true;
    // The line is laid out once and kept: each frame's reveal and wave are
    // applied as it is drawn, without laying it out again.
    SpriteTextLayout bodyLayout;
    bodyLayout.kind = TextLayoutBlock;
    bodyLayout.block = body;
    const SpriteTextHandle line = CreateSpriteText(id, kLine, bodyLayout);

    // The icon set is the text font's fallback: the prompt finds its icon by name.
    const std::vector<std::uint8_t> iconPng = ButtonIconPng();
    const SpriteIcon icons[] = {{"button_a", 0, 0, kIconSide, kIconSide}};
    const FontId iconSet = LoadSpriteIconSetMemory(AutoId, iconPng.data(), iconPng.size(), icons, 1);
    if (iconSet == 0) std::fprintf(stderr, "dialog_box: icons: %s\n", GetSpriteIconSetError());
    else SetSpriteFontFallbacks(id, &iconSet, 1);
    TextStyle promptStyle;
    promptStyle.size = size * 1.2f;
    promptStyle.tint = kTextTint;
    promptStyle.markup = true;
    TextCall prompt;
    prompt.font = id;
    prompt.text = kPrompt;
    prompt.style = &promptStyle;
    prompt.layout.kind = TextLayoutLine;
    const TextExtent promptExtent = MeasureSpriteText(prompt);
    prompt.x = kBox.x + kBox.w - promptExtent.width;
    prompt.y = kBox.y - 48;  // above the box, at its right edge

    int nameInk = 0, textInk = 0, outside = 0, buttonInk = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) quit |= event.type == SDL_QUIT;
        if (quit) break;

        SDL_SetRenderDrawColor(renderer, 30, 34, 44, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 0x18, 0x28, 0x40, 255);
        SDL_RenderFillRect(renderer, &kBox);
        SDL_SetRenderDrawColor(renderer, 0xC8, 0xB0, 0x60, 255);
        SDL_RenderDrawRect(renderer, &kBox);

        screen->BeginSprite3D();
        // (x, y) is where a line's glyphs hang from, as in single-line drawing.
        const int left = kBox.x + kPadding;
        const int top = kBox.y + kPadding / 2;
        SetSpriteFontColor(id, kNameTint);
        DrawSpriteText({.font = id, .text = kSpeaker, .layout = {.kind = TextLayoutBlock, .block = name},
                        .size = size, .x = left, .y = top});
        // A frame's time drives the reveal and the wave alike: 60 frames a second.
        const double now = startTime + static_cast<double>(frame) / 60.0;
        typing.time = static_cast<float>(now);
        typing.reveal = static_cast<std::int32_t>(std::min(now * 45.0, 1e6));
        DrawSpriteText({.style = &typing, .x = left, .y = top + static_cast<int>(1.5f * 26.0f), .kept = line});
        DrawSpriteText(prompt);
        screen->EndSprite3D();

        if ((check || savePath) && frame == 0) {
            const std::vector<std::uint32_t> pixels = screen->ReadPixels();
            for (int y = 0; y < kHeight && !pixels.empty(); ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF;
                    const bool inBox = x > kBox.x && x < kBox.x + kBox.w - 1 && y > kBox.y && y < kBox.y + kBox.h - 1;
                    const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                              b = static_cast<int>(p & 0xFF);
                    if (!inBox) {
                        // The prompt above the box is ours; the button's green tells it.
                        const bool above = y < kBox.y && y >= kBox.y - 60;
                        if (above && g > r + 40 && g > b + 40) ++buttonInk;
                        outside += (p != 0x1E222C) && !above &&
                                   !(x >= kBox.x && x < kBox.x + kBox.w && y >= kBox.y && y < kBox.y + kBox.h);
                        continue;
                    }
                    if (p == kBoxColor) continue;
                    // Gold has much more red than blue; cream is nearly grey-white.
                    if (r > b + 60) ++nameInk;
                    else if (b > 0x60) ++textInk;
                }
            }
            std::vector<std::uint8_t> png;
            if (savePath && !pixels.empty() && EncodePng(pixels.data(), kWidth, kHeight, false, png))
                std::ofstream(savePath, std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        SDL_RenderPresent(renderer);
    }

    DestroySpriteText(line);
    session.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (check) {
        std::printf("dialog_box: %d pixels of name, %d of text, %d of the button, %d outside the box\n", nameInk,
                    textInk, buttonInk, outside);
        return nameInk > 200 && textInk > 2000 && buttonInk > 200 && outside == 0 ? 0 : 1;
    }
    return 0;
}
